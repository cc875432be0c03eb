#pragma once

#include "elements/dialogs/Panel.h"

#include <QUrl>

// The general message dialog: a title, a body and, optionally, a no/yes row; helpStyle asks for
// the look of the hints.
class MessagePanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(MessagePanelController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString body READ body CONSTANT FINAL)
    Q_PROPERTY(bool hasButton READ hasButton CONSTANT FINAL)
    Q_PROPERTY(bool helpStyle READ helpStyle CONSTANT FINAL)

public:
    MessagePanel(const QString &title, const QString &body, bool hasButton = true,
                 bool helpStyle = false, QObject *parent = nullptr);

    static QUrl view();

    QString title() const { return m_title; }
    QString body() const { return m_body; }
    bool hasButton() const { return m_hasButton; }
    bool helpStyle() const { return m_helpStyle; }

    // The row's right button: the affirmative answer, yesDoit().
    Q_INVOKABLE void yesClicked();
    // The row's left button: the back action; it sends no event of its own.
    Q_INVOKABLE void noClicked();

Q_SIGNALS:
    void yesDoit();

private:
    QString m_title;
    QString m_body;
    bool m_hasButton;
    bool m_helpStyle;
};
