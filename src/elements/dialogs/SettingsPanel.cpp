/*
 * Passes the switches straight through to the shared settings object and adds the version line. A
 * move goes from the setter to the settings, and their change signals come back through this panel
 * to the view.
 */
#include "elements/dialogs/SettingsPanel.h"

#include "core/AppSettings.h"

SettingsPanel::SettingsPanel(AppSettings &settings, const QString &versionLabel, QObject *parent)
    : Panel(parent)
    , m_settings(settings)
    , m_versionLabel(versionLabel) {
    // The view's bindings listen to the panel's signals, not the settings'; without these relays a
    // switch would miss changes made elsewhere.
    connect(&m_settings, &AppSettings::soundChanged, this, &SettingsPanel::soundChanged);
    connect(&m_settings, &AppSettings::repeatChanged, this, &SettingsPanel::repeatChanged);
}

QUrl SettingsPanel::view() {
    return QUrl(QStringLiteral("qrc:/Pelorin/dialogs/SettingsPanel.qml"));
}

bool SettingsPanel::sound() const {
    return m_settings.sound();
}

bool SettingsPanel::repeat() const {
    return m_settings.repeat();
}

QString SettingsPanel::versionText() const {
    return tr("نگارش %1").arg(m_versionLabel);
}

void SettingsPanel::setSound(bool on) {
    m_settings.setSound(on);
}

void SettingsPanel::setRepeat(bool on) {
    m_settings.setRepeat(on);
}
