#include "elements/panels/ExitPanel.h"

#include "elements/home/ApplicationExit.h"

using namespace Qt::StringLiterals;

QUrl ExitPanel::view() {
    return QUrl(u"qrc:/Pelorin/panels/ExitPanel.qml"_s);
}

void ExitPanel::confirmClicked() {
    ApplicationExit::instance().exit();
}
