#include "elements/dialogs/ItemPanel.h"

#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "elements/Tutor.h"
#include "platform/Analytics.h"

using namespace Qt::StringLiterals;

ItemPanel::ItemPanel(const QString &itemid, Database &db, API &api, Tutor &tutor,
                     Analytics &analytics, const ServiceConfiguration &config, int scaleFactor,
                     QObject *parent)
    : Panel(parent)
    , m_db(db)
    , m_tutor(tutor)
    , m_itemid(itemid) {
    const auto lastLogin = db.settingValue(QLatin1String(SettingKey::LastLoginTime));
    const qint64 now = lastLogin ? AppSettings::serverTimeFrom(*lastLogin) : 0;

    const auto item = db.getItem(itemid);
    // An unknown item leaves stored() false and the tile empty, with no event logged and no
    // details requested.
    if (!item)
        return;
    m_stored = true;
    m_type = item->type;
    analytics.logEvent(u"view_item"_s, {{u"item_id"_s, itemid}, {u"content_type"_s, m_type}});
    if (item->modificationtime == 0)
        api.itemInfo(itemid);

    m_tile = ItemTile::of(*item, now, config, scaleFactor);
    readInfo(*item);

    m_downloadHint = tr("لطفا صبر کنید تا دانلود کامل شود.");
    const QString section = u"download"_s;
    // The extra note goes to the first panel that finds the section pending; marking it done keeps
    // the note out of later ones.
    if (m_tutor.settings().needTutor(section)) {
        m_downloadHint +=
            tr(" (توجه: دانلود فقط در اولین پخش و به صورت نیم بها انجام می\u200cشود)");
        m_tutor.settings().disableTutor(section);
    }
}

QUrl ItemPanel::view() {
    return QUrl(u"qrc:/Pelorin/dialogs/ItemPanel.qml"_s);
}

void ItemPanel::readInfo(const ItemRecord &item) {
    m_developer = item.developer;
    if (!item.copyright.isNull())
        m_copyright = QString(item.copyright).replace(u'|', u'\n');
    m_description = item.description;
}

void ItemPanel::refreshInfo() {
    const auto item = m_db.getItem(m_itemid);
    if (!item)
        return;
    readInfo(*item);
    Q_EMIT infoChanged();
}

void ItemPanel::gotoDownloadMode() {
    if (m_downloadMode)
        return;
    m_downloadMode = true;
    Q_EMIT downloadModeChanged();
}

void ItemPanel::exitDownloadMode() {
    if (!m_downloadMode)
        return;
    m_downloadMode = false;
    Q_EMIT downloadModeChanged();
}

void ItemPanel::setProgress(double value) {
    if (m_progress == value)
        return;
    m_progress = value;
    Q_EMIT progressChanged();
}

void ItemPanel::playClicked() {
    Q_EMIT itemPlay(m_itemid);
}

void ItemPanel::playButtonAdded(QQuickItem *button) {
    if (m_playButtonAdded)
        return;
    // Set before the hint is tried: a button without a window uses up this panel's chance, but the
    // section stays due for another panel.
    m_playButtonAdded = true;
    m_tutor.showOnce(u"play"_s, tr("راهنما"),
                     tr("برای دیدن \"%1\"، این کلید را انتخاب کنید!").arg(m_tile.name), button);
}
