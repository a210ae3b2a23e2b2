// The password file a subcommand works on: opened under its master password, and saved
// only while the file on disk is still the one that was read.
#include "Cli.h"

#include "ArgumentValues.h"
#include "CliError.h"

#include <qx_kh/MasterPasswordRule.h>

#include <filesystem>

namespace KhCli {

namespace fs = std::filesystem;

QX_KH::LoadResult Cli::withEarlierBlanks(const Secret& typed,
                                         const std::function<QX_KH::LoadResult(const std::string&)>& attempt)
{
    // Blanks at either end are no part of a master password, as in the main program;
    // a file made by an earlier kh-cli may still have them in its password.
    const Secret usual{QX_KH::trimMasterPassword(typed.text())};
    const QX_KH::LoadResult result = attempt(usual.text());
    if (result == QX_KH::LoadResult::WrongPassword && usual.text().size() != typed.text().size())
        return attempt(typed.text());
    return result;
}

std::string Cli::open(const std::string& file, const std::string& prompt)
{
    std::error_code error;
    const auto status = fs::status(file, error);
    if (!fs::exists(status))
        throw failure(file + ": no such file");
    if (fs::is_directory(status))
        throw failure(file + " is a folder, not a password file");
    const std::string path = fullPath(file);
    const Secret password = readSecret(prompt, "master password");
    const QX_KH::LoadResult loaded = withEarlierBlanks(password, [&](const std::string& text) {
        kh().load_KHFile(path, text, allowCostly_);
        return kh().get_LastLoadResult();
    });
    if (loaded != QX_KH::LoadResult::Opened)
        throw failure(loadFailure(loaded, file));
    if (kh().get_CostsBelowDefaults())
        err_ << "kh-cli: " << file
             << " is protected by a weaker key derivation than the default; the next change saved to it "
                "re-keys it at the default costs\n";
    return path;
}

std::string Cli::loadFailure(QX_KH::LoadResult result, const std::string& file)
{
    switch (result) {
    case QX_KH::LoadResult::Damaged:
        return file + ": the file is damaged or was changed by another program";
    case QX_KH::LoadResult::Unreadable:
        return "cannot read " + file;
    case QX_KH::LoadResult::Costly:
        return file + " asks for an unusually slow key derivation (over four times the default memory or work); "
                      "run again with --allow-costly to open it anyway";
    case QX_KH::LoadResult::WrongPassword:
    case QX_KH::LoadResult::Opened:
        break;
    }
    return "wrong master password for " + file;
}

void Cli::checkUnchanged(const std::string& file) const
{
    // The store took the file's stamp just before it read it: a change made while it
    // read is noticed too.
    if (QX_KH::DiskStamp::of(kh().get_FullFileName()) != kh().get_LoadedStamp())
        throw failure(file + " changed on disk after kh-cli read it (another program or a synchronisation "
                             "service wrote it); nothing was written: run the command again");
}

void Cli::save(const std::string& file)
{
    checkUnchanged(file);
    if (kh().save_KHFile())
        return;
    // The store reloads the file after writing it: a store that is no longer loaded wrote
    // the new file and could not read it back.
    if (!kh().isLoaded())
        throw failure("the file " + file + " changed, but reading it back failed; check it with kh-cli ls");
    throw failure("cannot save " + file + "; the file is unchanged");
}

}  // namespace KhCli
