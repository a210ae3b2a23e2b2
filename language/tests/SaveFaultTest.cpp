// Crash-safe saves of a language file: every step of a save fails in turn, the disk
// fills up, the process dies between two steps. Afterwards the file always loads as
// either the old or the new image, never as something damaged, and no temporary file
// is left behind by a save that failed.
//
// The library writes through the C library, so this file puts its own fopen, fwrite,
// fflush, fsync, fclose and rename in front of the C library's (the executable's
// definitions win over those of the shared libraries). They pass every call through,
// except the one step that a test arms for a file of its own folder.
#include "TestSupport.h"

#include <qx_language/Admin.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Step { Create, Write, Flush, Sync, Close, Rename };
enum class Fault { None, Fail, KillBefore, KillAfter };

constexpr int Killed = 42;

struct Injection {
    std::string folder;  // only files in this folder are touched
    Step step = Step::Create;
    Fault fault = Fault::None;
    size_t writeBytes = 0;  // what a failing write still puts into the file
    FILE *file = nullptr;   // the file opened in the folder
};

Injection injection;

template <typename F>
F real(const char *name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool inFolder(const char *path) {
    return injection.fault != Fault::None && path != nullptr && !injection.folder.empty() &&
           std::string_view(path).starts_with(injection.folder);
}

bool armed(Step step) { return injection.fault != Fault::None && injection.step == step; }

// Runs the real call with the armed fault around it; failed is what a failure answers.
template <typename Call, typename Result>
Result around(Step step, Call &&call, Result failed) {
    if (!armed(step))
        return call();
    switch (injection.fault) {
    case Fault::KillBefore:
        ::_exit(Killed);
    case Fault::KillAfter:
        call();
        ::_exit(Killed);
    case Fault::Fail:
        break;
    case Fault::None:
        return call();
    }
    errno = EIO;
    return failed;
}

} // namespace

extern "C" {

FILE *fopen(const char *path, const char *mode) {
    static const auto next = real<FILE *(*)(const char *, const char *)>("fopen");
    if (!inFolder(path))
        return next(path, mode);
    FILE *f = around(Step::Create, [&] { return next(path, mode); }, static_cast<FILE *>(nullptr));
    if (f != nullptr)
        injection.file = f;
    return f;
}

size_t fwrite(const void *data, size_t size, size_t count, FILE *f) {
    static const auto next = real<size_t (*)(const void *, size_t, size_t, FILE *)>("fwrite");
    if (f == nullptr || f != injection.file)
        return next(data, size, count, f);
    if (armed(Step::Write) && injection.fault == Fault::Fail) {
        // A disk that fills up: part of the bytes land, then the write stops short.
        const size_t part = size == 0 ? 0 : std::min(injection.writeBytes / size, count);
        next(data, size, part, f);
        errno = ENOSPC;
        return part < count ? part : count - 1;
    }
    return around(Step::Write, [&] { return next(data, size, count, f); }, size_t{0});
}

int fflush(FILE *f) {
    static const auto next = real<int (*)(FILE *)>("fflush");
    if (f == nullptr || f != injection.file)
        return next(f);
    return around(Step::Flush, [&] { return next(f); }, EOF);
}

int fsync(int fd) {
    static const auto next = real<int (*)(int)>("fsync");
    if (injection.file == nullptr || fd != ::fileno(injection.file))
        return next(fd);
    return around(Step::Sync, [&] { return next(fd); }, -1);
}

int fclose(FILE *f) {
    static const auto next = real<int (*)(FILE *)>("fclose");
    if (f == nullptr || f != injection.file)
        return next(f);
    injection.file = nullptr;
    // A close that fails has still given the handle back.
    if (armed(Step::Close) && injection.fault == Fault::Fail) {
        next(f);
        errno = EIO;
        return EOF;
    }
    return around(Step::Close, [&] { return next(f); }, EOF);
}

int rename(const char *from, const char *to) {
    static const auto next = real<int (*)(const char *, const char *)>("rename");
    if (!inFolder(to))
        return next(from, to);
    return around(Step::Rename, [&] { return next(from, to); }, -1);
}

} // extern "C"

