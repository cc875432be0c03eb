#include "elements/home/UpdateOffer.h"

#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "elements/dialogs/UpdatePanel.h"
#include "elements/home/ApplicationExit.h"
#include "engine/ui/PopUpManager.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<int> intValue(const std::optional<QString> &value) {
    if (!value)
        return std::nullopt;
    bool ok = false;
    const int number = value->trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

UpdateOffer::UpdateOffer(Database &db, Bazaar &bazaar, PopUpManager &popUps, int runningVersion,
                         QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_bazaar(bazaar)
    , m_popUps(popUps)
    , m_runningVersion(runningVersion) {}

std::optional<bool> UpdateOffer::dueForm() const {
    const auto version = intValue(m_db.settingValue(QLatin1String(SettingKey::Version)));
    if (!version || *version <= m_runningVersion)
        return std::nullopt;
    const bool forced = m_db.settingValue(QLatin1String(SettingKey::ForceUpdate)) == u"true"_s;
    const auto ignored = intValue(m_db.settingValue(QLatin1String(SettingKey::IgnoreVersion)));
    if (!forced && ignored && *ignored >= *version)
        return std::nullopt;
    return forced;
}

bool UpdateOffer::offer() {
    const std::optional<bool> forced = dueForm();
    if (!forced)
        return false;
    auto *panel = new UpdatePanel(*forced, this);
    connect(panel, &UpdatePanel::yesUpdate, this, [this] {
        m_bazaar.showBazaarPage();
        ApplicationExit::instance().exit();
    });
    connect(panel, &UpdatePanel::noUpdate, this, [this, panel] { decline(panel); });
    m_popUps.addPopUp(panel, UpdatePanel::view());
    return true;
}

void UpdateOffer::answerBack(UpdatePanel *panel) {
    if (panel->forceUpdate())
        ApplicationExit::instance().exit();
    else
        decline(panel);
}

void UpdateOffer::decline(UpdatePanel *panel) {
    if (const auto version = m_db.settingValue(QLatin1String(SettingKey::Version)))
        m_db.addSetting(QLatin1String(SettingKey::IgnoreVersion), *version);
    m_popUps.removePopUp(panel, true);
    Q_EMIT declined();
}
