#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/ServiceConfiguration.h"
#include "core/SettingKeys.h"
#include "platform/StoreBackend.h"
#include "support/ApiEvents.h"
#include "support/RecordingAnalytics.h"
#include "unit/api_EventRecorder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kRunning = 1004002;
const QString kPassphrase = QStringLiteral("TestPassphr4se");

using Expected = QList<std::pair<QString, std::optional<QString>>>;

const QList<Event> kOutcomes = {LoginSuccess, LoginFailure, ForceUpdate, NoInternet};

// Every answer is handled against the same stored state: an installed item "x" with details,
// a home page "old" and a chart "old".
class StoredCatalogueTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.addItem(QStringLiteral("x"), QStringLiteral("old name"), 0,
                               QStringLiteral("story"), QStringLiteral("free"), 1, 4.5,
                               QStringLiteral("download"), 1400000000));
        ASSERT_TRUE(db.updateItemStatus(QStringLiteral("x"), QStringLiteral("ready")));
        ASSERT_TRUE(db.addItemInfo(QStringLiteral("x"), QStringLiteral("kept"),
                                   QStringLiteral("dev"), 1400000000, 1400000500, 900,
                                   QStringLiteral("tag"), QStringLiteral("a|b"), 1));
        ASSERT_TRUE(db.addSetting(QLatin1String(SettingKey::HomePage), QStringLiteral("old")));
        ASSERT_TRUE(db.addChart(QStringLiteral("old"), QStringLiteral("Old"), QStringLiteral("x")));
    }

    // A stored field as text, "NULL" for a NULL detail text; none when the row is not stored.
    std::optional<QString> column(const char *table, const QString &id, const char *name) {
        const QLatin1String kind(table);
        QHash<QString, QString> fields;
        if (kind == QLatin1String("item")) {
            const auto item = db.getItem(id);
            if (!item)
                return std::nullopt;
            const auto number = [](qint64 value) { return QString::number(value); };
            const auto text = [](const QString &value) {
                return value.isNull() ? QStringLiteral("NULL") : value;
            };
            fields = {{QStringLiteral("itemid"), item->itemid},
                      {QStringLiteral("name"), item->name},
                      {QStringLiteral("description"), text(item->description)},
                      {QStringLiteral("developer"), text(item->developer)},
                      {QStringLiteral("creationtime"), number(item->creationtime)},
                      {QStringLiteral("modificationtime"), number(item->modificationtime)},
                      {QStringLiteral("filesize"), number(item->filesize)},
                      {QStringLiteral("tag"), text(item->tag)},
                      {QStringLiteral("status"), item->status},
                      {QStringLiteral("copyright"), text(item->copyright)},
                      {QStringLiteral("offerrate"), number(item->offerrate)}};
        } else if (kind == QLatin1String("chart")) {
            const auto chart = db.getChart(id);
            if (!chart)
                return std::nullopt;
            fields = {{QStringLiteral("name"), chart->name},
                      {QStringLiteral("items"), chart->items.join(u';')}};
        } else {
            const auto value = db.getSetting(id);
            if (!value)
                return std::nullopt;
            fields = {{QStringLiteral("value"), *value}};
        }
        EXPECT_TRUE(fields.contains(QLatin1String(name))) << name;
        return fields.value(QLatin1String(name));
    }

    QTemporaryDir dir;
    Database db{dir.filePath(QStringLiteral("db")), kPassphrase, kRunning};
    AppSettings settings{db};
    const ServiceConfiguration config;
    Bazaar bazaar{db, StoreBackend::instance(), QStringLiteral("android"), config};
    RecordingAnalytics analytics;
    API api{db, bazaar, settings, config, analytics, kRunning};
};

struct LoginCase {
    const char *name;
    friend std::ostream &operator<<(std::ostream &out, const LoginCase &c) { return out << c.name; }
    QByteArray body;
    QList<Event> events;
    Expected settings;
    Expected itemStatus;
    Expected chartItems;
    qint64 now = 0;
};

class LoginAnswerTest : public StoredCatalogueTest,
                        public testing::WithParamInterface<LoginCase> {};

