#include "extension/StoreExtension.h"

#include "platform/StoreBackend.h"

#include <QStringList>

StoreExtension::StoreExtension(StoreBackend &backend)
    : m_backend(backend) {}

std::optional<QString> StoreExtension::getUDID() {
    return m_backend.call(QStringLiteral("getUDID"), {});
}

void StoreExtension::rateApp(const QString &market, const QString &packageName) {
    m_backend.call(QStringLiteral("rateApp"), {market, packageName});
}

void StoreExtension::showBazaarPage(const QString &market, const QString &packageName) {
    m_backend.call(QStringLiteral("showBazaarPage"), {market, packageName});
}
