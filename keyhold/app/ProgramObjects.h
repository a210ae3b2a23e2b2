#pragma once

#include <QString>

class QWidget;

namespace QX_KH {
class KH;
}
namespace QX_Language {
class Main;
}

namespace Keyhold {

class IniAccess;
class Platform;
class SharedForm;

// The program-wide objects that every part of the main window reaches (the store, the
// translator, the INI component, the pop-up host and the platform seam), with the two
// things they all do with them: fetch a message text, show a notice.
struct ProgramObjects {
    QX_KH::KH &store;
    QX_Language::Main &translator;
    IniAccess &ini;
    SharedForm &popups;
    Platform &platform;

    // The translator's text of a message index in the language in use.
    QString translate(int index) const;
    // ShowPopUpMessage of the pop-up host; kind 0 information, 2 warning.
    void showPopUpMessage(const QString &message, int secs, int kind) const;
    // TranslateComponent with the project "Keyhold", the window and the language in use.
    void translateWindow(QWidget &window) const;
};

} // namespace Keyhold
