#pragma once

#include "elements/dialogs/Panel.h"

#include <QUrl>

// The goodbye dialog of the back key on the home screen; its confirmation ends the application.
class ExitPanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ExitPanelController)
    QML_UNCREATABLE("made by C++")

public:
    using Panel::Panel;

    static QUrl view();

    // "باشه، حتما".
    Q_INVOKABLE void confirmClicked();
};
