// kh-cli, the command-line client of Keyhold password files: one subcommand per run,
// on one KH store object. Output goes to out, messages and prompts to err; secrets
// come only through SecretInput. Cli.cpp dispatches; the subcommands live in files by
// group (ReadCommands, WriteCommands, TransferCommands, HealthCommand, MergeCommand,
// GenerateCommand, HistoryCommands, TwoFactor), on the shared steps of OpenAndSave and Prompts.
#pragma once

#include "SecretInput.h"

#include <qx_kh/KH.h>

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string_view>
#include <string>

namespace KhCli {

class Arguments;

class Cli {
public:
    // input is standard input and inputFd its descriptor (to tell a terminal).
    Cli(std::istream& input, int inputFd, std::ostream& out, std::ostream& err);

    // Runs the subcommand in words (the arguments after the program name) and answers
    // the exit status: 0 success, 1 failure (wrong password, missing account), 2 bad usage.
    int run(std::span<const std::string> words);

    static std::string usage();

private:
    void list(const Arguments& args);
    void search(const Arguments& args);
    void show(const Arguments& args);
    void info(const Arguments& args);

    void create(const Arguments& args);
    void add(const Arguments& args);
    void edit(const Arguments& args);
    void remove(const Arguments& args);
    void passwd(const Arguments& args);

    void exportCsv(const Arguments& args);
    void importCsv(const Arguments& args);
    void health(const Arguments& args);
    void merge(const Arguments& args);
    void generate(const Arguments& args);

    void history(const Arguments& args);
    void restore(const Arguments& args);
    void deleted(const Arguments& args);
    void undelete(const Arguments& args);

    void totp(const Arguments& args);

    // Asks for the master password and loads the file; answers its full path.
    std::string open(const std::string& file, const std::string& prompt = "Master password: ");
    // Runs attempt with the typed master password without blanks at its ends, and once
    // more as typed when that is the wrong password.
    static QX_KH::LoadResult withEarlierBlanks(const Secret& typed,
                                               const std::function<QX_KH::LoadResult(const std::string&)>& attempt);
    // Saves, unless the file changed on disk since open read it.
    void save(const std::string& file);
    // Fails when the file on disk is no longer the one that open read.
    void checkUnchanged(const std::string& file) const;
    // Stores the account, saves the file and says so ("Added account 7"), with a note when
    // another account has the same secret code.
    void storeAndSave(QX_KH::Account& account, const std::string& file, std::string_view done);
    Secret readSecret(const std::string& prompt, const std::string& what);
    Secret readNewMasterPassword(const std::string& prompt);
    void printListed(const std::vector<QX_KH::Account>& accounts);
    void printListed(const std::vector<QX_KH::AccountSummary>& summaries);
    void printLine(int32_t id, QX_KH::Accounts kind, const std::string& name, const std::string& description);
    // show's lines of the two-factor secret, the custom fields and the attachments.
    void showExtras(const QX_KH::AccountExtras& extras, bool showSecret);

    // Tells why a file did not open, as the line of a failure.
    static std::string loadFailure(QX_KH::LoadResult result, const std::string& file);

    std::ostream& out_;
    std::ostream& err_;
    // --allow-costly: a file whose key derivation is unusually slow may be opened.
    bool allowCostly_ = false;
    // The store, made when a command first needs it: a run that handles no secret (the
    // usage text) sets up no secret memory.
    QX_KH::KH& kh() const;

    SecretInput secrets_;
    mutable std::unique_ptr<QX_KH::KH> kh_;
};

}  // namespace KhCli
