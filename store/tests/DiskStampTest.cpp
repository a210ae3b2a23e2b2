// The stamp of a file on disk notices each way a file is changed by another program.
#include <qx_kh/DiskStamp.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using namespace khtest;
using QX_KH::DiskStamp;

namespace {

// Pairs a name with an action on a file, so that one test can run each way of changing a file
// against a stamp taken just before. Each action leaves as few traces as it can, by fixing size or
// time where possible.
struct Change {
    const char* name;
    void (*apply)(const TempDir& dir, const std::string& file);
};

void setTime(const std::string& file, long nanoseconds)
{
    // The first entry is the access time and the second the modification time. Both keep the same
    // second, so calls differ in nanoseconds alone.
    const timespec times[2] = {{1700000000, 0}, {1700000000, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

const Change Changes[] = {
    {"grown in place", [](const TempDir&, const std::string& file) { writeBytes(file, "version one!"); }},
    {"rewritten in place at the same size and another nanosecond",
     [](const TempDir&, const std::string& file) {
         // Eleven characters, as in version one, so only the step from nanosecond 1 to 2 is left
         // to notice.
         writeBytes(file, "version two");
         setTime(file, 2);
     }},
    {"replaced by a rename with the same size and time",
     [](const TempDir& dir, const std::string& file) {
         const std::string other = dir.file("other");
         writeBytes(other, "version one");
         // Size and modification time now equal those of the file replaced, so the stamp has to
         // tell the two files apart by something else.
         setTime(other, 1);
         ASSERT_EQ(std::rename(other.c_str(), file.c_str()), 0);
     }},
    {"deleted", [](const TempDir&, const std::string& file) { ASSERT_EQ(std::remove(file.c_str()), 0); }},
};

}  // namespace

TEST(DiskStamp, NoticesEveryKindOfChange)
{
    for (const auto& change : Changes) {
        SCOPED_TRACE(change.name);
        TempDir dir;
        const std::string file = dir.file("vault.kh");
        writeBytes(file, "version one");
        setTime(file, 1);
        const DiskStamp before = DiskStamp::of(file);
        ASSERT_TRUE(before.exists);
        EXPECT_EQ(DiskStamp::of(file), before) << "the same file, unchanged";
        change.apply(dir, file);
        EXPECT_NE(DiskStamp::of(file), before);
    }
}

TEST(DiskStamp, NoFileNoStamp)
{
    TempDir dir;
    EXPECT_FALSE(DiskStamp::of(dir.file("missing.kh")).exists);
    EXPECT_EQ(DiskStamp::of(dir.file("missing.kh")), DiskStamp{});
}
