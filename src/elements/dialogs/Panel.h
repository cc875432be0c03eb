#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A dialog: a controller shown as a pop-up in the dialog frame. It never closes itself; its back
// action (the header's close button) sends close(), and the opener removes it.
class Panel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PanelController)
    QML_UNCREATABLE("made by C++")

public:
    using QObject::QObject;

    // The close button was triggered.
    Q_INVOKABLE void backButtonClicked();

Q_SIGNALS:
    void close();

protected:
    // The dialog's back action.
    virtual void onBackButton();
};
