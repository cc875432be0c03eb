/*
 * Holds a title, a body and two flags, fixed at construction, for its QML view, and turns the
 * buttons into yesDoit() or the inherited close().
 */
#include "elements/dialogs/MessagePanel.h"

MessagePanel::MessagePanel(const QString &title, const QString &body, bool hasButton,
                           bool helpStyle, QObject *parent)
    : Panel(parent)
    , m_title(title)
    , m_body(body)
    , m_hasButton(hasButton)
    , m_helpStyle(helpStyle) {}

QUrl MessagePanel::view() {
    return QUrl(QStringLiteral("qrc:/Pelorin/dialogs/MessagePanel.qml"));
}

void MessagePanel::yesClicked() {
    Q_EMIT yesDoit();
}

void MessagePanel::noClicked() {
    onBackButton();
}
