#include "core/Database.h"
#include "core/ItemTraits.h"
#include "core/ServiceConfiguration.h"
#include "elements/home/SlideListModel.h"
#include "elements/home/TileListModel.h"
#include "support/TestStorage.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

constexpr qint64 ServerNow = 1'500'000'000;
const QString Cdn = QStringLiteral("https://cdn.test");

QString s(const char *text) {
    return QString::fromUtf8(text);
}

// Tiles over a real database: item "pictured" has its thumbnail on the device, the others are
// fetched from the content host. "twice" stands at rows 5 and 6.
class TileModelTest : public testing::Test {
protected:
    static void SetUpTestSuite() { storage = new TestStorage; }
    static void TearDownTestSuite() {
        delete storage;
        storage = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(storage->file(s("img"))));
        QFile picture(storage->file(s("img/pictured_1x.jpg")));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        add(s("pictured"), s("song"), s("ready"), ServerNow - 10);
        add(s("new"), s("story"), s("download"), ServerNow - ItemTraits::NewPeriod + 1);
        add(s("old"), s("game"), s("install"), ServerNow - ItemTraits::NewPeriod);
        add(s("odd"), s("unknown"), s("download"), 0);
        add(s("twice"), s("lullaby"), s("download"), 0);
        for (const char *id : {"pictured", "new", "old", "odd", "absent", "twice", "twice"})
            model.append(s(id));
    }

    void add(const QString &itemid, const QString &type, const QString &status, qint64 created) {
        ASSERT_TRUE(
            db.addItem(itemid, s("نام ") + itemid, 0, type, s("free"), 0, 0, status, created));
    }

    static inline TestStorage *storage = nullptr;
    QTemporaryDir dir;
    Database db{dir.filePath(s("db")), s("TestPassphr4se"), 110};
    const ServiceConfiguration config{.CDNIP = Cdn};
    int builds = 0;
    TileListModel model{[this](const QString &itemid) {
        ++builds;
        return ItemTile::build(db, itemid, ServerNow, config, 1);
    }};
};

struct TileCase {
    const char *name;
    int row;
    const char *itemid;
    bool stored;
    const char *label;
    const char *typeLabel;
    const char *typeIcon;
    // On the device (a file URL below the storage folder) or at the content host.
    bool localThumbnail;
    const char *flag;
    bool flagAtTop;
};

class TileRolesTest : public TileModelTest, public testing::WithParamInterface<TileCase> {};

