#include "secrets/SecretServiceHost.h"

#include "accounts/AccountCommands.h"
#include "app/Funzioni.h"
#include "app/Main.h"
#include "app/Texts.h"
#include "file/FileSession.h"
#include "secrets/StoreBackend.h"
#include "windows/FileWindows.h"

#include <kh_common/SharedForm.h>
#include <kh_secretservice/SecretService.h>

#include <QAction>
#include <QDBusConnection>
#include <QMenu>
#include <QMenuBar>

namespace Keyhold {

using namespace Texts;

SecretServiceHost::SecretServiceHost(Main &main, BusChooser bus)
    : main_(main), bus_(bus ? std::move(bus) : BusChooser([] { return QDBusConnection::sessionBus(); })),
      backend_(new StoreBackend(main, this)), service_(std::make_unique<KhSecretService::Service>(*backend_))
{
    build_Menu();
    connect_Parts();
}

SecretServiceHost::~SecretServiceHost()
{
    stop();
    // The service goes before the backend it is registered with.
    service_.reset();
}

void SecretServiceHost::build_Menu()
{
    // Between Languages and Help; the window's translation reaches the entries by their names.
    auto *options = new QMenu(QStringLiteral("&Options"), main_.menuBar());
    options->setObjectName(QStringLiteral("menu_options"));
    options->menuAction()->setObjectName(QStringLiteral("menu_options_entry"));
    QMenu *help = main_.findChild<QMenu *>(QStringLiteral("menu_help"));
    main_.menuBar()->insertMenu(help ? help->menuAction() : nullptr, options);

    const auto entry = [&](const char *name, const QString &caption) {
        auto *action = new QAction(caption, &main_);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        options->addAction(action);
        return action;
    };
    serving_ = entry("menu_secret_service", QStringLiteral("Serve passwords to other programs (Secret Service)"));
    asking_ = entry("menu_secret_service_ask", QStringLiteral("Ask before a program reads a password for the first time"));
    // The entries' marks have switched over when these run.
    connect(serving_, &QAction::triggered, this, [this](bool on) { set_Serving(on); });
    connect(asking_, &QAction::triggered, this, [this](bool on) { set_Asking(on); });
}

void SecretServiceHost::connect_Parts()
{
    // Read again only while serving: a start reads them first.
    const auto changed = [this] {
        if (serving())
            backend_->storeChanged();
    };
    FileSession *session = &main_.session();
    // Every way the accounts change ends in one of these: an editor's save or a deletion
    // (the modified mark), a save (renumbered), a reload or merge, an import, the file
    // opened, closed or locked.
    for (auto signal : {&FileSession::opened, &FileSession::closed, &FileSession::lost, &FileSession::captionChanged,
                        &FileSession::renumbered, &FileSession::accountsRefreshed, &FileSession::listStale,
                        &FileSession::menusChanged})
        connect(session, signal, this, changed);
    connect(&main_.commands(), &AccountCommands::accountsChanged, this, changed);
    connect(&main_.fileWindows(), &FileWindows::accountsImported, this, changed);
    connect(&main_.fileWindows(), &FileWindows::fileClosed, this, changed);
}

void SecretServiceHost::Form_Load()
{
    asking_->setChecked(Funzioni::get_SecretServiceAsks());
    backend_->setAsksBeforeAccess(asking_->isChecked());
    // The setting stays on when the name is another program's: the next start tries again.
    serving_->setChecked(Funzioni::get_SecretService());
    if (serving_->isChecked())
        start();
}

bool SecretServiceHost::serving() const
{
    return service_->running();
}

void SecretServiceHost::set_Serving(bool on)
{
    if (on == serving()) {
        serving_->setChecked(on);
        Funzioni::set_SecretService(on);
        return;
    }
    if (!on) {
        stop();
        serving_->setChecked(false);
        Funzioni::set_SecretService(false);
        main_.showPopUpMessage(main_.translate(TextServiceStopped), PopUpSecs, PopUpInformation);
        return;
    }
    // Turned on but not serving (the name is another program's): left off, as it is.
    const bool started = start();
    serving_->setChecked(started);
    Funzioni::set_SecretService(started);
}

void SecretServiceHost::set_Asking(bool on)
{
    asking_->setChecked(on);
    Funzioni::set_SecretServiceAsks(on);
    backend_->setAsksBeforeAccess(on);
}

bool SecretServiceHost::start()
{
    if (serving())
        return true;
    // What the service first lists is the file as it is now.
    backend_->refresh();
    const KhSecretService::StartOutcome outcome = service_->start(bus_());
    QString notice;
    switch (outcome.status) {
    case KhSecretService::StartStatus::Started:
    case KhSecretService::StartStatus::AlreadyRunning:
        main_.showPopUpMessage(main_.translate(TextServiceStarted), PopUpSecs, PopUpInformation);
        return true;
    case KhSecretService::StartStatus::NameTaken:
        notice = outcome.owner.empty() ? main_.translate(TextServiceNameTakenUnknown)
                                       : main_.translate(TextServiceNameTaken).arg(QString::fromStdString(outcome.owner));
        break;
    case KhSecretService::StartStatus::NoBus:
        notice = main_.translate(TextServiceNoBus);
        break;
    case KhSecretService::StartStatus::PathTaken:
    case KhSecretService::StartStatus::Refused:
    case KhSecretService::StartStatus::BadOptions:
        notice = main_.translate(TextServiceRefused);
        break;
    }
    main_.showPopUpMessage(notice, PopUpSecs * 3, PopUpWarning);
    return false;
}

void SecretServiceHost::stop()
{
    if (service_)
        service_->stop();
}

} // namespace Keyhold
