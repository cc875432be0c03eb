#include "elements/panels/SettingsPanel.h"

#include "core/Cache.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "engine/audio/AudioEngine.h"
#include "utils/Utility.h"

namespace {

QString storedBoolean(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

SettingsPanel::SettingsPanel(QObject *parent)
    : Panel(parent) {}

QUrl SettingsPanel::view() {
    return QUrl(QStringLiteral("qrc:/Pelorin/panels/SettingsPanel.qml"));
}

bool SettingsPanel::sound() const {
    return Cache::Sound;
}

bool SettingsPanel::repeat() const {
    return Cache::Repeat;
}

QString SettingsPanel::versionText() const {
    return tr("نگارش %1").arg(Utility::getInstance().getVersionLabel());
}

void SettingsPanel::setSound(bool on) {
    // Mutes every channel at once without stopping it, the playing item included.
    AudioEngine::instance()->setVolume(on ? 1.0 : 0.0);
    const bool changed = Cache::Sound != on;
    Cache::Sound = on;
    Database::getInstance().addSetting(QLatin1String(SettingKey::Sound), storedBoolean(on));
    if (changed)
        Q_EMIT soundChanged();
}

void SettingsPanel::setRepeat(bool on) {
    const bool changed = Cache::Repeat != on;
    Cache::Repeat = on;
    Database::getInstance().addSetting(QLatin1String(SettingKey::Repeat), storedBoolean(on));
    if (changed)
        Q_EMIT repeatChanged();
}