TEST_P(TileRolesTest, EachFieldHasItsRole) {
    const TileCase &c = GetParam();
    const QModelIndex index = model.index(c.row);
    EXPECT_EQ(index.data(TileListModel::ItemIdRole).toString(), s(c.itemid));
    EXPECT_EQ(index.data(TileListModel::StoredRole).toBool(), c.stored);
    EXPECT_EQ(index.data(TileListModel::NameRole).toString(), s(c.label));
    EXPECT_EQ(index.data(TileListModel::TypeLabelRole).toString(), s(c.typeLabel));
    EXPECT_EQ(index.data(TileListModel::TypeIconRole).toString(), s(c.typeIcon));
    EXPECT_EQ(index.data(TileListModel::FlagRole).toString(), s(c.flag));
    EXPECT_EQ(index.data(TileListModel::FlagAtTopRole).toBool(), c.flagAtTop);
    const QString path = s("img/") + s(c.itemid) + s("_1x.jpg");
    const QString thumbnail = !c.stored ? QString()
                              : c.localThumbnail
                                  ? QUrl::fromLocalFile(storage->file(path)).toString()
                                  : Cdn + u'/' + path;
    EXPECT_EQ(index.data(TileListModel::ThumbnailRole).toString(), thumbnail);
    // Typed even when the tile shows nothing: the delegates' properties are typed.
    for (int role = TileListModel::StoredRole; role <= TileListModel::FlagAtTopRole; ++role)
        EXPECT_TRUE(index.data(role).isValid()) << model.roleNames().value(role).constData();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TileRolesTest,
    testing::Values(TileCase{"ReadyBeatsNewAtTheBottom", 0, "pictured", true, "نام pictured",
                             "ترانه", "songicon", true, "readyflag", false},
                    TileCase{"NewAtTheTopWithoutThumbnail", 1, "new", true, "نام new", "قصه",
                             "storyicon", false, "newflag", true},
                    TileCase{"TwoDaysOldHasNoFlag", 2, "old", true, "نام old", "بازی", "gameicon",
                             false, "", false},
                    TileCase{"UnknownTypeHasNoLabelOrIcon", 3, "odd", true, "نام odd", "", "",
                             false, "", false},
                    TileCase{"NotStoredShowsNothing", 4, "absent", false, "", "", "", false, "",
                             false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TileModelTest, BuildsATileOnceWhenFirstAskedAndAgainAfterItIsForgotten) {
    EXPECT_EQ(builds, 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < model.count(); ++row) {
            for (int role = TileListModel::StoredRole; role <= TileListModel::FlagAtTopRole; ++role)
                (void)model.index(row).data(role);
        }
    }
    // "absent" is asked for again each time: it may be stored by then.
    EXPECT_EQ(model.builtTileCount(), 5);
    EXPECT_EQ(builds, 5 + 2 * 7);
    model.clear();
    EXPECT_EQ(model.builtTileCount(), 5);
    model.forgetTiles();
    EXPECT_EQ(model.builtTileCount(), 0);
}

struct StatusCase {
    const char *name;
    const char *itemid;
    const char *status;
    // Build the tile before the change; one not built yet has nothing to announce.
    bool built;
    QList<int> roles;
    QList<int> rows;
    // What the views read afterwards, announced or not.
    const char *flag;
};

class TileStatusTest : public TileModelTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(TileStatusTest, AStatusChangeAnnouncesTheRolesThatChangedOnEachRowOfTheItem) {
    const StatusCase &c = GetParam();
    const QString itemid = s(c.itemid);
    const QList<int> rows = [&] {
        QList<int> found;
        for (int row = 0; row < model.count(); ++row) {
            if (model.itemids().at(row) == itemid)
                found << row;
        }
        return found;
    }();
    if (c.built) {
        for (int row : rows)
            (void)model.index(row).data(TileListModel::FlagRole);
    }
    QSignalSpy changed(&model, &TileListModel::dataChanged);
    ASSERT_TRUE(db.updateItemStatus(itemid, s(c.status)));
    model.refresh(itemid);

    QList<int> announced;
    for (const QList<QVariant> &signal : std::as_const(changed)) {
        const QModelIndex from = signal.at(0).toModelIndex();
        EXPECT_EQ(from, signal.at(1).toModelIndex());
        EXPECT_EQ(signal.at(2).value<QList<int>>(), c.roles);
        announced << from.row();
    }
    EXPECT_EQ(announced, c.rows);
    for (int row : rows)
        EXPECT_EQ(model.index(row).data(TileListModel::FlagRole).toString(), s(c.flag));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TileStatusTest,
    testing::Values(
        StatusCase{
            "OldItemReady", "old", "ready", true, {TileListModel::FlagRole}, {2}, "readyflag"},
        StatusCase{"NewItemReadyMovesItsFlag",
                   "new",
                   "ready",
                   true,
                   {TileListModel::FlagRole, TileListModel::FlagAtTopRole},
                   {1},
                   "readyflag"},
        StatusCase{"EveryRowOfTheItem",
                   "twice",
                   "ready",
                   true,
                   {TileListModel::FlagRole},
                   {5, 6},
                   "readyflag"},
        StatusCase{"NothingShownChanged", "new", "install", true, {}, {}, "newflag"},
        StatusCase{"TileNotBuiltYet", "old", "ready", false, {}, {}, "readyflag"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SlideModel, EachSlideHasItsItemIdAndPicture) {
    int asked = 0;
    SlideListModel slides([&](const QString &itemid) -> QString {
        ++asked;
        return s("slides/") + itemid;
    });
    slides.append(s("b"));
    slides.append(s("a"));
    EXPECT_EQ(slides.roleNames().value(SlideListModel::PictureRole), "picture");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(slides.index(0).data(SlideListModel::ItemIdRole).toString(), s("b"));
        EXPECT_EQ(slides.index(0).data(SlideListModel::PictureRole).toString(), s("slides/b"));
        EXPECT_EQ(slides.index(1).data(SlideListModel::PictureRole).toString(), s("slides/a"));
    }
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(slides.index(2).data(SlideListModel::PictureRole).isValid());
}

} // namespace
