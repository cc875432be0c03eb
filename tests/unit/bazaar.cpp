#include "core/Bazaar.h"
#include "core/Database.h"
#include "platform/StoreBackend.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for the store app, which cannot exist on this machine.
class RecordingStore : public StoreBackend {
public:
    std::optional<QString> udid = QStringLiteral("device-17");
    QList<QPair<QString, QStringList>> calls;

    bool isSupported() const override { return true; }
    std::optional<QString> call(const QString &function, const QStringList &arguments) override {
        calls.append({function, arguments});
        return function == u"getUDID" ? udid : std::nullopt;
    }
    int count(const char *function) const {
        return int(std::count_if(calls.begin(), calls.end(), [&](const auto &c) {
            return c.first == QLatin1String(function);
        }));
    }
};

class BazaarTest : public testing::Test {
protected:
    const ServiceConfiguration config{.ClientMarket = QStringLiteral("myket"),
                                      .PackageName = QStringLiteral("ir.example.app")};
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("db")); }
    const QString passphrase = QStringLiteral("TestPassphr4se");
};

TEST_F(BazaarTest, ExtensionIsAskedOncePerInstallation) {
    RecordingStore store;
    {
        Database db(path(), passphrase, 1004002);
        Bazaar bazaar(db, store, QStringLiteral("android"), config);
        EXPECT_EQ(bazaar.getUDID(), QStringLiteral("device-17"));
        EXPECT_EQ(bazaar.getUDID(), QStringLiteral("device-17"));
        EXPECT_EQ(db.settingValue(QStringLiteral("clientkey")), QStringLiteral("device-17"));
    }
    store.udid = QStringLiteral("another");
    Database db(path(), passphrase, 1004002);
    Bazaar bazaar(db, store, QStringLiteral("android"), config);
    EXPECT_EQ(bazaar.getUDID(), QStringLiteral("device-17"));
    EXPECT_EQ(store.count("getUDID"), 1);
}

TEST_F(BazaarTest, NoIdentifierStillGivesAStoredKey) {
    RecordingStore store;
    store.udid = std::nullopt;
    Database db(path(), passphrase, 1004002);
    Bazaar bazaar(db, store, QStringLiteral("windows"), config);
    const QString key = bazaar.getUDID();
    EXPECT_FALSE(key.isEmpty());
    EXPECT_EQ(store.count("getUDID"), 0);
    EXPECT_EQ(db.settingValue(QStringLiteral("clientkey")), key);
}

TEST_F(BazaarTest, StorePagesGetMarketAndPackage) {
    RecordingStore store;
    Database db(path(), passphrase, 1004002);
    Bazaar bazaar(db, store, QStringLiteral("android"), config);
    bazaar.rateApp();
    bazaar.showBazaarPage();
    ASSERT_EQ(store.calls.size(), 2);
    EXPECT_EQ(store.calls[0],
              qMakePair(QStringLiteral("rateApp"),
                        QStringList{QStringLiteral("myket"), QStringLiteral("ir.example.app")}));
    EXPECT_EQ(store.calls[1].first, QStringLiteral("showBazaarPage"));
}

} // namespace
