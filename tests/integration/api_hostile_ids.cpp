// Item and chart ids that are not plain names, from a hostile service over real TLS: refused where
// the catalogue enters, and refused again where an id would become a path.

#include "elements/home/ItemTile.h"
#include "elements/screens/ItemFlow.h"
#include "platform/FileStorage.h"
#include "support/ApiEvents.h"
#include "support/CannedService.h"
#include "support/DevServer.h"
#include "unit/api_EventRecorder.h"
#include "unit/home_Fixture.h"
#include "utils/Configuration.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// A file outside the storage folder that an absolute id names.
const QTemporaryDir &outside() {
    static const QTemporaryDir dir;
    return dir;
}

struct HostileCase {
    const char *name;
    QString (*id)();
};

void PrintTo(const HostileCase &c, std::ostream *os) {
    *os << c.name;
}

QJsonObject item(const QString &itemid) {
    return {{u"itemid"_s, itemid},
            {u"name"_s, u"n"_s},
            {u"price"_s, 0},
            {u"type"_s, u"story"_s},
            {u"selltype"_s, u"free"_s},
            {u"installcount"_s, 1},
            {u"avgrate"_s, 4.5},
            {u"creationtime"_s, 1499900000}};
}

QByteArray jsonAnswer(const QJsonDocument &body) {
    const QByteArray bytes = body.toJson(QJsonDocument::Compact);
    return CannedService::answer(
        "HTTP/1.1 200 OK", "Content-Type: application/json\r\n" + CannedService::withLength(bytes),
        bytes);
}

// Every file of a folder with a digest of its content.
QMap<QString, QByteArray> snapshot(const QString &folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(path,
                     file.open(QIODevice::ReadOnly)
                         ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                         : QByteArray("unreadable"));
    }
    return files;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class HostileIdTest : public HomeFixture, public testing::WithParamInterface<HostileCase> {
protected:
    static void SetUpTestSuite() {
        HomeFixture::SetUpTestSuite();
        // Read when the API is made, with the fixture.
        Configuration::instance().setValue(ConfigKey::CaFile, DevServer::caFile());
        writeFile(outside().filePath(u"victim"_s), "victim");
    }
    static void TearDownTestSuite() {
        Configuration::instance().setValue(ConfigKey::CaFile, QString());
    }

    void SetUp() override {
        HomeFixture::SetUp();
        ASSERT_TRUE(service.listening());
        db.addSetting(QLatin1String(SettingKey::ClientKey), u"device-17"_s);
        // The fixture's request channel was made before the service had a port.
        serviceConfig.ServerURL = u"https://127.0.0.1:%1/api"_s.arg(service.port());
        serviceApi =
            std::make_unique<API>(db, bazaar, settings, serviceConfig, analytics, RunningVersion);
    }

    CannedService service;
    ServiceConfiguration serviceConfig;
    std::unique_ptr<API> serviceApi;
};