TEST_P(LoginAnswerTest, StoresInOneTransactionAndEndsWithOneOutcome) {
    const LoginCase &c = GetParam();
    EventRecorder events(api, kOutcomes);
    api.handleLoginAnswer(API::parseBody(c.body), QVariant());
    EXPECT_EQ(events.types(), c.events);
    EXPECT_FALSE(db.inTransaction());
    for (const auto &[key, value] : c.settings)
        EXPECT_EQ(column("setting", key, "value"), value) << "setting " << key.toStdString();
    for (const auto &[id, status] : c.itemStatus)
        EXPECT_EQ(column("item", id, "status"), status) << "item " << id.toStdString();
    for (const auto &[id, items] : c.chartItems)
        EXPECT_EQ(column("chart", id, "items"), items) << "chart " << id.toStdString();
    EXPECT_EQ(settings.now(), c.now);
}

#define ITEM(id, name)                                                                             \
    "{\"itemid\":" id ",\"name\":\"" name                                                          \
    "\",\"price\":0,\"type\":\"story\",\"selltype\":\"free\",\"installcount\":3,\"avgrate\":4.5,"  \
    "\"creationtime\":1499900000}"
#define CHARTS                                                                                     \
    "\"charts\":[{\"chartid\":\"slider\",\"name\":"                                                \
    "\"\xd8\xa7\xd8\xb3\xd9\x84\xd8\xa7\xdb\x8c\xd8\xaf\xd8\xb1\",\"items\":[" ITEM(               \
        "\"x\"",                                                                                   \
        "new name") "," ITEM("\"y\"",                                                              \
                             "Y") "],\"itemsStr\":\"x;y;z\"},{\"chartid\":\"c2\",\"name\":\"B\","  \
                                  "\"items\":[" ITEM("\"y\"", "Y") "],\"itemsStr\":\"y\"}]"
#define TIME "\"lastlogintime\":\"1500000000;1499990000\""

const Event kSuccess = LoginSuccess;
const Event kFailure = LoginFailure;
const Event kForce = ForceUpdate;
const std::optional<QString> kAbsent;
QString s(const char *text) {
    return QString::fromUtf8(text);
}

const Expected kCatalogueStored = {
    {s("x"), s("ready")}, {s("y"), s("download")}, {s("z"), kAbsent}};
const Expected kCatalogueUntouched = {{s("x"), s("ready")}, {s("y"), kAbsent}};
const Expected kChartsStored = {{s("slider"), s("x;y;z")}, {s("c2"), s("y")}, {s("old"), s("x")}};
const Expected kChartsUntouched = {{s("slider"), kAbsent}, {s("old"), s("x")}};
const Expected kNothingNew = {
    {s("homepage"), s("old")}, {s("lastlogintime"), kAbsent}, {s("version"), kAbsent}};