namespace {

using namespace QX_Language;
using Support::TempDir;

const char *stepName(Step step) {
    switch (step) {
    case Step::Create: return "create the temporary file";
    case Step::Write: return "write";
    case Step::Flush: return "flush";
    case Step::Sync: return "sync to disk";
    case Step::Close: return "close";
    case Step::Rename: return "rename over the file";
    }
    return "?";
}

constexpr Step AllSteps[] = {Step::Create, Step::Write, Step::Flush, Step::Sync, Step::Close, Step::Rename};

ConfigurationFile image(const std::string &path, int objects) {
    ConfigurationFile db;
    db.LanguageFileName = path;
    db.Languages = {{1, "English", false}, {2, "Italiano", false}};
    for (int i = 1; i <= objects; ++i) {
        db.indexes.push_back({i, "Keyhold.Main.Label" + std::to_string(i) + ".text", false});
        for (const auto &language : db.Languages)
            db.Translations.push_back(
                Support::translation(language.iniID, language.Name, i, db.indexes.back().Name,
                                     language.Name + " text " + std::to_string(i) + std::string(40, '.')));
    }
    return db;
}

// The number of objects in the file on disk; -1 when it does not load.
int objectsOnDisk(const std::string &path) {
    Admin admin;
    ConfigurationFile sentinel;
    sentinel.version = "not loaded";
    admin.set_ConfigurationFile(sentinel);
    const ConfigurationFile loaded = admin.get_ConfigurationFile(path);
    if (loaded.version == "not loaded")
        return -1;
    for (const auto &t : loaded.Translations)
        if (t.value != t.Language.Name + " text " + std::to_string(t.Object.iniID) + std::string(40, '.'))
            return -1;
    return static_cast<int>(loaded.indexes.size());
}

// A language file of 3 objects on disk; the save under test writes one of 200.
struct Scene {
    TempDir dir;
    std::string path = dir.file("Keyhold.lan");
    std::string oldBytes;
    ConfigurationFile next = image(path, 200);

    Scene() {
        ConfigurationFile old = image(path, 3);
        Admin().save_LanguageFile(old);
        oldBytes = Support::readAll(path);
        injection = Injection{dir.path().string() + "/"};
    }
    ~Scene() { injection = Injection{}; }

    void arm(Step step, Fault fault, size_t writeBytes = 0) {
        injection.step = step;
        injection.fault = fault;
        injection.writeBytes = writeBytes;
    }
    size_t entries() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.path()),
                                                 std::filesystem::directory_iterator()));
    }
};

template <typename F>
int inChild(F &&body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(LanguageSaveFaults, AFailingStepKeepsTheOldFile) {
    struct Case {
        Step step;
        size_t writeBytes;
    };
    std::vector<Case> cases;
    for (const Step step : AllSteps)
        if (step != Step::Write)
            cases.push_back({step, 0});
    for (const size_t bytes : {size_t{0}, size_t{1}, size_t{4096}, size_t{20000}})
        cases.push_back({Step::Write, bytes});

    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(stepName(c.step)) + " fails after " + std::to_string(c.writeBytes) + " bytes");
        Scene scene;
        scene.arm(c.step, Fault::Fail, c.writeBytes);
        Admin().save_LanguageFile(scene.next);
        scene.arm(c.step, Fault::None);
        EXPECT_EQ(Support::readAll(scene.path), scene.oldBytes);
        EXPECT_EQ(objectsOnDisk(scene.path), 3);
        EXPECT_EQ(scene.entries(), 1u) << "the temporary file is cleaned up";

        Admin().save_LanguageFile(scene.next);
        EXPECT_EQ(objectsOnDisk(scene.path), 200) << "the next save that works writes the new file";
    }
}

TEST(LanguageSaveFaults, AProcessKilledBetweenStepsLeavesOldOrNew) {
    for (const Step step : AllSteps) {
        for (const Fault fault : {Fault::KillBefore, Fault::KillAfter}) {
            const bool renamed = step == Step::Rename && fault == Fault::KillAfter;
            SCOPED_TRACE(std::string(fault == Fault::KillBefore ? "killed before: " : "killed after: ") +
                         stepName(step));
            Scene scene;
            ASSERT_EQ(inChild([&] {
                          scene.arm(step, fault);
                          Admin().save_LanguageFile(scene.next);
                      }),
                      Killed);
            EXPECT_EQ(objectsOnDisk(scene.path), renamed ? 200 : 3);
            if (!renamed) {
                EXPECT_EQ(Support::readAll(scene.path), scene.oldBytes);
            }
        }
    }
}

// A real full disk: the child may write files no larger than the old one.
TEST(LanguageSaveFaults, AFullDiskKeepsTheOldFile) {
    Scene scene;
    ASSERT_EQ(inChild([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{scene.oldBytes.size(), scene.oldBytes.size()};
                  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                      ::_exit(100);
                  Admin().save_LanguageFile(scene.next);
              }),
              0);
    EXPECT_EQ(Support::readAll(scene.path), scene.oldBytes);
    EXPECT_EQ(scene.entries(), 1u);
}
