#pragma once

#include "core/ServiceConfiguration.h"
#include "extension/StoreExtension.h"

#include <QString>

#include <memory>

class Database;
class StoreBackend;

// Owns the device's client key and opens the store's pages.
class Bazaar {
public:
    // clientType decides whether a store extension exists ("windows" has none); `config` names
    // the market and the package the store's pages are about.
    Bazaar(Database &database, StoreBackend &backend, const std::optional<QString> &clientType,
           const ServiceConfiguration &config);

    QString getUDID();
    void rateApp();
    void showBazaarPage();

private:
    Database &m_database;
    const ServiceConfiguration m_config;
    std::unique_ptr<StoreExtension> m_market;
    // "" until getUDID() has loaded or made it; then the device's key until the process ends.
    QString m_clientKey;
};