INSTANTIATE_TEST_SUITE_P(
    Answers, LoginAnswerTest,
    testing::Values(
        LoginCase{"forced_update_stores_release_only",
                  "{\"update\":{\"version\":\"1005000\",\"forceupdate\":\"true\"}," CHARTS "," TIME
                  "}",
                  {kForce},
                  {{s("version"), s("1005000")},
                   {s("forceupdate"), s("true")},
                   {s("homepage"), s("old")},
                   {s("lastlogintime"), kAbsent}},
                  kCatalogueUntouched,
                  kChartsUntouched},
        LoginCase{"optional_update_stores_catalogue",
                  "{\"update\":{\"version\":\"1005000\",\"forceupdate\":\"false\",\"url\":\"https:/"
                  "/x\"}," CHARTS "," TIME "}",
                  {kSuccess},
                  {{s("version"), s("1005000")},
                   {s("forceupdate"), s("false")},
                   {s("url"), s("https://x")},
                   {s("homepage"), s("slider;c2")},
                   {s("lastlogintime"), s("1500000000;1499990000")}},
                  kCatalogueStored,
                  kChartsStored,
                  1500000000},
        LoginCase{"forced_update_of_running_version_is_no_update",
                  "{\"update\":{\"version\":\"1004002\",\"forceupdate\":\"true\"}," CHARTS "}",
                  {kSuccess},
                  {{s("forceupdate"), s("true")}, {s("homepage"), s("slider;c2")}},
                  kCatalogueStored,
                  kChartsStored},
        LoginCase{"version_not_a_number_is_zero",
                  "{\"update\":{\"version\":\"abc\",\"forceupdate\":\"true\"}," CHARTS "}",
                  {kSuccess},
                  {{s("version"), s("abc")}, {s("homepage"), s("slider;c2")}},
                  kCatalogueStored,
                  kChartsStored},
        LoginCase{"numbers_where_texts_are_expected",
                  "{\"update\":{\"version\":1005000,\"forceupdate\":true},\"charts\":[{\"chartid\":"
                  "7,\"name\":\"N\",\"items\":[" ITEM(
                      "12", "Twelve") "],\"itemsStr\":12}],\"lastlogintime\":1500000000}",
                  {kForce},
                  {{s("version"), s("1005000")},
                   {s("forceupdate"), s("true")},
                   {s("homepage"), s("old")}},
                  {{s("12"), kAbsent}},
                  {{s("7"), kAbsent}}},
        LoginCase{"numeric_ids_stored_as_text",
                  "{\"charts\":[{\"chartid\":7,\"name\":\"N\",\"items\":[" ITEM(
                      "12", "Twelve") "],\"itemsStr\":12}],\"lastlogintime\":1500000000}",
                  {kSuccess},
                  {{s("homepage"), s("7")}, {s("lastlogintime"), s("1500000000")}},
                  {{s("12"), s("download")}},
                  {{s("7"), s("12")}},
                  1500000000},
        LoginCase{"empty_charts_empty_home_page",
                  "{\"charts\":[]}",
                  {kSuccess},
                  {{s("homepage"), s("")}},
                  kCatalogueUntouched,
                  kChartsUntouched},
        LoginCase{"no_charts_keeps_home_page",
                  "{" TIME "}",
                  {kSuccess},
                  {{s("homepage"), s("old")}, {s("lastlogintime"), s("1500000000;1499990000")}},
                  kCatalogueUntouched,
                  kChartsUntouched,
                  1500000000},
        LoginCase{"empty_object_changes_nothing",
                  "{}",
                  {kSuccess},
                  kNothingNew,
                  kCatalogueUntouched,
                  kChartsUntouched},
        LoginCase{
            "item_without_name_is_left_out",
            "{\"charts\":[{\"chartid\":\"c3\",\"name\":\"C\",\"items\":[{\"itemid\":\"n\",\"type\":"
            "\"story\",\"selltype\":\"free\"}," ITEM("\"y\"", "Y") "],\"itemsStr\":\"n;y\"}]}",
            {kSuccess},
            {{s("homepage"), s("c3")}},
            {{s("n"), kAbsent}, {s("y"), s("download")}},
            {{s("c3"), s("n;y")}}},
        LoginCase{"item_with_null_type_is_left_out",
                  "{\"charts\":[{\"chartid\":\"c3\",\"name\":\"C\",\"items\":[{\"itemid\":\"n\","
                  "\"name\":\"N\",\"type\":null,\"selltype\":\"free\"}],\"itemsStr\":\"n\"}]}",
                  {kSuccess},
                  {{s("homepage"), s("c3")}},
                  {{s("n"), kAbsent}},
                  {{s("c3"), s("n")}}},
        LoginCase{"chart_without_name_is_left_out_but_its_items_kept",
                  "{\"charts\":[{\"chartid\":\"c3\",\"items\":[" ITEM(
                      "\"y\"", "Y") "],\"itemsStr\":\"y\"},{\"chartid\":\"c4\",\"name\":\"D\","
                                    "\"itemsStr\":\"\"}]}",
                  {kSuccess},
                  {{s("homepage"), s("c4")}},
                  {{s("y"), s("download")}},
                  {{s("c3"), kAbsent}, {s("c4"), s("")}}},
        LoginCase{"members_of_the_wrong_shape_are_skipped",
                  "{\"update\":[1,2],\"charts\":{\"chartid\":\"c\"},\"lastlogintime\":{}}",
                  {kSuccess},
                  kNothingNew,
                  kCatalogueUntouched,
                  kChartsUntouched},
        LoginCase{"empty_body", "", {kFailure}, kNothingNew, kCatalogueUntouched, kChartsUntouched},
        LoginCase{"not_json",
                  "<html>502</html>",
                  {kFailure},
                  kNothingNew,
                  kCatalogueUntouched,
                  kChartsUntouched},
        LoginCase{"truncated_json",
                  "{\"charts\":[{\"chartid\":\"c",
                  {kFailure},
                  kNothingNew,
                  kCatalogueUntouched,
                  kChartsUntouched},
        LoginCase{"list_instead_of_object",
                  "[" ITEM("\"y\"", "Y") "]",
                  {kFailure},
                  kNothingNew,
                  kCatalogueUntouched,
                  kChartsUntouched}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoredCatalogueTest, InstalledItemKeepsStatusAndDetailsAndTakesNewCatalogueData) {
    api.handleLoginAnswer(API::parseBody("{" CHARTS "}"), QVariant());
    EXPECT_EQ(column("item", s("x"), "status"), s("ready"));
    EXPECT_EQ(column("item", s("x"), "description"), s("kept"));
    EXPECT_EQ(column("item", s("x"), "modificationtime"), s("1400000500"));
    EXPECT_EQ(column("item", s("x"), "name"), s("new name"));
    EXPECT_EQ(column("item", s("x"), "creationtime"), s("1499900000"));
    EXPECT_EQ(column("chart", s("slider"), "name"), s("اسلایدر"));
}

TEST_F(StoredCatalogueTest, ListenersReadTheNewCatalogueOnceItIsCommitted) {
    std::optional<QString> seen;
    bool inside = false;
    QObject::connect(&api, &API::loginSuccess, [&] {
        inside = db.inTransaction();
        seen = db.settingValue(QLatin1String(SettingKey::HomePage));
    });
    api.handleLoginAnswer(API::parseBody("{" CHARTS "}"), QVariant());
    EXPECT_FALSE(inside);
    EXPECT_EQ(seen, s("slider;c2"));
    EXPECT_FALSE(db.inTransaction());
}

TEST(LoginStorage, UnusableDatabaseEndsTheLoginAsAFailure) {
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("missing/folder/db")), kPassphrase, kRunning);
    ASSERT_FALSE(db.isOpen());
    AppSettings settings(db);
    const ServiceConfiguration config;
    Bazaar bazaar(db, StoreBackend::instance(), QStringLiteral("android"), config);
    RecordingAnalytics analytics;
    API api(db, bazaar, settings, config, analytics, kRunning);
    EventRecorder events(api, kOutcomes);
    api.handleLoginAnswer(API::parseBody("{" CHARTS "}"), QVariant());
    EXPECT_EQ(events.types(), QList{kFailure});
}

