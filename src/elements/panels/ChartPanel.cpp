#include "elements/panels/ChartPanel.h"

#include "core/Cache.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "elements/home/EntryListModel.h"
#include "platform/Analytics.h"

using namespace Qt::StringLiterals;

ChartPanel::ChartPanel(const QString &chartid, Database &db, int scaleFactor, QObject *parent)
    : Panel(parent)
    , m_db(db)
    , m_scaleFactor(scaleFactor)
    , m_chartid(chartid)
    , m_entries(
          new EntryListModel([this](const QVariantMap &entry) { return tile(entry); }, this)) {
    const auto chart = db.getChart(chartid);
    if (!chart || !chart->data || chart->data->isEmpty())
        return;
    m_stored = true;
    if (Cache::analytics)
        Cache::analytics->logEvent(u"view_item_list"_s, {{u"item_category"_s, chartid}});
    m_title = chart->data->first().value(u"name"_s).toString();
    m_items = chart->data->first().value(u"items"_s).toString().split(u';');
}

ChartPanel::~ChartPanel() = default;

QUrl ChartPanel::view() {
    return QUrl(u"qrc:/Pelorin/panels/ChartPanel.qml"_s);
}

QList<int> ChartPanel::gridOrder(int n) {
    QList<int> order;
    for (int p = 0; p < n; ++p) {
        int j = 2 + 6 * (p / 3) - p;
        // The last row may be partial: its items close up to its right-hand end.
        if (p > n - 3) {
            if (j > n - 1)
                j = n - 1;
            else if (j == n - 1)
                j = n - 2;
        }
        order << j;
    }
    return order;
}

void ChartPanel::fillChart() {
    if (!m_stored)
        return;
    if (const auto lastLogin = m_db.settingValue(QLatin1String(SettingKey::LastLoginTime)))
        m_now = Cache::serverTimeFrom(*lastLogin);
    // A refreshed chart replaces what was shown; its tiles stay cached.
    if (const auto chart = m_db.getChart(m_chartid);
        chart && chart->data && !chart->data->isEmpty())
        m_items = chart->data->first().value(u"items"_s).toString().split(u';');
    m_entries->clear();
    for (int index : gridOrder(int(m_items.size())))
        m_entries->append({{u"itemid"_s, m_items.at(index)}});
    if (!m_filled) {
        m_filled = true;
        Q_EMIT filledChanged();
    }
}

QVariant ChartPanel::tile(const QVariantMap &entry) {
    const QString itemid = entry.value(u"itemid"_s).toString();
    if (const auto cached = m_cachedAccessories.constFind(itemid);
        cached != m_cachedAccessories.constEnd())
        return cached->toVariant();
    const auto built = ItemTile::build(m_db, itemid, m_now, m_scaleFactor);
    if (!built)
        return {};
    m_cachedAccessories.insert(itemid, *built);
    return built->toVariant();
}

void ChartPanel::itemReady(const QString &itemid) {
    const auto cached = m_cachedAccessories.find(itemid);
    if (cached == m_cachedAccessories.end())
        return;
    if (const auto rebuilt = ItemTile::build(m_db, itemid, m_now, m_scaleFactor))
        *cached = *rebuilt;
    m_entries->refresh(itemid);
}

void ChartPanel::onBackButton() {
    m_cachedAccessories.clear();
    Panel::onBackButton();
}

void ChartPanel::itemTriggered(const QVariantMap &record) {
    const QString itemid = record.value(u"itemid"_s).toString();
    if (!itemid.isEmpty())
        Q_EMIT triggered(itemid);
}

void ChartPanel::setVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}
