#pragma once

#include "core/ServiceConfiguration.h"
#include "elements/home/HomePageModel.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppSettings;
class AssetManager;
class Database;
class PackageManager;
class QQuickItem;
class Timer;
class Tutor;

// The home page: the outer list of the slider and the chart rows under their title bars, the
// item tiles and slide images the rows show, the slider's timer and page, and the header's
// animated icons. What the user asks for beyond the page (an item, a chart, a dialog) goes to
// the screen as a request. An item the installer has made ready shows its ready flag at once.
class HomePage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomePageController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(HomePageModel *rows READ rows CONSTANT FINAL)
    Q_PROPERTY(bool likeAnimated READ likeAnimated CONSTANT FINAL)
    Q_PROPERTY(bool instagramAnimated READ instagramAnimated CONSTANT FINAL)
    Q_PROPERTY(QList<QUrl> likeFrames READ likeFrames CONSTANT FINAL)
    Q_PROPERTY(QList<QUrl> instagramFrames READ instagramFrames CONSTANT FINAL)
    Q_PROPERTY(int sliderPage READ sliderPage NOTIFY sliderPageChanged FINAL)
    Q_PROPERTY(bool sliderAnimated READ sliderAnimated NOTIFY sliderPageChanged FINAL)

public:
    static constexpr int SliderDelayMs = 10000;
    static constexpr int RowLimit = 8;

    // `config` decides where the tiles' and slides' pictures are loaded from, `scaleFactor`
    // their size; `assets` holds the header's animated icons.
    HomePage(Database &db, PackageManager &installer, Tutor &tutor, AppSettings &settings,
             const ServiceConfiguration &config, const AssetManager &assets, int scaleFactor,
             QObject *parent = nullptr);
    ~HomePage() override;

    // The rows of the stored home page, replacing whatever was built before.
    void build();
    // No rows, no cached tiles or slides, no slider timer.
    void clear();
    // An item became "ready": its tiles show the ready flag from now on.
    void itemReady(const QString &itemid);

    void stopSlider();
    void startSlider();
    const Timer *sliderTimer() const { return m_sliderTimer.get(); }
    // The tiles built so far, over all rows.
    qsizetype cachedTileCount() const;

    HomePageModel *rows() const { return m_rows; }
    bool likeAnimated() const { return m_likeAnimated; }
    bool instagramAnimated() const { return m_instagramAnimated; }
    QList<QUrl> likeFrames() const;
    QList<QUrl> instagramFrames() const;
    int sliderPage() const { return m_sliderPage; }
    bool sliderAnimated() const { return m_sliderAnimated; }

    // The header's buttons.
    Q_INVOKABLE void settingsClicked();
    Q_INVOKABLE void likeClicked();
    Q_INVOKABLE void instagramClicked();
    // A chart's title or its "همه" button.
    Q_INVOKABLE void openChartPanel(const QString &chartid);
    // An entry of a row or the slider was touched: itemRequested(), unless the id is empty.
    Q_INVOKABLE void itemChosen(const QString &itemid);
    // The user started to move the slider, and the slider came to rest on `page`.
    Q_INVOKABLE void sliderScrollStart();
    Q_INVOKABLE void sliderScrollComplete(int page);
    // A chart row finished a scroll; the first one may show the show-all hint at the button.
    Q_INVOKABLE void chartRowScrolled(const QString &chartid, QQuickItem *showAllButton);

Q_SIGNALS:
    void sliderPageChanged();
    void itemRequested(const QString &itemid);
    void chartPanelRequested(const QString &chartid);
    void settingsRequested();
    void likeRequested();
    void instagramRequested();

private:
    void onSliderTick();
    void setSliderPage(int page, bool animated);

    Database &m_db;
    Tutor &m_tutor;
    AppSettings &m_settings;
    const ServiceConfiguration m_config;
    const AssetManager &m_assets;
    int m_scaleFactor;
    HomePageModel *m_rows;
    std::unique_ptr<Timer> m_sliderTimer;
    QSet<QString> m_scrolledRows;
    int m_sliderPage = 0;
    int m_sliderPageCount = 0;
    bool m_sliderAnimated = false;
    bool m_likeAnimated;
    bool m_instagramAnimated;
};
