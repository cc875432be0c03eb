#include "elements/panels/MessagePanel.h"

#include "core/Cache.h"

MessagePanel::MessagePanel(const QString &title, const QString &body, bool hasButton,
                           bool helpStyle, QObject *parent)
    : Panel(parent)
    , m_title(title)
    , m_body(body)
    , m_hasButton(hasButton)
    , m_helpStyle(helpStyle) {}

QUrl MessagePanel::view() {
    return QUrl(QStringLiteral("qrc:/Pelorin/panels/MessagePanel.qml"));
}

QString MessagePanel::backgroundSkin() const {
    return m_helpStyle ? QStringLiteral("helpskin") : QStringLiteral("bgskin");
}

QColor MessagePanel::textColor() const {
    return QColor::fromRgb(m_helpStyle ? Cache::insideColor : Cache::textColor);
}

QString MessagePanel::closeIcon() const {
    return m_helpStyle ? QStringLiteral("closew") : QStringLiteral("close");
}

QString MessagePanel::closeDownSkin() const {
    return m_helpStyle ? QStringLiteral("downskinw") : QStringLiteral("downskin");
}

void MessagePanel::yesClicked() {
    Q_EMIT yesDoit();
}

void MessagePanel::noClicked() {
    onBackButton();
}
