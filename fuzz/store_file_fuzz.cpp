// Feeds arbitrary bytes to the password-file reader: the format parser on its own
// (with a write and re-read that must give the same image), and a whole KH load with
// the operations that read the image, under the seeds' master password "fuzz".
#include <qx_kh/KH.h>

#include "FileFormat.h"
#include "FileOps.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace QX_KH {

// The fuzzer's own door into the store, in place of the tests' one.
struct KHTestAccess {
    static void setFileOps(KH& kh, std::shared_ptr<detail::FileOps> ops);
};

}  // namespace QX_KH

#include "State.h"

namespace QX_KH {

void KHTestAccess::setFileOps(KH& kh, std::shared_ptr<detail::FileOps> ops)
{
    kh.d_->files = std::move(ops);
}

}  // namespace QX_KH

namespace {

// Reads the current input from memory; a save goes to memory too.
class MemoryFiles : public QX_KH::detail::FileOps {
public:
    std::string content;
    std::string written;

    bool readAll(const std::string&, QX_KH::detail::FileContent& bytes) override
    {
        bytes.assign(content);
        return true;
    }
    bool createTemp(const std::string&, QX_KH::detail::TempFile& temp) override
    {
        temp.handle = 1;
        temp.path = "memory";
        written.clear();
        return true;
    }
    bool write(QX_KH::detail::TempFile&, const char* data, size_t length) override
    {
        written.append(data, length);
        return true;
    }
    bool flush(QX_KH::detail::TempFile&) override { return true; }
    bool close(QX_KH::detail::TempFile& temp) override
    {
        temp.handle = -1;
        return true;
    }
    bool rename(const QX_KH::detail::TempFile&, const std::string&) override
    {
        content = written;
        return true;
    }
    void discard(QX_KH::detail::TempFile& temp) override { temp = {}; }
    bool remove(const std::string&) override { return true; }
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    QX_KH::detail::Image image;
    if (QX_KH::detail::readImage(bytes, image)) {
        std::string written;
        check(QX_KH::detail::writeImage(image, written));
        if (image.salted)
            QX_KH::detail::appendTrailer(written, image.trailer, Botan::secure_vector<uint8_t>(64, 7));
        QX_KH::detail::Image again;
        check(QX_KH::detail::readImage(written, again));
        check(again.accounts.size() == image.accounts.size() && again.test == image.test &&
              again.version == image.version && again.fileName == image.fileName);
        check(again.salted == image.salted && again.trailer.salt == image.trailer.salt &&
              again.trailer.params == image.trailer.params && again.trailer.sections == image.trailer.sections);
        for (size_t i = 0; i < image.accounts.size(); ++i)
            check(again.accounts[i].texts() == image.accounts[i].texts() && again.accounts[i].ID == image.accounts[i].ID);
    }

    static QX_KH::KH kh;
    static const auto files = std::make_shared<MemoryFiles>();
    static const bool installed = (QX_KH::KHTestAccess::setFileOps(kh, files), true);
    (void)installed;
    files->content.assign(bytes);
    // The fuzzing build derives every key at the smallest costs, so a costly file is cheap.
    if (!kh.load_KHFile("fuzz.kh", "fuzz", true))
        return 0;

    std::vector<QX_KH::Account> list;
    const int32_t count = kh.get_Accounts(list);
    check(count == static_cast<int32_t>(list.size()));
    kh.find_Accounts("a", list);
    int32_t found = 0;
    kh.exists_Password("pw", found, 1);
    for (int kind = 0; kind <= 12; ++kind)
        kh.get_URL_ByID(1, static_cast<QX_KH::Accounts>(kind));
    QX_KH::Account account = kh.get_Account_ByID(1, QX_KH::Accounts::WebSite);
    // A loaded account of a known kind that has a name can always be stored again (one
    // of a kind the file should not hold is refused, and stays as it was read).
    const auto kind = static_cast<int32_t>(account.Type);
    if (account.Common.Credentials.AccountName.find_first_not_of(' ') != std::string::npos && kind >= 0 &&
        kind <= 12)
        check(kh.set_Account(account));
    check(kh.save_KHFile());
    check(kh.isLoaded());
    return 0;
}
