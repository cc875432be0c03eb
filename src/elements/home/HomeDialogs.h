#pragma once

#include "core/ServiceConfiguration.h"

#include <QObject>
#include <QString>
#include <QUrl>

class API;
class Analytics;
class AppSettings;
class AssetManager;
class Bazaar;
class Database;
class NetworkInformation;
class NoInternetPanel;
class PackageManager;
class Panel;
class PopUpManager;

// The dialogs of the main screen that the home screen opens: settings, like (and its thanks),
// Instagram, no internet, exit, and the chart panel, which hides the home screen below it.
// Each dialog's close removes and disposes it and shows the home screen again.
class HomeDialogs : public QObject {
    Q_OBJECT

public:
    struct Services {
        Database &db;
        API &api;
        Bazaar &bazaar;
        PackageManager &installer;
        NetworkInformation &network;
        PopUpManager &popUps;
        AppSettings &settings;
        Analytics &analytics;
        const ServiceConfiguration &config;
        // The loaded textures: the animated icon of the Instagram dialog.
        const AssetManager &assets;
        int scaleFactor;
        QString versionLabel;
    };

    explicit HomeDialogs(const Services &services, QObject *parent = nullptr);

    void openSettings();
    // The rating of one item, or of the whole application for an empty id.
    void openLike(const QString &itemid = {}, const QString &type = {});
    void openInstagram();
    // The closable form, or the blocking one that only a login or leaving ends.
    NoInternetPanel *openNoInternet(bool canClose);
    void openExit();
    // Asks for the chart when online; offline the panel shows what is stored.
    void openChart(const QString &chartid);

Q_SIGNALS:
    // Whether the home screen shows below the dialogs.
    void homeVisible(bool visible);
    // An item of a chart panel was touched.
    void itemChosen(const QString &itemid);

private:
    bool online() const;
    void open(Panel *dialog, const QUrl &view);
    void close(QObject *dialog);
    void showThanks(QObject *likePanel);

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
    const int m_scaleFactor;
    const QString m_versionLabel;
};
