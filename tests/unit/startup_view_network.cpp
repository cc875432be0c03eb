#include "ViewNetworkAccess.h"
#include "platform/NetworkInformation.h"
#include "support/DevServer.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A loopback address where nothing listens: a request that reaches the network fails at once.
QUrl refusedUrl(const QString &path) {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path));
}

// Stores `data` for `url` as the views' cache stores a fetched picture, already stale: a
// freshness check would ask the host again.
void storePicture(const QString &folder, const QUrl &url, const QByteArray &data) {
    QNetworkDiskCache cache;
    cache.setCacheDirectory(folder);
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    meta.setLastModified(QDateTime::currentDateTimeUtc().addDays(-30));
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(-1));
    meta.setRawHeaders({{"Content-Type", "image/jpeg"}});
    QIODevice *device = cache.prepare(meta);
    ASSERT_NE(device, nullptr);
    device->write(data);
    cache.insert(device);
}

// A connection state the test sets.
class KnownNetwork final : public NetworkInformation {
public:
    explicit KnownNetwork(bool connected)
        : m_connected(connected) {}
    bool isSupported() const override { return true; }
    bool isConnected() const override { return m_connected; }

private:
    bool m_connected;
};

class ViewNetworkAccessTest : public testing::TestWithParam<bool> {
protected:
    QByteArray get(const QUrl &url, QNetworkReply::NetworkError *error) {
        const std::unique_ptr<QNetworkAccessManager> manager(access.create(nullptr));
        const std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(url)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished()) {
            EXPECT_TRUE(finished.wait(10000));
        }
        *error = reply->error();
        return reply->readAll();
    }

    QTemporaryDir folder;
    KnownNetwork network{GetParam()};
    ViewNetworkAccess access{folder.path(), network};
};

TEST_P(ViewNetworkAccessTest, ManagersKeepThePicturesInTheFolder) {
    const std::unique_ptr<QNetworkAccessManager> manager(access.create(nullptr));
    auto *cache = qobject_cast<QNetworkDiskCache *>(manager->cache());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->cacheDirectory(), folder.path() + u'/');
    EXPECT_EQ(cache->maximumCacheSize(), ViewNetworkAccess::MaximumBytes);
}

// Online the stored picture is answered from the cache whatever the host does (its
// revalidation goes beside it), and one not stored is fetched; offline one not stored fails at
// once from the disk, without a try of the network.
TEST_P(ViewNetworkAccessTest, APictureOnceFetchedIsTakenFromTheCacheWithoutWaitingForTheHost) {
    const QUrl stored = refusedUrl(QStringLiteral("img/7_3x.jpg"));
    storePicture(folder.path(), stored, "jpeg bytes");
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    EXPECT_EQ(get(stored, &error), "jpeg bytes");
    EXPECT_EQ(error, QNetworkReply::NoError);

    get(refusedUrl(QStringLiteral("img/8_3x.jpg")), &error);
    EXPECT_EQ(error, GetParam() ? QNetworkReply::ConnectionRefusedError
                                : QNetworkReply::ContentNotFoundError);
}

INSTANTIATE_TEST_SUITE_P(Network, ViewNetworkAccessTest, testing::Values(true, false),
                         [](const auto &info) { return info.param ? "online" : "offline"; });

TEST(ViewNetworkAuthorities, ThePemFilesAuthoritiesAreTrustedByDefault) {
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("none.pem"));
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_FALSE(ViewNetworkAccess::trustAuthorities(empty));
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates(), before.caCertificates());

    ASSERT_TRUE(ViewNetworkAccess::trustAuthorities(DevServer::caFile()));
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(DevServer::caFile());
    ASSERT_FALSE(authority.isEmpty());
    EXPECT_TRUE(
        QSslConfiguration::defaultConfiguration().caCertificates().contains(authority.first()));
    QSslConfiguration::setDefaultConfiguration(before);
}

} // namespace
