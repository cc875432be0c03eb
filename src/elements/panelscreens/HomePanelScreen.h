#pragma once

#include "core/DisplayMetrics.h"
#include "elements/home/HomePage.h"
#include "elements/panelscreens/ItemPlayer.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class API;
class Analytics;
class AppSettings;
class AssetManager;
class Bazaar;
class Database;
class DownloadManager;
class ItemFlow;
class ItemPanel;
class NetworkInformation;
class PackageManager;
class Panel;
class PopUpManager;
class Tutor;

// The home tab: logs in (or builds from storage when offline), has the home page built on
// every login outcome, opens and closes every dialog of the main screen, hands touched items to
// the item flow, and handles the device's back key.
class HomePanelScreen : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomePanelScreenController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(HomePage *page READ page CONSTANT)

public:
    struct Services {
        Database &db;
        API &api;
        Bazaar &bazaar;
        DownloadManager &downloads;
        PackageManager &installer;
        NetworkInformation &network;
        PopUpManager &popUps;
        Tutor &tutor;
        AppSettings &settings;
        Analytics &analytics;
        const ServiceConfiguration &config;
        // The loaded textures: the animated icons of the header and dialogs.
        const AssetManager &assets;
        DisplayMetrics metrics;
        // The application's version code, for the update check, and its label.
        int runningVersion;
        QString versionLabel;
    };

    explicit HomePanelScreen(const Services &services, QObject *parent = nullptr);
    ~HomePanelScreen() override;

    // How the item flow opens the player; without one, a ready item cannot be played.
    void setPlayerFactory(PlayerFactory factory);

    ItemPlayer *getPlayer() const;
    void stopSlider();
    void startSlider();

    bool isVisible() const { return m_visible; }
    HomePage *page() const { return m_page; }
    ItemFlow *itemFlow() const { return m_flow; }
    ItemPanel *itemPanel() const;

    // An entry of a row, the slider or a chart panel was touched.
    void itemChosen(const QString &itemid);
    void openChartPanel(const QString &chartid);
    void settingsClicked();
    void likeClicked();
    void instagramClicked();

    // The device's back key.
    void onBackKey();

    // Takes every pop-up away, the item panel and the player among them, and shows the home
    // screen again below them.
    void closeAllPopUps();

Q_SIGNALS:
    void visibleChanged();

private:
    bool online() const;
    void setVisible(bool visible);

    void buildHomePage();
    bool offerUpdate();

    void openDialog(Panel *dialog, const QUrl &view);
    void closeDialog(QObject *dialog);
    void showThanks(QObject *likePanel);
    void openLikePanel(const QString &itemid, const QString &type);
    void openNoInternet(bool canClose);
    void openUpdatePanel(bool forceUpdate);
    void declineUpdate(QObject *updatePanel);
    void openExitPanel();

    void onPlayerOpened(bool overHomeScreen);
    void onPlayerClosed(const QString &itemid, bool overHomeScreen);

    Database &m_db;
    API &m_api;
    Bazaar &m_bazaar;
    PackageManager &m_installer;
    NetworkInformation &m_network;
    PopUpManager &m_popUps;
    AppSettings &m_settings;
    Analytics &m_analytics;
    const ServiceConfiguration m_config;
    const AssetManager &m_assets;
    int m_scaleFactor;
    int m_runningVersion;
    QString m_versionLabel;

    HomePage *m_page;
    ItemFlow *m_flow;
    bool m_visible = true;
};
