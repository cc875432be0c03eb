#include "elements/panels/ItemPanel.h"

#include "core/API.h"
#include "core/Cache.h"
#include "core/Database.h"
#include "core/ItemTraits.h"
#include "core/SettingKeys.h"
#include "core/events/MyEvent.h"
#include "elements/Tutor.h"
#include "elements/home/ItemTile.h"
#include "platform/Analytics.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<QVariantMap> storedItem(Database &db, const QString &itemid) {
    const auto result = db.getItem(itemid);
    if (!result || !result->data || result->data->isEmpty())
        return std::nullopt;
    return result->data->first();
}

} // namespace

ItemPanel::ItemPanel(const QString &itemid, Database &db, API &api, Tutor &tutor, QObject *parent)
    : Panel(parent)
    , m_db(db)
    , m_tutor(tutor)
    , m_itemid(itemid) {
    const auto lastLogin = db.settingValue(QLatin1String(SettingKey::LastLoginTime));
    const qint64 now = lastLogin ? Cache::serverTimeFrom(*lastLogin) : 0;

    const auto item = storedItem(db, itemid);
    if (!item)
        return;
    m_stored = true;
    m_type = item->value(u"type"_s).toString();
    if (Cache::analytics)
        Cache::analytics->logEvent(u"view_item"_s,
                                   {{u"item_id"_s, itemid}, {u"content_type"_s, m_type}});
    if (item->value(u"modificationtime"_s).toLongLong() == 0)
        api.itemInfo(itemid);

    m_title = item->value(u"name"_s).toString();
    m_typeLabel = MyEvent::typeLabel(m_type);
    m_thumbnail = Cache::getImageSource(ItemTile::thumbnailPath(itemid));
    const auto flag = ItemTraits::flag(item->value(u"status"_s).toString(),
                                       item->value(u"creationtime"_s).toLongLong(), now);
    m_flag = ItemTraits::flagTexture(flag);
    m_flagAtTop = flag == ItemTraits::Flag::New;
    readInfo(*item);

    m_downloadHint = tr("لطفا صبر کنید تا دانلود کامل شود.");
    const QString section = u"download"_s;
    if (Cache::needTutor(section)) {
        m_downloadHint +=
            tr(" (توجه: دانلود فقط در اولین پخش و به صورت نیم بها انجام می\u200cشود)");
        Cache::disableTutor(section);
    }
}

QUrl ItemPanel::view() {
    return QUrl(u"qrc:/Pelorin/panels/ItemPanel.qml"_s);
}

void ItemPanel::readInfo(const QVariantMap &item) {
    m_developer = item.value(u"developer"_s).toString();
    const QVariant copyright = item.value(u"copyright"_s);
    if (!copyright.isNull())
        m_copyright = copyright.toString().replace(u'|', u'\n');
    m_description = item.value(u"description"_s).toString();
}

void ItemPanel::refreshInfo() {
    const auto item = storedItem(m_db, m_itemid);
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
    m_playButtonAdded = true;
    m_tutor.showOnce(u"play"_s, tr("راهنما"),
                     tr("برای دیدن \"%1\"، این کلید را انتخاب کنید!").arg(m_title), button);
}
