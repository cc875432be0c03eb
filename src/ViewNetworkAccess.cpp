#include "ViewNetworkAccess.h"

#include "utils/Logging.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

class CacheFirstAccessManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *data) override {
        // Qt's PreferCache still asks the host once its freshness guess runs out.
        if (operation != GetOperation || !cache() || !cache()->metaData(request.url()).isValid())
            return QNetworkAccessManager::createRequest(operation, request, data);
        QNetworkRequest fromCache(request);
        fromCache.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                               QNetworkRequest::AlwaysCache);
        return QNetworkAccessManager::createRequest(operation, fromCache, data);
    }
};

} // namespace

ViewNetworkAccess::ViewNetworkAccess(QString folder)
    : m_folder(std::move(folder)) {}

QNetworkAccessManager *ViewNetworkAccess::create(QObject *parent) {
    auto *manager = new CacheFirstAccessManager(parent);
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_folder);
    cache->setMaximumCacheSize(MaximumBytes);
    manager->setCache(cache);
    return manager;
}

bool ViewNetworkAccess::trustAuthorities(const QString &caFile) {
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (authorities.isEmpty()) {
        qCWarning(lcStartup) << "no certificate authority in" << caFile;
        return false;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(ssl);
    return true;
}
