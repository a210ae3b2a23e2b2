#pragma once

#include <qx_kh/Records.h>

#include <QString>

#include <string>

namespace Keyhold {

class EditorHost;

// What the parts of the Extras tab need of the tab: the extras as the editor holds them,
// the one way to change them, the account's names, notices, and the main window's services.
class ExtrasEditing {
public:
    virtual ~ExtrasEditing() = default;

    virtual const QX_KH::AccountExtras &extras() const = 0;
    // Checks the extras as the store will check them and hands them to the editor (which
    // then holds unsaved changes); otherwise says why, and the extras stay as they were.
    // True when the editor took them. Either way every part shows the extras afresh.
    virtual bool apply(QX_KH::AccountExtras extras) = 0;
    // A warning notice.
    virtual void warn(const QString &message) = 0;
    virtual EditorHost &host() = 0;
    // The account's name as the notices name it: the name box, or the description.
    virtual QString accountName() const = 0;
    // The description and name boxes as they are, for the label of a bare secret.
    virtual std::string description() const = 0;
    virtual std::string name() const = 0;
};

} // namespace Keyhold
