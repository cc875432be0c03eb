// The installer on real zip archives built here with libzip: the layouts a package may have,
// and the hostile or damaged archives that must leave nothing installed and nothing outside
// the item folder.

#include "core/PackageManager.h"
#include "download_events.h"
#include "download_service.h"
#include "package_archive.h"
#include "package_store.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = ArchiveEntry::Kind;

namespace {

const QString ItemId = u"7"_s;
const QList<Event> Outcomes{Event(&PackageManager::complete), Event(&PackageManager::ioError)};

QList<ArchiveEntry> fiveFiles() {
    QList<ArchiveEntry> entries;
    for (int i = 1; i <= 5; ++i)
        entries.append({QByteArray::number(i), patternBytes(1000 * i, i)});
    return entries;
}

class InstallerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_store.addItem(ItemId)); }

    QString archive() const { return m_store.path(u"cache/"_s + ItemId); }
    QString item(const QString &name = {}) const {
        return m_store.path(u"items/"_s + ItemId + (name.isEmpty() ? QString() : u'/' + name));
    }

    bool writePackage(const QList<ArchiveEntry> &entries) {
        QDir().mkpath(m_store.path(u"cache"_s));
        return writeArchive(archive(), entries);
    }

    PackageManager &installer(PackageUnpacker::Limits limits = {}) {
        if (!m_installer)
            m_installer = std::make_unique<PackageManager>(m_store.database(), limits);
        return *m_installer;
    }

    // Installs and waits for the outcome.
    const RecordedEvent *install(PackageManager &installer) {
        m_recorder.reset();
        m_recorder = std::make_unique<EventRecorder>(
            installer, QList{Event(&PackageManager::complete), Event(&PackageManager::ioError),
                             Event(&PackageManager::progress)});
        installer.installPackage(ItemId);
        m_statusDuringInstall = m_store.status(ItemId);
        if (!m_recorder->waitForAny(Outcomes))
            return nullptr;
        return &m_recorder->events().back();
    }

    PackageStore m_store;
    // Declared after the installer so that its listeners go first.
    std::unique_ptr<PackageManager> m_installer;
    std::unique_ptr<EventRecorder> m_recorder;
    QString m_statusDuringInstall;
};

TEST_F(InstallerTest, TopLevelFilesBecomeTheItemFolder) {
    const auto entries = fiveFiles();
    ASSERT_TRUE(writePackage(entries));
    const RecordedEvent *outcome = install(installer());
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->type, Event(&PackageManager::complete));
    EXPECT_EQ(outcome->text(0), ItemId);
    EXPECT_EQ(m_recorder->count(Event(&PackageManager::complete)), 1);
    EXPECT_EQ(m_recorder->count(Event(&PackageManager::progress)), 5);
    EXPECT_EQ(m_statusDuringInstall, u"install"_s);
    EXPECT_EQ(m_store.status(ItemId), u"ready"_s);
    EXPECT_FALSE(installer().extracting());
    for (const ArchiveEntry &entry : entries)
        EXPECT_EQ(sha256(readAll(item(QString::fromLatin1(entry.name)))), sha256(entry.data));
    EXPECT_EQ(m_store.files(), (QStringList{u"storage/items/7/.installed"_s, u"storage/items/7/1"_s,
                                            u"storage/items/7/2"_s, u"storage/items/7/3"_s,
                                            u"storage/items/7/4"_s, u"storage/items/7/5"_s}));
}

TEST_F(InstallerTest, DirectoryEntriesBecomeFolders) {
    ASSERT_TRUE(writePackage({{"a/", {}, Kind::Directory}, {"a/b", "inside"}, {"c/d/e", "deep"}}));
    const RecordedEvent *outcome = install(installer());
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->type, Event(&PackageManager::complete));
    EXPECT_TRUE(QFileInfo(item(u"a"_s)).isDir());
    EXPECT_EQ(readAll(item(u"a/b"_s)), "inside");
    EXPECT_EQ(readAll(item(u"c/d/e"_s)), "deep");
}

TEST_F(InstallerTest, ReinstallReplacesSameNamesAndKeepsOthers) {
    ASSERT_TRUE(writeBytes(item(u"1"_s), "old"));
    ASSERT_TRUE(writeBytes(item(u"sub/kept"_s), "kept"));
    ASSERT_TRUE(writePackage({{"1", "new"}, {"2", "two"}}));
    const RecordedEvent *outcome = install(installer());
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->type, Event(&PackageManager::complete));
    EXPECT_EQ(readAll(item(u"1"_s)), "new");
    EXPECT_EQ(readAll(item(u"2"_s)), "two");
    EXPECT_EQ(readAll(item(u"sub/kept"_s)), "kept");
}

