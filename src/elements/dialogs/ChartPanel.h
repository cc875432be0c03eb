#pragma once

#include "core/ServiceConfiguration.h"
#include "elements/dialogs/Panel.h"
#include "elements/home/TileListModel.h"

#include <QStringList>
#include <QUrl>

class Analytics;
class Database;

// A whole chart as a full-stage grid of item tiles, three to a row, each row read from right to
// left. It waits with a text until its opener says the chart is current (fillChart()).
class ChartPanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChartPanelController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(bool stored READ stored CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(bool filled READ filled NOTIFY filledChanged FINAL)
    Q_PROPERTY(TileListModel *entries READ entries CONSTANT FINAL)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged FINAL)

public:
    // `scaleFactor` decides the thumbnails' size.
    // Opening is logged to `analytics`; `config` and `scaleFactor` decide the tiles' pictures.
    ChartPanel(const QString &chartid, Database &db, Analytics &analytics,
               const ServiceConfiguration &config, int scaleFactor, QObject *parent = nullptr);
    ~ChartPanel() override;

    static QUrl view();
    // The item index shown at each grid position, for a chart of n items.
    static QList<int> gridOrder(int n);

    void fillChart();
    // An item became "ready": its tile shows the ready flag from now on.
    void itemReady(const QString &itemid);
    // Disposes the cached tiles and asks to be closed.
    Q_INVOKABLE void onBackButton() override;
    // A tile was touched: triggered() with its item id, unless that is empty.
    Q_INVOKABLE void itemTriggered(const QString &itemid);

    bool stored() const { return m_stored; }
    QString title() const { return m_title; }
    bool filled() const { return m_filled; }
    TileListModel *entries() const { return m_entries; }
    qsizetype cachedTileCount() const { return m_entries->builtTileCount(); }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

Q_SIGNALS:
    void filledChanged();
    void visibleChanged();
    void triggered(const QString &itemid);

private:
    Database &m_db;
    const ServiceConfiguration m_config;
    int m_scaleFactor;
    QString m_chartid;
    QStringList m_items;
    TileListModel *m_entries;
    bool m_stored = false;
    QString m_title;
    bool m_filled = false;
    qint64 m_now = 0;
    bool m_visible = true;
};
