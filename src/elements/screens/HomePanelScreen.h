#pragma once

#include "core/DisplayMetrics.h"
#include "elements/home/HomePage.h"
#include "elements/screens/ItemPlayer.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class API;
class Analytics;
class AppSettings;
class AssetManager;
class Bazaar;
class Database;
class DownloadManager;
class HomeDialogs;
class HomeLogin;
class ItemFlow;
class ItemPanel;
class NetworkInformation;
class PackageManager;
class PopUpManager;
class Tutor;
class UpdateOffer;

// The home tab: builds the home page when the login says (HomeLogin), offers an update first,
// hands the header's buttons and touched items to the dialogs and the item flow, and handles
// the device's back key. A login outcome that comes after the stored page was built brings the
// rows up to date and leaves what the user opened meanwhile.
class HomePanelScreen : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomePanelScreenController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged FINAL)
    Q_PROPERTY(HomePage *page READ page CONSTANT FINAL)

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
    void setVisible(bool visible);

    void onNoInternet();
    void buildHomePage();
    void catchUp(bool failed);

    void onPlayerOpened(bool overHomeScreen);
    void onPlayerClosed(const QString &itemid, bool overHomeScreen);

    Database &m_db;
    PopUpManager &m_popUps;
    AppSettings &m_settings;

    HomePage *m_page;
    ItemFlow *m_flow;
    HomeDialogs *m_dialogs;
    UpdateOffer *m_updates;
    HomeLogin *m_login;
    // The closable notice that a failure raised while the late login ran.
    QPointer<QObject> m_lateNotice;
    bool m_visible = true;
    // The blocking notice's retry asked for the login whose outcome comes next.
    bool m_loginRetried = false;
};
