/*
 * Names the goodbye dialog's QML view and hands its confirmation to the shared ApplicationExit.
 */
#include "elements/dialogs/ExitPanel.h"

#include "elements/home/ApplicationExit.h"

using namespace Qt::StringLiterals;

QUrl ExitPanel::view() {
    return QUrl(u"qrc:/Pelorin/dialogs/ExitPanel.qml"_s);
}

void ExitPanel::confirmClicked() {
    ApplicationExit::instance().exit();
}