TEST_P(HostileIdTest, IsNeverStoredAndNeverBecomesAPathWhileTheRestOfTheAnswerIs) {
    const QString hostile = GetParam().id();

    // Login: the good items of the chart are stored, the hostile item and chart are not, and
    // the chart lists only the good ids.
    const QJsonArray charts = {
        QJsonObject{{u"chartid"_s, u"c"_s},
                    {u"name"_s, u"C"_s},
                    {u"items"_s, QJsonArray{item(u"g1"_s), item(hostile), item(u"g2"_s)}},
                    {u"itemsStr"_s, QString(u"g1;"_s + hostile + u";g2"_s)}},
        QJsonObject{{u"chartid"_s, hostile},
                    {u"name"_s, u"H"_s},
                    {u"items"_s, QJsonArray{}},
                    {u"itemsStr"_s, u"g1"_s}}};
    service.answerWith(jsonAnswer(QJsonDocument(QJsonObject{{u"charts"_s, charts}})));
    EventRecorder logins(*serviceApi, {LoginSuccess, LoginFailure});
    serviceApi->login();
    ASSERT_TRUE(logins.waitFor(LoginSuccess)) << logins.names().toStdString();
    EXPECT_TRUE(db.getItem(u"g1"_s).found());
    EXPECT_TRUE(db.getItem(u"g2"_s).found());
    EXPECT_FALSE(db.getItem(hostile).found());
    EXPECT_FALSE(db.getChart(hostile).found());
    ASSERT_TRUE(db.getChart(u"c"_s).found());
    EXPECT_EQ(db.getChart(u"c"_s)->items, QStringList({u"g1"_s, u"g2"_s}));
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::HomePage)), u"c"_s);

    // A chart's items: the good one is stored, the hostile one is not.
    service.answerWith(jsonAnswer(QJsonDocument(QJsonArray{item(u"g3"_s), item(hostile)})));
    EventRecorder charted(*serviceApi, {ChartSuccess, NoInternet});
    serviceApi->getChart(u"c"_s);
    ASSERT_TRUE(charted.waitFor(ChartSuccess)) << charted.names().toStdString();
    EXPECT_TRUE(db.getItem(u"g3"_s).found());
    EXPECT_FALSE(db.getItem(hostile).found());

    // The same id kept from before ids were checked, with files where its paths would lead:
    // neither the flow, the queue nor the installer touches anything.
    if (!db.addItem(hostile, u"n"_s, 0, u"story"_s, u"free"_s, 0, 0, u"install"_s, 0))
        GTEST_SKIP() << "the database holds no such id";
    // (No file name holds a NUL.)
    for (const QString &folder : {u"cache/"_s, u"items/"_s}) {
        const QString target = FileStorage::storagePath(folder + hostile);
        if (!hostile.contains(QChar(0)) && !QFileInfo(target).isDir())
            writeFile(target, "victim");
    }
    const auto before = snapshot(FileStorage::storagePath(QString()));
    const auto outsideBefore = snapshot(outside().path());

    HomePanelScreen &home = start();
    home.itemFlow()->choose(hostile);
    EXPECT_EQ(home.itemPanel(), nullptr);
    home.itemFlow()->play(hostile);
    EXPECT_EQ(home.itemFlow()->state(), ItemFlow::State::Idle);
    EXPECT_EQ(home.getPlayer(), nullptr);
    const Event installed = &PackageManager::complete;
    const Event refused = &PackageManager::ioError;
    const Event unqueued = &DownloadManager::ioError;
    EventRecorder installs(installer, {installed, refused});
    installer.installPackage(hostile);
    EXPECT_EQ(installs.types(), QList{refused});
    EventRecorder queued(downloads, {unqueued});
    downloads.download(hostile, u"cache/"_s, QString());
    EXPECT_FALSE(downloads.isDownloading());
    EXPECT_EQ(queued.types(), QList{unqueued});
    QCoreApplication::processEvents();

    EXPECT_EQ(snapshot(FileStorage::storagePath(QString())), before);
    EXPECT_EQ(snapshot(outside().path()), outsideBefore);
    EXPECT_EQ(db.getItem(hostile)->status, u"install"_s);
    // Nor does a tile show it (its picture would be named after it).
    EXPECT_FALSE(ItemTile::build(db, hostile, ServerNow, config, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Ids, HostileIdTest,
    testing::Values(HostileCase{"DotDot", [] { return u".."_s; }},
                    HostileCase{"ParentStep", [] { return u"../x"_s; }},
                    HostileCase{"Slash", [] { return u"a/b"_s; }},
                    HostileCase{"Backslash", [] { return u"a\\b"_s; }},
                    HostileCase{"AbsolutePath", [] { return outside().filePath(u"victim"_s); }},
                    HostileCase{"Empty", [] { return QString(); }},
                    HostileCase{"Blank", [] { return u" "_s; }},
                    HostileCase{"Nul", []() -> QString { return u"a"_s + QChar(0) + u"b"_s; }},
                    HostileCase{"TooLong", [] { return QString(300, u'a'); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
