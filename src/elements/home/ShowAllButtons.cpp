#include "elements/home/ShowAllButtons.h"

void ShowAllButtons::attach(const QString &chartid, QQuickItem *button) {
    m_buttons.insert(chartid, button);
}

void ShowAllButtons::detach(const QString &chartid, QQuickItem *button) {
    if (m_buttons.value(chartid) == button)
        m_buttons.remove(chartid);
}

QQuickItem *ShowAllButtons::button(const QString &chartid) const {
    return m_buttons.value(chartid);
}