struct InfoCase {
    const char *name;
    friend std::ostream &operator<<(std::ostream &out, const InfoCase &c) { return out << c.name; }
    QString itemid;
    QByteArray body;
    Expected columns;
};

class ItemInfoAnswerTest : public StoredCatalogueTest,
                           public testing::WithParamInterface<InfoCase> {};

TEST_P(ItemInfoAnswerTest, StoresDetailsIfPresentAndAlwaysAnnounces) {
    const InfoCase &c = GetParam();
    ASSERT_TRUE(db.addItem(s("12"), s("Twelve"), 0, s("song"), s("free"), 0, 0, s("download"), 1));
    EventRecorder events(api, {ItemInfoSuccess});
    api.handleItemInfoAnswer(API::parseBody(c.body), QVariantMap{{s("itemid"), c.itemid}});
    ASSERT_EQ(events.types(), QList{ItemInfoSuccess});
    EXPECT_EQ(events.events().front().text(0), c.itemid);
    for (const auto &[name, value] : c.columns)
        EXPECT_EQ(column("item", s("12"), name.toLatin1().constData()), value)
            << name.toStdString();
    EXPECT_EQ(column("item", s("unknown"), "itemid"), kAbsent);
}

const char kFullInfo[] = "{\"creationtime\":1499000000,\"description\":"
                         "\"\xd9\x82\xd8\xb5\xd9\x87\",\"developer\":\"Dev\","
                         "\"modificationtime\":1499500000,\"filesize\":2048,\"tag\":\"t\","
                         "\"copyright\":\"a|b\",\"offerrate\":1}";

