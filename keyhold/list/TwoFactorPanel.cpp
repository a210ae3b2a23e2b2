/*
 * Keeps a status label in step with the one-time code of the selected account. follow() does the
 * reading and parsing of the secret and leaves the result in parameters_; refresh() then works
 * from that and the platform's clock alone, and arm() schedules the next tick. While parameters_
 * is empty the label is hidden and the timer stands still; id_ and kind_ record which selection it
 * belongs to.
 */
#include "list/TwoFactorPanel.h"

#include "app/ProgramObjects.h"
#include "app/Texts.h"
#include "list/AccountList.h"

#include <editors/TwoFactorEntry.h>
#include <kh_common/Platform.h>
#include <qx_kh/KH.h>

#include <QLabel>

namespace Keyhold {

using namespace Texts;

namespace {

// The panels of the list are 1 and 2; the translator finds none of this one's texts, which
// are composed at every tick.
constexpr int PanelIndex = 3;

} // namespace

TwoFactorPanel::TwoFactorPanel(ProgramObjects &objects, AccountList &list, QWidget &window)
    : QObject(&window), objects_(objects), list_(list)
{
    panel_ = new QLabel(&window);
    panel_->setObjectName(QStringLiteral("StatusBar_KH_Panels"));
    panel_->setProperty("index", PanelIndex);
    panel_->setTextFormat(Qt::PlainText);
    panel_->setVisible(false);
    // Fires once per arm(), which measures each wait afresh from the clock, so a late tick does
    // not push back the ones after it.
    tick_.setSingleShot(true);
    connect(&tick_, &QTimer::timeout, this, [this] {
        refresh();
        arm();
    });
}

TwoFactorPanel::~TwoFactorPanel() = default;

void TwoFactorPanel::follow()
{
    // Taken before forget() empties parameters_: moving from one account with a code to another
    // then emits nothing.
    const bool had = hasCode();
    forget();
    const int id = objects_.store.isLoaded() ? list_.get_SelectedID() : 0;
    if (id > 0) {
        const int kind = list_.get_SelectedKind();
        const QX_KH::Account account = objects_.store.get_Account_ByID(id, toKind(kind));
        // A record with another ID than the one asked for counts as having no code, as does a
        // secret that fails to parse.
        if (account.Common.ID == id && !account.Extras.TwoFactor.empty()) {
            KhOtp::ParseResult parsed = KhOtp::parseOtpAuth(account.Extras.TwoFactor);
            if (parsed.ok()) {
                parameters_ = std::move(parsed.parameters);
                id_ = id;
                kind_ = kind;
            }
        }
    }
    refresh();
    arm();
    if (had != hasCode())
        emit availabilityChanged(hasCode());
}

void TwoFactorPanel::forget()
{
    parameters_.reset();
    id_ = 0;
    kind_ = 0;
    tick_.stop();
}

void TwoFactorPanel::refresh()
{
    // A lock, a close or a refill of the list that did not say so still ends the code.
    if (parameters_ && (!objects_.store.isLoaded() || list_.get_SelectedID() != id_ || list_.get_SelectedKind() != kind_)) {
        // Also stops the timer; the arm() that follows a tick finds no parameters_ and leaves it
        // stopped.
        forget();
        emit availabilityChanged(false);
    }
    if (!parameters_) {
        panel_->clear();
        panel_->setVisible(false);
        return;
    }
    const CurrentCode current = currentCode(*parameters_, objects_.platform.now().toSecsSinceEpoch());
    panel_->setText(objects_.translate(TextTwoFactorPanel)
                        .arg(fromStd(groupedCode(current.code)), QString::number(current.secondsLeft)));
    panel_->setVisible(true);
}

void TwoFactorPanel::arm()
{
    if (!parameters_) {
        tick_.stop();
        return;
    }
    tick_.start(millisecondsToNextSecond(objects_.platform.now().toMSecsSinceEpoch()));
}

} // namespace Keyhold
