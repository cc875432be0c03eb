#include "core/AppSettings.h"

#include "core/Database.h"
#include "core/SettingKeys.h"
#include "utils/Logging.h"

namespace {

QString storedBoolean(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Assigns and reports whether the value changed.
template <typename T>
bool assign(T &field, const T &value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

AppSettings::AppSettings(Database &db, VolumeControl volume, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_volume(std::move(volume)) {
    load();
}

QString AppSettings::defaultTutorSections() {
    return QStringLiteral("showall;play;download;tap;settings;childlock;timer");
}

void AppSettings::load() {
    if (const auto sound = m_db.settingValue(QLatin1String(SettingKey::Sound))) {
        m_sound = *sound == u"true";
        // An absent setting leaves the volume as the audio engine has it.
        applyVolume();
    }
    if (const auto repeat = m_db.settingValue(QLatin1String(SettingKey::Repeat)))
        m_repeat = *repeat == u"true";
    if (const auto rated = m_db.settingValue(QLatin1String(SettingKey::Rated)))
        m_offerRate = *rated != u"true";
    if (const auto followed = m_db.settingValue(QLatin1String(SettingKey::Followed)))
        m_offerInstagram = *followed != u"true";
    if (const auto lastLogin = m_db.settingValue(QLatin1String(SettingKey::LastLoginTime)))
        m_now = serverTimeFrom(*lastLogin);
    if (const auto tutor = m_db.settingValue(QLatin1String(SettingKey::Tutor)))
        m_tutor = *tutor;
}

qint64 AppSettings::serverTimeFrom(const QString &lastLoginTime) {
    return lastLoginTime.section(QLatin1Char(';'), 0, 0)
        .trimmed()
        .toLongLong(); // 0 if not a number
}

void AppSettings::store(const char *key, const QString &value) {
    if (!m_db.addSetting(QLatin1String(key), value))
        qCWarning(lcDb) << "setting" << key << "could not be stored";
}

void AppSettings::applyVolume() {
    // Mutes every channel at once without stopping it, the playing item included.
    if (m_volume)
        m_volume(m_sound ? 1.0 : 0.0);
}

void AppSettings::setSound(bool on) {
    if (!assign(m_sound, on))
        return;
    applyVolume();
    store(SettingKey::Sound, storedBoolean(on));
    Q_EMIT soundChanged();
}

void AppSettings::setRepeat(bool on) {
    if (!assign(m_repeat, on))
        return;
    store(SettingKey::Repeat, storedBoolean(on));
    Q_EMIT repeatChanged();
}

void AppSettings::setOfferRate(bool offer) {
    if (assign(m_offerRate, offer))
        Q_EMIT offerRateChanged();
}

void AppSettings::setRated() {
    store(SettingKey::Rated, storedBoolean(true));
    setOfferRate(false);
}

void AppSettings::setOfferInstagram(bool offer) {
    if (!assign(m_offerInstagram, offer))
        return;
    store(SettingKey::Followed, storedBoolean(!offer));
    Q_EMIT offerInstagramChanged();
}

void AppSettings::setKeepWake(bool keep) {
    if (assign(m_keepWake, keep))
        Q_EMIT keepWakeChanged();
}

void AppSettings::setChildLock(bool locked) {
    if (assign(m_childLock, locked))
        Q_EMIT childLockChanged();
}

void AppSettings::setInPlayer(bool inPlayer) {
    if (assign(m_inPlayer, inPlayer))
        Q_EMIT inPlayerChanged();
}

void AppSettings::setNow(qint64 seconds) {
    if (assign(m_now, seconds))
        Q_EMIT nowChanged();
}

void AppSettings::setTutorSections(const QString &sections) {
    if (!assign(m_tutor, sections))
        return;
    store(SettingKey::Tutor, sections);
    Q_EMIT tutorSectionsChanged();
}

bool AppSettings::needTutor(const QString &section) const {
    return m_tutor.contains(section);
}

void AppSettings::disableTutor(const QString &section) {
    QString sections = m_tutor;
    const qsizetype at = sections.indexOf(section);
    if (at >= 0) {
        qsizetype from = at;
        qsizetype length = section.size();
        if (at > 0 && sections.at(at - 1) == u';') {
            from = at - 1;
            ++length;
        } else if (at + length < sections.size() && sections.at(at + length) == u';') {
            ++length;
        }
        sections.remove(from, length);
    }
    if (assign(m_tutor, sections))
        Q_EMIT tutorSectionsChanged();
    // Stored even when nothing was removed.
    store(SettingKey::Tutor, m_tutor);
}
