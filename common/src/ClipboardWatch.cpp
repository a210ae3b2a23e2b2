/*
 * Puts texts on the clipboard and later takes secrets off again by comparing digests. put() and
 * watchShown() store a digest, and poll(), run by the timer or the owner, compares it with the
 * clipboard's present text. A non-empty digest_ is what makes the watch active, so each path that
 * ends it goes through stop().
 */
#include <kh_common/ClipboardWatch.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageAuthenticationCode>
#include <QMimeData>
#include <QRandomGenerator>

namespace Keyhold {

void markSecret(QMimeData &data)
{
    data.setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
}

void putOnClipboard(const QString &text, bool secret)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->clear();
    // An empty secret goes on, so that the marker is still set; an empty plain text leaves the
    // clipboard cleared.
    if (text.isEmpty() && !secret)
        return;
    auto *data = new QMimeData;
    data->setText(text);
    if (secret)
        markSecret(*data);
    clipboard->setMimeData(data);
}

ClipboardWatch::ClipboardWatch(Clock now, Replacement replacement, Digest digest, QObject *parent)
    : QObject(parent), now_(std::move(now)), replacement_(std::move(replacement)), digestOf_(std::move(digest))
{
    if (!digestOf_) {
        QByteArray key(32, '\0');
        QRandomGenerator::system()->generate(key.begin(), key.end());
        // The key is captured by value, so digests match only within this watch.
        digestOf_ = [key](const QString &text) {
            return QString::fromLatin1(
                QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Sha256).toHex());
        };
    }
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &ClipboardWatch::poll);
}

void ClipboardWatch::put(const QString &text, bool secret)
{
    putOnClipboard(text, secret);
    if (!secret) {
        stop();
        return;
    }
    digest_ = digestOf_(text);
    putTime_ = now_();
    tick_.start();
}

void ClipboardWatch::watchShown(const QString &text)
{
    if (isWatching() || text.isEmpty())
        return;
    digest_ = digestOf_(text);
    // With no secret put before, putTime_ is invalid and no tick starts; takeOff() can still
    // replace the text.
    if (putTime_.isValid())
        tick_.start();
}

bool ClipboardWatch::clipboardHoldsSecret() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard && digestOf_(clipboard->text()) == digest_;
}

bool ClipboardWatch::poll()
{
    if (!isWatching()) {
        stop();
        return false;
    }
    // Gone or copied over: nothing of ours is left to look after.
    if (!clipboardHoldsSecret()) {
        stop();
        return false;
    }
    // Whole seconds count: at 60 the secret stays, at 61 it is replaced.
    if (!putTime_.isValid() || putTime_.secsTo(now_()) <= SecretSeconds)
        return false;
    replace();
    // The watch is already stopped here, so a slot may call put() again.
    emit replaced();
    return true;
}

bool ClipboardWatch::takeOff()
{
    if (!isWatching() || !clipboardHoldsSecret()) {
        stop();
        return false;
    }
    replace();
    return true;
}

void ClipboardWatch::replace()
{
    putOnClipboard(replacement_ ? replacement_() : QString(), false);
    stop();
}

// Leaves putTime_ alone, because watchShown() measures from it.
void ClipboardWatch::stop()
{
    digest_.clear();
    tick_.stop();
}

} // namespace Keyhold