TEST_F(InstallerTest, RequestsDuringAnInstallationRunAfterIt) {
    ASSERT_TRUE(m_store.addItem(u"8"_s));
    ASSERT_TRUE(writePackage(fiveFiles()));
    ASSERT_TRUE(writeArchive(m_store.path(u"cache/8"_s), {{"1", "eight"}}));
    EventRecorder recorder(installer(), Outcomes);
    installer().installPackage(ItemId);
    installer().installPackage(u"8"_s);
    EXPECT_TRUE(installer().extracting());
    EXPECT_EQ(m_store.status(u"8"_s), u"install"_s);
    ASSERT_TRUE(recorder.waitForAny(Outcomes, 2));
    ASSERT_EQ(recorder.events().size(), 2u);
    EXPECT_EQ(recorder.events()[0].text(0), ItemId);
    EXPECT_EQ(recorder.events()[1].text(0), u"8"_s);
    EXPECT_EQ(recorder.count(Event(&PackageManager::complete)), 2);
    EXPECT_EQ(readAll(m_store.path(u"items/8/1"_s)), "eight");
}

// What a refused archive is: the entries, or raw bytes instead of an archive.
struct RefusedCase {
    const char *name;
    // A part of the failure's message, so that each archive is refused for its own fault.
    QString reason;
    QList<ArchiveEntry> entries;
    // Applied to the archive's bytes after it was written.
    std::function<QByteArray(QByteArray)> damage = nullptr;
    PackageUnpacker::Limits limits = {};
};

void PrintTo(const RefusedCase &c, std::ostream *os) {
    *os << c.name;
}

class RefusedArchiveTest : public InstallerTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedArchiveTest, LeavesNothingInstalledAndNothingOutside) {
    const RefusedCase &c = GetParam();
    ASSERT_TRUE(writeBytes(item(u"1"_s), "previous"));
    ASSERT_TRUE(writePackage(c.entries));
    if (c.damage) {
        ASSERT_TRUE(writeBytes(archive(), c.damage(readAll(archive()))));
    }
    const QByteArray archived = readAll(archive());
    const QStringList before = m_store.files();

    const RecordedEvent *outcome = install(installer(c.limits));
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->type, Event(&PackageManager::ioError));
    EXPECT_EQ(outcome->text(1), ItemId);
    EXPECT_TRUE(outcome->text(0).contains(c.reason)) << outcome->text(0).toStdString();
    EXPECT_EQ(m_recorder->count(Event(&PackageManager::complete)), 0);
    EXPECT_EQ(m_store.status(ItemId), u"install"_s);
    EXPECT_FALSE(installer().extracting());
    // The previous item folder and nothing else: the refused package would fail the same way
    // again, so it is gone and the next attempt downloads it anew.
    QStringList expected = before;
    ASSERT_TRUE(expected.removeOne(u"storage/cache/"_s + ItemId));
    EXPECT_EQ(m_store.files(), expected);
    EXPECT_EQ(readAll(item(u"1"_s)), "previous");
    EXPECT_FALSE(QFileInfo::exists(archive()));
}

// A failure of the device rather than of the package: the item folder's parent cannot be made.
TEST_F(InstallerTest, APackageThatFailedForAPassingReasonStaysForTheNextAttempt) {
    const auto entries = fiveFiles();
    ASSERT_TRUE(writePackage(entries));
    const QByteArray archived = readAll(archive());
    ASSERT_TRUE(writeBytes(m_store.path(u"items"_s), "a file where the folder belongs"));
    const RecordedEvent *outcome = install(installer());
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->type, Event(&PackageManager::ioError));
    EXPECT_EQ(m_store.status(ItemId), u"install"_s);
    EXPECT_EQ(readAll(archive()), archived);

    // Once the cause has passed, the kept package installs without another download.
    ASSERT_TRUE(QFile::remove(m_store.path(u"items"_s)));
    const RecordedEvent *retry = install(installer());
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->type, Event(&PackageManager::complete));
    EXPECT_EQ(m_store.status(ItemId), u"ready"_s);
    EXPECT_EQ(readAll(item(u"5"_s)), entries.last().data);
}

