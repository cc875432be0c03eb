/*
 * Chooses the texts by the forced flag and reports the answer as yesUpdate() or noUpdate(). The
 * back action counts as "not now" instead of sending close().
 */
#include "elements/dialogs/UpdatePanel.h"

using namespace Qt::StringLiterals;

UpdatePanel::UpdatePanel(bool forceUpdate, QObject *parent)
    : Panel(parent)
    , m_forceUpdate(forceUpdate) {}

QUrl UpdatePanel::view() {
    return QUrl(u"qrc:/Pelorin/dialogs/UpdatePanel.qml"_s);
}

QString UpdatePanel::title() const {
    return m_forceUpdate ? tr("بروزرسانی مهم") : tr("بروزرسانی");
}

QString UpdatePanel::body() const {
    return m_forceUpdate ? tr("لطفا پلورین خودتون رو بروزرسانی کنین!")
                         : tr("نسخه جدید پلورین منتشر شد. می\u200cخواین بروزرسانی کنین؟");
}

void UpdatePanel::updateClicked() {
    Q_EMIT yesUpdate();
}

void UpdatePanel::notNowClicked() {
    // The forced form cannot be declined: here, and so through the back action too, nothing is
    // sent.
    if (!m_forceUpdate)
        Q_EMIT noUpdate();
}

void UpdatePanel::onBackButton() {
    notNowClicked();
}
