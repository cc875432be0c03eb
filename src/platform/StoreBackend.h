#pragma once

#include <QString>

#include <optional>

// The application's own store extension: device identifier and the store's pages.
class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    static StoreBackend &instance();

    virtual bool isSupported() const = 0;
    virtual std::optional<QString> call(const QString &function, const QStringList &arguments) = 0;
};