QByteArray flipStoredByte(QByteArray bytes) {
    const qsizetype at = bytes.indexOf("stored-content");
    if (at >= 0)
        bytes[at + 3] = 'X';
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, RefusedArchiveTest,
    testing::Values(
        RefusedCase{"ParentStep", u"leads outside"_s, {{"1", "one"}, {"../escape", "out"}}},
        RefusedCase{"ParentStepInside", u"leads outside"_s, {{"a/../../escape", "out"}}},
        RefusedCase{"Absolute", u"leads outside"_s, {{"/tmp/pelorin-escape", "out"}}},
        RefusedCase{"DriveLetter", u"leads outside"_s, {{"C:/escape", "out"}}},
        RefusedCase{"Backslashes", u"leads outside"_s, {{"..\\..\\escape", "out"}}},
        // libzip will not write such a name, so the archive's bytes are changed afterwards.
        RefusedCase{"ControlCharacter",
                    u"leads outside"_s,
                    {{"1", "one"}, {"aQctl", "out"}},
                    [](QByteArray bytes) {
                        return bytes.replace("aQctl", "a\x01"
                                                      "ctl");
                    }},
        RefusedCase{"SymbolicLink",
                    u"neither a file"_s,
                    {{"link", "../../..", Kind::Symlink}, {"link/escape", "out"}}},
        RefusedCase{"CaseCollision", u"appears twice"_s, {{"A", "one"}, {"a", "two"}}},
        // An archive without entries is its end record alone; libzip writes none for it.
        RefusedCase{"NoFiles",
                    u"holds no files"_s,
                    {},
                    [](QByteArray) { return QByteArray("PK\x05\x06").append(18, '\0'); }},
        RefusedCase{"FoldersOnly", u"holds no files"_s, {{"a/", {}, Kind::Directory}}},
        RefusedCase{"TooLarge",
                    u"more than 1048576 bytes"_s,
                    {{"1", patternBytes(4 * 1024 * 1024, 9)}},
                    nullptr,
                    PackageUnpacker::Limits{1024 * 1024, 100}},
        // 16 KiB of archive that expand to 16 MiB, far beyond what media compress to.
        RefusedCase{"DecompressionBomb",
                    u"expands"_s,
                    {{"1", "one"}, {"2", QByteArray(16 * 1024 * 1024, '\0')}}},
        // The reader would hand the name out as "ev il"; the archive holds "ev", NUL, "il".
        RefusedCase{
            "NulInName",
            u"leads outside"_s,
            {{"1", "one"}, {"evQil", "evil"}},
            [](QByteArray bytes) { return bytes.replace("evQil", QByteArray("ev\0il", 5)); }},
        RefusedCase{"ManySmallBombs", u"in all"_s, manySmallBombs()},
        RefusedCase{"TooManyEntries", u"too many entries"_s, fiveFiles(), nullptr,
                    PackageUnpacker::Limits{1 << 20, 4}},
        RefusedCase{"NotAZip",
                    u"Not a zip"_s,
                    {{"1", "one"}},
                    [](QByteArray) { return patternBytes(5000, 3); }},
        RefusedCase{"Truncated", u"cannot open the package"_s, fiveFiles(),
                    [](QByteArray bytes) { return bytes.left(bytes.size() / 2); }},
        RefusedCase{"BadChecksum",
                    u"CRC error"_s,
                    {{"1", "one"}, {"2", "stored-content of entry two", Kind::File, true}},
                    flipStoredByte},
        RefusedCase{
            "Empty", u"Not a zip"_s, {{"1", "one"}}, [](QByteArray) { return QByteArray(); }}),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

TEST_F(InstallerTest, CompressibleEntriesBelowTheRatioLimitInstall) {
    // A small, very compressible file, and a large one at an ordinary ratio.
    const QByteArray text = patternBytes(1024 * 1024, 5).toHex();
    ASSERT_TRUE(writePackage(
        {{"1", QByteArray(512 * 1024, '\0')}, {"2", text}, {"3", patternBytes(3 << 20, 6)}}));
    const RecordedEvent *outcome = install(installer());
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->type, Event(&PackageManager::complete)) << outcome->text(0).toStdString();
    EXPECT_EQ(readAll(item(u"2"_s)), text);
}

// What a large honest package holds: narration and pictures that barely compress, and a long
// skeleton text that does.
TEST_F(InstallerTest, ALargeHonestPackageInstalls) {
    const QByteArray skeleton = patternBytes(3 << 20, 8).toHex();
    const QList<ArchiveEntry> entries{{"1", patternBytes(40 << 20, 1)},
                                      {"2", patternBytes(6 << 20, 2)},
                                      {"3", skeleton},
                                      {"4", QByteArray(256 * 1024, ' ')},
                                      {"5", patternBytes(30 << 20, 5)}};
    ASSERT_TRUE(writePackage(entries));
    const RecordedEvent *outcome = install(installer());
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->type, Event(&PackageManager::complete)) << outcome->text(0).toStdString();
    EXPECT_EQ(m_store.status(ItemId), u"ready"_s);
    for (const ArchiveEntry &entry : entries)
        EXPECT_EQ(QFileInfo(item(QString::fromUtf8(entry.name))).size(), entry.data.size());
    EXPECT_EQ(readAll(item(u"3"_s)), skeleton);
}

TEST_F(InstallerTest, MissingArchiveIsAFailure) {
    const RecordedEvent *outcome = install(installer());
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->type, Event(&PackageManager::ioError));
    EXPECT_EQ(m_store.status(ItemId), u"install"_s);
}

TEST_F(InstallerTest, RetryAfterARefusedArchiveInstalls) {
    ASSERT_TRUE(writePackage({{"../escape", "out"}}));
    const RecordedEvent *first = install(installer());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, Event(&PackageManager::ioError));
    ASSERT_TRUE(writePackage(fiveFiles()));
    const RecordedEvent *second = install(installer());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->type, Event(&PackageManager::complete));
    EXPECT_EQ(m_store.status(ItemId), u"ready"_s);
    EXPECT_FALSE(QFileInfo::exists(archive()));
}

} // namespace
