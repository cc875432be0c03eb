#pragma once

#include "extension/StoreExtension.h"

#include <QString>

#include <memory>

class Database;
class StoreBackend;

// Owns the device's client key and opens the store's pages.
class Bazaar {
public:
    // clientType decides whether a store extension exists ("windows" has none).
    Bazaar(Database &database, StoreBackend &backend, const std::optional<QString> &clientType);

    QString getUDID();
    void rateApp();
    void showBazaarPage();

private:
    Database &m_database;
    std::unique_ptr<StoreExtension> m_market;
};
