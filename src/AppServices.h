#pragma once

#include "core/DisplayMetrics.h"
#include "core/ServiceConfiguration.h"
#include "elements/player/Player.h"
#include "elements/screens/HomePanelScreen.h"

#include <memory>

class API;
class AppSettings;
class AssetManager;
class Bazaar;
class Database;
class DownloadManager;
class NetworkInformation;
class PackageManager;
class PopUpManager;
class ServiceClients;
class Tutor;
class Utility;

// The services the screens share, made once for the process on the database in the storage
// folder: the build's facts, the database, the shared settings, the service configuration, the
// store, the service clients, the request channel, the installer and the hints; the downloader
// once the display metrics are known. It hands them to the screens as their Services.
class AppServices {
public:
    // The service clients are connected, which asks for the client key and so opens the
    // database.
    AppServices();
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    // Makes the downloader, which fetches the packages of the display's scale factor; once.
    void measured(const DisplayMetrics &metrics);

    HomePanelScreen::Services home(NetworkInformation &network, PopUpManager &popUps,
                                   const AssetManager &assets) const;
    Player::Services player() const;

    const DisplayMetrics &metrics() const { return m_metrics; }
    const ServiceConfiguration &config() const { return m_config; }
    Database &database() const { return *m_db; }
    AppSettings &settings() const { return *m_settings; }
    API &api() const { return *m_api; }
    ServiceClients &clients() const { return *m_clients; }

private:
    // Each may use those above it.
    std::unique_ptr<Utility> m_utility;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppSettings> m_settings;
    const ServiceConfiguration m_config;
    std::unique_ptr<Bazaar> m_bazaar;
    std::unique_ptr<ServiceClients> m_clients;
    std::unique_ptr<API> m_api;
    std::unique_ptr<PackageManager> m_installer;
    std::unique_ptr<Tutor> m_tutor;
    DisplayMetrics m_metrics;
    std::unique_ptr<DownloadManager> m_downloads;
};
