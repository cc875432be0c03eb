#pragma once

#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/DownloadManager.h"
#include "core/PackageManager.h"
#include "core/ServiceConfiguration.h"
#include "core/SettingKeys.h"
#include "elements/Tutor.h"
#include "elements/screens/HomePanelScreen.h"
#include "engine/assets/AssetManager.h"
#include "engine/time/Timer.h"
#include "engine/ui/PopUpManager.h"
#include "platform/NetworkInformation.h"
#include "platform/StoreBackend.h"
#include "platform/SystemBrowser.h"
#include "support/EventLog.h"
#include "support/RecordingAnalytics.h"
#include "support/TestStorage.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The network-information extension in a known state.
class FixedNetwork : public NetworkInformation {
public:
    explicit FixedNetwork(bool connected)
        : m_connected(connected) {}
    bool isSupported() const override { return true; }
    bool isConnected() const override { return m_connected; }

private:
    bool m_connected;
};

// The player screen as the item flow sees it, recording what the flow asks of it.
class RecordingPlayer : public ItemPlayer {
public:
    struct Log {
        int loads = 0;
        int unloads = 0;
        int backs = 0;
        int created = 0;
    };

    RecordingPlayer(const QString &itemid, Log &log, AppSettings &settings)
        : m_itemid(itemid)
        , m_controller(new QObject)
        , m_log(log)
        , m_settings(settings) {
        ++m_log.created;
    }
    ~RecordingPlayer() override {
        if (m_controller)
            m_controller->deleteLater();
    }
    QObject *controller() override { return m_controller; }
    QUrl view() const override { return QUrl(QStringLiteral("qrc:/none.qml")); }
    QString getItemid() const override { return m_itemid; }
    void LoadData() override {
        ++m_log.loads;
        m_settings.setInPlayer(true);
    }
    void unload() override { ++m_log.unloads; }
    void backAction() override {
        ++m_log.backs;
        if (!m_settings.childLock())
            Q_EMIT playerBack();
    }

private:
    QString m_itemid;
    QPointer<QObject> m_controller;
    Log &m_log;
    AppSettings &m_settings;
};

inline void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QString s(const char *text) {
    return QString::fromUtf8(text);
}

// A catalogue in a database of its own, with the home screen's services around it. The
// process's storage folder (downloads) is a temporary one too.
class HomeFixture : public testing::Test {
protected:
    static constexpr int RunningVersion = 110;
    static constexpr qint64 ServerNow = 1'500'000'000;
    static inline const QString VersionLabel = QStringLiteral("0.1.110");

    HomeFixture()
        : db(dir.filePath(s("db")), s("TestPassphr4se"), RunningVersion)
        , settings(db)
        , bazaar(db, StoreBackend::instance(), s("android"), config)
        , api(db, bazaar, settings, config, analytics, RunningVersion)
        , installer(db)
        , downloads(installer, config.ServerIP, metrics.scaleFactor)
        , tutor(settings, popUps) {}

    static void SetUpTestSuite() {
        static TestStorage storage;
        Timer::setManualClock(true);
    }

    void SetUp() override {
        settings.setNow(ServerNow);
        SystemBrowser::setOpener([this](const QString &address) { opened << address; });
    }

    void TearDown() override {
        screen.reset();
        popUps.removeAllPopUps();
        runDeferredDeletes();
        SystemBrowser::setOpener({});
    }

    HomePanelScreen &start(bool connected = false) {
        network = std::make_unique<FixedNetwork>(connected);
        screen = std::make_unique<HomePanelScreen>(HomePanelScreen::Services{
            db, api, bazaar, downloads, installer, *network, popUps, tutor, settings, analytics,
            config, assets, metrics, RunningVersion, VersionLabel});
        screen->setPlayerFactory([this](const QString &itemid) {
            return std::make_unique<RecordingPlayer>(itemid, players, settings);
        });
        return *screen;
    }

    void addItem(const QString &itemid, const QString &type = s("story"),
                 const QString &status = s("download"), qint64 creationtime = 0,
                 int offerrate = 0) {
        db.addItem(itemid, s("نام ") + itemid, 0, type, s("free"), 0, 0, status, creationtime);
        db.addItemInfo(itemid, s("شرح"), s("سازنده"), creationtime, 1, 1000, QString(), s("a|b"),
                       offerrate);
    }
    void addChart(const QString &chartid, int n, const QString &name = s("فهرست")) {
        QStringList items;
        for (int i = 1; i <= n; ++i) {
            const QString itemid = chartid + QString::number(i);
            addItem(itemid);
            items << itemid;
        }
        db.addChart(chartid, name, items.join(u';'));
    }
    void setting(const char *key, const QString &value) {
        db.addSetting(QLatin1String(key), value);
    }
    template <typename T>
    T *topmost() const {
        return qobject_cast<T *>(popUps.topmost());
    }

    QTemporaryDir dir;
    const DisplayMetrics metrics;
    const ServiceConfiguration config{.ClientMarket = s("myket")};
    RecordingAnalytics analytics;
    AssetManager assets{qreal(metrics.scaleFactor)};
    Database db;
    AppSettings settings;
    Bazaar bazaar;
    API api;
    PackageManager installer;
    DownloadManager downloads;
    PopUpManager popUps{nullptr};
    Tutor tutor;
    RecordingPlayer::Log players;
    QStringList opened;
    std::unique_ptr<FixedNetwork> network;
    std::unique_ptr<HomePanelScreen> screen;
};
