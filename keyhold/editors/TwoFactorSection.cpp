#include "TwoFactorSection.h"

#include "EditorHost.h"
#include "ExtrasEditing.h"
#include "ExtrasTexts.h"
#include "ExtrasWidgets.h"
#include "TwoFactorEntry.h"

#include <kh_common/Platform.h>

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>

namespace Keyhold {
namespace {

using namespace ExtrasTexts;
using namespace ExtrasWidgets;
using KhOtp::ParseStatus;
using KhOtp::QrStatus;

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

int parseStatusText(ParseStatus status)
{
    switch (status) {
    case ParseStatus::Ok:
    case ParseStatus::NotOtpAuth:
        break;
    case ParseStatus::HotpNotSupported:
        return TextHotpNotSupported;
    case ParseStatus::TooLong:
    case ParseStatus::BadText:
        return TextBadAddress;
    case ParseStatus::MissingSecret:
    case ParseStatus::EmptySecret:
        return TextNoSecret;
    case ParseStatus::SecretNotBase32:
        return TextSecretNotBase32;
    case ParseStatus::UnknownAlgorithm:
        return TextUnknownAlgorithm;
    case ParseStatus::DigitsOutOfRange:
        return TextDigitsOutOfRange;
    case ParseStatus::PeriodOutOfRange:
        return TextPeriodOutOfRange;
    }
    return TextNotOtpAuth;
}

int qrStatusText(const KhOtp::QrReading &reading)
{
    switch (reading.status) {
    case QrStatus::Found:
    case QrStatus::BadOtpAuth:
        return parseStatusText(reading.parseStatus);
    case QrStatus::Unreadable:
        return TextFileUnreadable;
    case QrStatus::NotPicture:
        return TextPictureUnreadable;
    case QrStatus::TooLarge:
        return TextPictureTooLarge;
    case QrStatus::NoCode:
        return TextNoQrCode;
    case QrStatus::NotOtpAuth:
        break;
    }
    return TextQrNotOtpAuth;
}

} // namespace

TwoFactorSection::TwoFactorSection(ExtrasEditing &editing, QWidget &parent)
    : QGroupBox(&parent)
    , m_editing(editing)
{
    setObjectName(QStringLiteral("Extras_TwoFactorGroup"));
    setTitle(translate(TextTwoFactorCode));
    auto *grid = new QGridLayout(this);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("Extras_TwoFactorName"));
    m_name->setTextFormat(Qt::PlainText);
    grid->addWidget(m_name, 0, 0, 1, 4);

    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("Extras_Code"));
    m_code->setTextFormat(Qt::PlainText);
    QFont large = m_code->font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    large.setBold(true);
    m_code->setFont(large);
    m_secondsLeft = new QLabel(this);
    m_secondsLeft->setObjectName(QStringLiteral("Extras_SecondsLeft"));
    m_copyCode = makeButton(*this, "Extras_CopyCode", translate(TextCopy));
    grid->addWidget(m_code, 1, 0);
    grid->addWidget(m_secondsLeft, 1, 1);
    grid->setColumnStretch(2, 1);
    grid->addWidget(m_copyCode, 1, 3);

    auto *buttons = new QHBoxLayout;
    m_enter = makeButton(*this, "Extras_EnterSecret", translate(TextEnterSecret));
    m_scanButton = makeButton(*this, "Extras_ScanPicture", translate(TextScanPicture));
    m_remove = makeButton(*this, "Extras_RemoveTwoFactor", translate(TextRemove));
    for (QPushButton *button : {m_enter, m_scanButton, m_remove})
        buttons->addWidget(button);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 4);

    connect(m_copyCode, &QPushButton::clicked, this, &TwoFactorSection::copyCode);
    connect(m_enter, &QPushButton::clicked, this, &TwoFactorSection::enterTwoFactor);
    connect(m_scanButton, &QPushButton::clicked, this, &TwoFactorSection::scanPicture);
    connect(m_remove, &QPushButton::clicked, this, &TwoFactorSection::removeTwoFactor);
    m_tick.setSingleShot(true);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        refreshCode();
        followTick();
    });
    connect(&m_scan, &QFutureWatcherBase::finished, this, &TwoFactorSection::scanDone);
}

TwoFactorSection::~TwoFactorSection() = default;

QString TwoFactorSection::translate(int index) const
{
    return m_editing.host().translate(index);
}

