#pragma once

#include "elements/home/ItemTile.h"
#include "elements/panelscreens/ItemPlayer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class API;
class Bazaar;
class ChartPanel;
class Database;
class DownloadManager;
class HomePageModel;
class ItemPanel;
class NetworkInformation;
class PackageManager;
class Panel;
class PopUpManager;
class QQuickItem;
class Timer;

// The home tab: logs in (or builds from storage when offline), builds the home page of slider
// and chart rows, opens and closes every dialog of the main screen, runs the item flow from a
// touched item to its playback, and handles the device's back key.
class HomePanelScreen : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomePanelScreenController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(HomePageModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool likeAnimated READ likeAnimated CONSTANT)
    Q_PROPERTY(bool instagramAnimated READ instagramAnimated CONSTANT)
    Q_PROPERTY(QStringList likeFrames READ likeFrames CONSTANT)
    Q_PROPERTY(QStringList instagramFrames READ instagramFrames CONSTANT)
    Q_PROPERTY(int sliderPage READ sliderPage NOTIFY sliderPageChanged)
    Q_PROPERTY(bool sliderAnimated READ sliderAnimated NOTIFY sliderPageChanged)

public:
    struct Services {
        Database &db;
        API &api;
        Bazaar &bazaar;
        DownloadManager &downloads;
        PackageManager &installer;
        NetworkInformation &network;
        PopUpManager &popUps;
        // The application's version code, for the update check.
        int runningVersion;
    };

    static constexpr int SliderDelayMs = 10000;
    static constexpr int RowLimit = 8;

    explicit HomePanelScreen(const Services &services, QObject *parent = nullptr);
    ~HomePanelScreen() override;

    // How the item flow opens the player; without one, a ready item cannot be played.
    void setPlayerFactory(PlayerFactory factory) { m_playerFactory = std::move(factory); }

    ItemPlayer *getPlayer() const { return m_player.get(); }
    void stopSlider();
    void startSlider();

    bool isVisible() const { return m_visible; }
    HomePageModel *rows() const { return m_rows; }
    bool likeAnimated() const { return m_likeAnimated; }
    bool instagramAnimated() const { return m_instagramAnimated; }
    QStringList likeFrames() const;
    QStringList instagramFrames() const;
    int sliderPage() const { return m_sliderPage; }
    bool sliderAnimated() const { return m_sliderAnimated; }

    const Timer *sliderTimer() const { return m_sliderTimer.get(); }
    ItemPanel *itemPanel() const;
    qsizetype cachedTileCount() const { return m_cachedAccessories.size(); }
    qsizetype cachedSlideCount() const { return m_cachedSlides.size(); }

    // The header's buttons.
    Q_INVOKABLE void settingsClicked();
    Q_INVOKABLE void likeClicked();
    Q_INVOKABLE void instagramClicked();
    // A chart's title or its "همه" button.
    Q_INVOKABLE void openChartPanel(const QString &chartid);
    // An entry of a row, the slider or a chart panel was touched.
    Q_INVOKABLE void itemChosen(const QVariantMap &record);
    // The user started to move the slider, and the slider came to rest on `page`.
    Q_INVOKABLE void sliderScrollStart();
    Q_INVOKABLE void sliderScrollComplete(int page);
    // A chart row finished a scroll; the first one may show the show-all hint at the button.
    Q_INVOKABLE void chartRowScrolled(const QString &chartid, QQuickItem *showAllButton);

    // The device's back key.
    void onBackKey();

Q_SIGNALS:
    void visibleChanged();
    void sliderPageChanged();

private:
    bool online() const;
    void setVisible(bool visible);

    void buildHomePage();
    bool offerUpdate();
    void buildRows();
    void onSliderTick();
    void setSliderPage(int page, bool animated);
    QVariant tile(const QVariantMap &entry);
    QVariant slide(const QVariantMap &entry);

    void openDialog(Panel *dialog, const QUrl &view);
    void closeDialog(QObject *dialog);
    void showThanks(QObject *likePanel);
    void openLikePanel(const QString &itemid, const QString &type);
    void openNoInternet(bool canClose);
    void openUpdatePanel(bool forceUpdate);
    void declineUpdate(QObject *updatePanel);
    void openExitPanel();

    void chooseItem(const QString &itemid);
    void playRequest(const QString &itemid);
    void closeItemPanel();
    void onPlayerBack();
    void dropPlayer();

    Database &m_db;
    API &m_api;
    Bazaar &m_bazaar;
    DownloadManager &m_downloads;
    PackageManager &m_installer;
    NetworkInformation &m_network;
    PopUpManager &m_popUps;
    int m_runningVersion;
    PlayerFactory m_playerFactory;

    QPointer<ItemPanel> m_itemPanel;
    std::unique_ptr<ItemPlayer> m_player;
    std::unique_ptr<Timer> m_sliderTimer;
    QHash<QString, ItemTile> m_cachedAccessories;
    QHash<QString, QString> m_cachedSlides;
    // The chart panel under the player, or none when the home screen is.
    QPointer<ChartPanel> m_belowPlayer;

    HomePageModel *m_rows;
    QSet<QString> m_scrolledRows;
    int m_sliderPage = 0;
    int m_sliderPageCount = 0;
    bool m_sliderAnimated = false;
    bool m_visible = true;
    bool m_likeAnimated;
    bool m_instagramAnimated;
};
