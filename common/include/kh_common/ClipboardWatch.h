#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QMimeData;

namespace Keyhold {

// Marks clipboard data as a secret for clipboard managers (x-kde-passwordManagerHint =
// secret), so that they neither keep nor show it.
void markSecret(QMimeData &data);
// Puts a text on the clipboard in place of whatever it held, marked when it is a secret.
void putOnClipboard(const QString &text, bool secret);

// Puts texts on the clipboard and looks after the secrets among them: a secret is marked,
// and once it has been there longer than a minute (or when the program ends) it is
// replaced, as long as the clipboard still holds it. Whatever the user copied meanwhile
// is theirs and stays; the watch then stops looking. A tick of its own polls once a
// second while a secret is watched; the owner may poll on its own tick too.
class ClipboardWatch final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // A digest of a text: the watch keeps that, never the secret itself.
    using Digest = std::function<QString(const QString &text)>;
    // The text put in place of a secret; an empty one empties the clipboard.
    using Replacement = std::function<QString()>;

    static constexpr qint64 SecretSeconds = 60;

    // Without a digest, a keyed hash with a key drawn for this watch.
    ClipboardWatch(Clock now, Replacement replacement, Digest digest = {}, QObject *parent = nullptr);

    // Puts the text on the clipboard; a secret is marked and watched from now on.
    void put(const QString &text, bool secret);
    // Watches a secret that the user may copy by hand (one shown on the screen), with the
    // time of the last put: only when no secret of ours is pending, which it must not disarm.
    void watchShown(const QString &text);

    // Replaces the secret when it is due and still there; true when it did. Stops
    // watching once the clipboard holds anything else.
    bool poll();
    // Replaces the secret at once when the clipboard still holds it (the program ends).
    bool takeOff();

    bool isWatching() const { return !digest_.isEmpty(); }
    bool isTicking() const { return tick_.isActive(); }
    QString watchedDigest() const { return digest_; }
    QDateTime putTime() const { return putTime_; }

signals:
    // A due secret was replaced by poll().
    void replaced();

private:
    bool clipboardHoldsSecret() const;
    void replace();
    void stop();

    Clock now_;
    Replacement replacement_;
    Digest digestOf_;
    QString digest_;
    QDateTime putTime_;
    QTimer tick_;
};

} // namespace Keyhold