void TwoFactorSection::showExtras(bool anotherAccount)
{
    if (anotherAccount)
        ++m_generation;
    const std::string &address = m_editing.extras().TwoFactor;
    m_parameters.reset();
    ParseStatus status = ParseStatus::Ok;
    if (!address.empty()) {
        KhOtp::ParseResult parsed = KhOtp::parseOtpAuth(address);
        status = parsed.status;
        if (parsed.ok())
            m_parameters = std::move(parsed.parameters);
    }
    if (m_scanning) {
        m_name->setText(translate(TextReadingPicture));
    } else if (address.empty()) {
        m_name->setText(translate(TextNoTwoFactor));
    } else if (!m_parameters) {
        // An address that another program stored and that cannot be used: why not.
        m_name->setText(translate(parseStatusText(status)));
    } else {
        const QString issuer = fromStd(m_parameters->issuer);
        const QString account = fromStd(m_parameters->account);
        m_name->setText(issuer.isEmpty() || account.isEmpty() ? issuer + account
                                                              : issuer + QStringLiteral(": ") + account);
    }
    for (QWidget *shown : std::initializer_list<QWidget *>{m_code, m_secondsLeft, m_copyCode})
        shown->setVisible(m_parameters.has_value());
    refreshCode();
    updateButtons();
    followTick();
}

void TwoFactorSection::updateButtons()
{
    m_enter->setEnabled(!m_scanning);
    m_scanButton->setEnabled(!m_scanning);
    m_remove->setEnabled(!m_scanning && !m_editing.extras().TwoFactor.empty());
}

void TwoFactorSection::enterTwoFactor()
{
    const QPointer<TwoFactorSection> alive(this);
    std::optional<QString> answer = m_editing.host().platform().inputBox(this, translate(TextSecretPrompt),
                                                                         translate(TextSecretTitle), QString());
    if (!alive || !answer)
        return;
    std::string text = answer->toStdString();
    wipe(*answer);
    // A blank answer is an input box left as it came: nothing to take.
    if (text.find_first_not_of(" \t\r\n") != std::string::npos)
        take(text);
    wipe(text);
}

void TwoFactorSection::take(const std::string &text)
{
    TwoFactorEntry entry = readTwoFactorEntry(text, m_editing.description(), m_editing.name());
    if (!entry.ok()) {
        m_editing.warn(translate(parseStatusText(entry.status)));
        return;
    }
    QX_KH::AccountExtras extras = m_editing.extras();
    extras.TwoFactor = std::move(entry.address);
    m_editing.apply(std::move(extras));
}

void TwoFactorSection::scanPicture()
{
    if (m_scanning)
        return;
    const QPointer<TwoFactorSection> alive(this);
    const FileDialogRequest request{translate(TextPictureTitle), QString(), QString(),
                                    translate(TextPictureFilter) + QStringLiteral("|*.png;*.jpg;*.jpeg")};
    const std::optional<QString> path = m_editing.host().platform().openFileName(this, request);
    if (!alive || !path || path->isEmpty())
        return;
    // A large screenshot takes a second or two to read; the window stays alive meanwhile.
    const std::filesystem::path file(QFile::encodeName(*path).toStdString());
    m_scanning = true;
    m_scanGeneration = m_generation;
    m_scan.setFuture(QtConcurrent::run([file] { return KhOtp::readQrPicture(file); }));
    showExtras(false);
}

void TwoFactorSection::scanDone()
{
    KhOtp::QrReading reading = m_scan.future().takeResult();
    m_scanning = false;
    showExtras(false);
    // The editor shows another account since: the picture was meant for the one before.
    if (m_scanGeneration == m_generation) {
        if (reading.found())
            take(reading.address);
        else
            m_editing.warn(translate(qrStatusText(reading)));
    }
    wipe(reading.address);
    emit scanFinished();
}

void TwoFactorSection::removeTwoFactor()
{
    QX_KH::AccountExtras extras = m_editing.extras();
    if (extras.TwoFactor.empty())
        return;
    wipe(extras.TwoFactor);
    m_editing.apply(std::move(extras));
}

void TwoFactorSection::refreshCode()
{
    if (!m_parameters) {
        m_code->clear();
        m_secondsLeft->clear();
        return;
    }
    const CurrentCode current = currentCode(*m_parameters, m_editing.host().platform().now().toSecsSinceEpoch());
    m_code->setText(fromStd(groupedCode(current.code)));
    m_secondsLeft->setText(translate(TextSecondsLeft).arg(current.secondsLeft));
}

void TwoFactorSection::copyCode()
{
    if (!m_parameters)
        return;
    CurrentCode current = currentCode(*m_parameters, m_editing.host().platform().now().toSecsSinceEpoch());
    if (current.code.empty())
        return;
    m_editing.host().copyTwoFactorCode(fromStd(current.code), m_editing.accountName());
    wipe(current.code);
}

void TwoFactorSection::followTick()
{
    if (!isVisible() || !m_parameters) {
        m_tick.stop();
        return;
    }
    if (m_tick.isActive())
        return;
    m_tick.start(millisecondsToNextSecond(m_editing.host().platform().now().toMSecsSinceEpoch()));
}

void TwoFactorSection::showEvent(QShowEvent *event)
{
    QGroupBox::showEvent(event);
    refreshCode();
    followTick();
}

void TwoFactorSection::hideEvent(QHideEvent *event)
{
    QGroupBox::hideEvent(event);
    followTick();
}

} // namespace Keyhold
