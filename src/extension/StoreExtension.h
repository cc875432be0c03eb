#pragma once

#include <QString>

#include <optional>

class StoreBackend;

// Wrapper of the store extension: one call into it per operation.
class StoreExtension {
public:
    explicit StoreExtension(StoreBackend &backend);

    std::optional<QString> getUDID();
    void rateApp(const QString &market, const QString &packageName);
    void showBazaarPage(const QString &market, const QString &packageName);

private:
    StoreBackend &m_backend;
};