INSTANTIATE_TEST_SUITE_P(
    Answers, ItemInfoAnswerTest,
    testing::Values(InfoCase{"full",
                             s("12"),
                             kFullInfo,
                             {{s("description"), s("قصه")},
                              {s("developer"), s("Dev")},
                              {s("modificationtime"), s("1499500000")},
                              {s("filesize"), s("2048")},
                              {s("copyright"), s("a|b")},
                              {s("offerrate"), s("1")},
                              {s("status"), s("download")}}},
                    InfoCase{"empty_object",
                             s("12"),
                             "{}",
                             {{s("description"), s("NULL")}, {s("modificationtime"), s("0")}}},
                    InfoCase{"no_creationtime",
                             s("12"),
                             "{\"description\":\"d\"}",
                             {{s("description"), s("NULL")}}},
                    InfoCase{"empty_body", s("12"), "", {{s("modificationtime"), s("0")}}},
                    InfoCase{"not_json", s("12"), "oops", {{s("modificationtime"), s("0")}}},
                    InfoCase{"item_not_stored_is_not_created",
                             s("unknown"),
                             kFullInfo,
                             {{s("modificationtime"), s("0")}}}),
    [](const auto &info) { return std::string(info.param.name); });

struct ChartCase {
    const char *name;
    friend std::ostream &operator<<(std::ostream &out, const ChartCase &c) { return out << c.name; }
    QByteArray body;
    bool announced;
    Expected itemStatus;
};

class ChartAnswerTest : public StoredCatalogueTest,
                        public testing::WithParamInterface<ChartCase> {};

TEST_P(ChartAnswerTest, StoresItemsAndAnnouncesOnlyForAList) {
    const ChartCase &c = GetParam();
    EventRecorder events(api, {ChartSuccess});
    api.handleChartAnswer(API::parseBody(c.body), QVariant());
    EXPECT_EQ(events.count(ChartSuccess), c.announced ? 1 : 0);
    EXPECT_FALSE(db.inTransaction());
    for (const auto &[id, status] : c.itemStatus)
        EXPECT_EQ(column("item", id, "status"), status) << id.toStdString();
    EXPECT_EQ(column("chart", s("old"), "items"), s("x"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ChartAnswerTest,
    testing::Values(
        ChartCase{"items",
                  "[" ITEM("\"x\"", "X") "," ITEM("\"w\"", "W") "]",
                  true,
                  {{s("x"), s("ready")}, {s("w"), s("download")}}},
        ChartCase{"empty_list", "[]", true, {{s("x"), s("ready")}}},
        ChartCase{"item_without_selltype_left_out",
                  "[{\"itemid\":\"v\",\"name\":\"V\",\"type\":\"game\"}," ITEM("\"w\"", "W") "]",
                  true,
                  {{s("v"), kAbsent}, {s("w"), s("download")}}},
        ChartCase{"none", "", false, {{s("x"), s("ready")}}},
        ChartCase{"object_instead_of_list", "{\"items\":[]}", false, {{s("x"), s("ready")}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoredCatalogueTest, NewChartItemHasEmptyDetailsSoTheItemPanelFetchesThem) {
    api.handleChartAnswer(API::parseBody("[" ITEM("\"w\"", "W") "]"), QVariant());
    EXPECT_EQ(column("item", s("w"), "modificationtime"), s("0"));
    EXPECT_EQ(column("item", s("w"), "description"), s("NULL"));
}

} // namespace
