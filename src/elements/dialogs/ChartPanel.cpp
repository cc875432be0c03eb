/*
 * Logs the opening of a stored chart, then fills its tile grid when asked. The constructor reads
 * title and items; fillChart() reads the items again and hands their ids to the list model in grid
 * order, and the model gets its tiles from the builder passed to it here. A chart missing at
 * construction leaves the panel unfilled for good.
 */
#include "elements/dialogs/ChartPanel.h"

#include "core/AppSettings.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "elements/home/ItemTile.h"
#include "platform/Analytics.h"

using namespace Qt::StringLiterals;

ChartPanel::ChartPanel(const QString &chartid, Database &db, Analytics &analytics,
                       const ServiceConfiguration &config, int scaleFactor, QObject *parent)
    : Panel(parent)
    , m_db(db)
    , m_config(config)
    , m_scaleFactor(scaleFactor)
    , m_chartid(chartid)
    , m_entries(new TileListModel(
          [this](const QString &itemid) {
              return ItemTile::build(m_db, itemid, m_now, m_config, m_scaleFactor);
          },
          this)) {
    const auto chart = db.getChart(chartid);
    if (!chart)
        return;
    m_stored = true;
    analytics.logEvent(u"view_item_list"_s, {{u"item_category"_s, chartid}});
    m_title = chart->name;
    m_items = chart->items;
}

ChartPanel::~ChartPanel() = default;

QUrl ChartPanel::view() {
    return QUrl(u"qrc:/Pelorin/dialogs/ChartPanel.qml"_s);
}

QList<int> ChartPanel::gridOrder(int n) {
    QList<int> order;
    for (int p = 0; p < n; ++p) {
        // Mirrors each row of three: p = 0, 1, 2 gives 2, 1, 0 and p = 3, 4, 5 gives 5, 4, 3.
        int j = 2 + 6 * (p / 3) - p;
        // The last row may be partial: its items close up to its right-hand end.
        if (p > n - 3) {
            // With n = 5, p = 3 gives 5, past the end, and becomes 4; p = 4 gives 4, now taken,
            // and becomes 3. The order is 2, 1, 0, 4, 3.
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
    // The tile builder reads m_now, so it is set before entries are appended; without a stored
    // login time it keeps its value, at first 0.
    if (const auto lastLogin = m_db.settingValue(QLatin1String(SettingKey::LastLoginTime)))
        m_now = AppSettings::serverTimeFrom(*lastLogin);
    // A refreshed chart replaces what was shown; its tiles stay cached.
    if (const auto chart = m_db.getChart(m_chartid))
        m_items = chart->items;
    m_entries->clear();
    for (int index : gridOrder(int(m_items.size())))
        m_entries->append(m_items.at(index));
    if (!m_filled) {
        m_filled = true;
        Q_EMIT filledChanged();
    }
}

void ChartPanel::itemReady(const QString &itemid) {
    m_entries->refresh(itemid);
}

void ChartPanel::onBackButton() {
    m_entries->forgetTiles();
    Panel::onBackButton();
}

void ChartPanel::itemTriggered(const QString &itemid) {
    if (!itemid.isEmpty())
        Q_EMIT triggered(itemid);
}

void ChartPanel::setVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}
