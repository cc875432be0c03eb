/*
 * Makes the network managers behind the views' pictures. Each manager from create() has a disk
 * cache object of its own over the common folder and a share in one online flag, which the
 * listener's connection keeps current. For every GET the manager combines the flag with what is
 * stored to choose the network, the disk, or the disk with a check beside it. trustAuthorities()
 * stands apart and changes the process's TLS defaults.
 */
#include "ViewNetworkAccess.h"

#include "platform/NetworkInformation.h"
#include "utils/Logging.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

class PictureAccessManager final : public QNetworkAccessManager {
public:
    PictureAccessManager(std::shared_ptr<const std::atomic_bool> online, QObject *parent)
        : QNetworkAccessManager(parent)
        , m_online(std::move(online)) {}

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *data) override {
        if (operation != GetOperation || !cache())
            return QNetworkAccessManager::createRequest(operation, request, data);
        const QNetworkCacheMetaData stored = cache()->metaData(request.url());
        // An offline miss does not return here: it falls through to the cache-only request below,
        // which fails without trying the host.
        if (*m_online && !stored.isValid())
            return QNetworkAccessManager::createRequest(operation, request, data);
        if (*m_online && !m_checked.contains(request.url())) {
            // Marked before the check goes out, so a second load of the picture sends no other
            // check, even when this one fails.
            m_checked.insert(request.url());
            revalidate(request, stored);
        }
        // Qt's PreferCache would still ask the host once its freshness guess runs out.
        QNetworkRequest fromCache(request);
        fromCache.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                               QNetworkRequest::AlwaysCache);
        return QNetworkAccessManager::createRequest(operation, fromCache, data);
    }

private:
    // A conditional request beside the one the view gets from the disk: "not modified" leaves
    // the entry as it is, a new picture replaces it as it arrives.
    void revalidate(const QNetworkRequest &request, const QNetworkCacheMetaData &stored) {
        QNetworkRequest check(request);
        // This mode skips Qt's own look into the cache, so the stored validators have to be added
        // by hand below.
        check.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                           QNetworkRequest::AlwaysNetwork);
        for (const auto &[name, value] : stored.rawHeaders()) {
            if (name.compare("ETag", Qt::CaseInsensitive) == 0)
                check.setRawHeader("If-None-Match", value);
        }
        if (stored.lastModified().isValid())
            check.setHeader(QNetworkRequest::IfModifiedSinceHeader, stored.lastModified());
        // The base class is called directly: get() would come back through createRequest(), which
        // would turn the check into a read from the disk.
        QNetworkReply *reply = QNetworkAccessManager::createRequest(GetOperation, check, nullptr);
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

    const std::shared_ptr<const std::atomic_bool> m_online;
    // Pictures this manager has asked the host about; once a process is enough.
    QSet<QUrl> m_checked;
};

} // namespace

ViewNetworkAccess::ViewNetworkAccess(QString folder, NetworkInformation &network)
    : m_folder(std::move(folder))
    , m_online(std::make_shared<std::atomic_bool>(network.isConnected())) {
    // The lambda holds the flag and not the factory; m_listener as context ends the connection
    // when the factory goes.
    QObject::connect(&network, &NetworkInformation::connectedChanged, &m_listener,
                     [online = m_online](bool connected) { *online = connected; });
}

ViewNetworkAccess::~ViewNetworkAccess() = default;

QNetworkAccessManager *ViewNetworkAccess::create(QObject *parent) {
    auto *manager = new PictureAccessManager(m_online, parent);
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
    // Added to the list already in force, which stays.
    ssl.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(ssl);
    return true;
}
