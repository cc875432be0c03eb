#pragma once

#include "core/events/EventDispatcher.h"

#include <QtQml/qqmlregistration.h>

// A dialog: a controller shown as a pop-up in the dialog frame. It never closes itself; its back
// action (the header's close button) dispatches "close", and the opener removes it.
class Panel : public EventDispatcher {
    Q_OBJECT
    QML_NAMED_ELEMENT(PanelController)
    QML_UNCREATABLE("made by C++")

public:
    using EventDispatcher::EventDispatcher;

    // The close button was triggered.
    Q_INVOKABLE void backButtonClicked();

protected:
    // The dialog's back action.
    virtual void onBackButton();
};
