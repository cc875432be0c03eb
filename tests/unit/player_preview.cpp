/*
 * Drives a folder watcher, and a preview built on one, with real file writes while the quiet time
 * is stepped by hand on the manual clock. Each step first waits for the file system's notice and
 * only then advances the clock, because time advanced before the notice would not count towards
 * settling. The preview tests go one level up: a settled change has to yield a new player together
 * with the lines about the files, while an unwatched preview loads once and closes when its player
 * is left.
 */
#include "player_Fixture.h"

#include "core/FolderWatcher.h"
#include "elements/ItemPreview.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Waiting is only for the file system's notice of a write; the quiet time runs on the manual
// clock.
constexpr int NoticeTimeoutMs = 10000;

// The file is closed when out leaves scope, so the bytes are written by the time the caller goes
// on. A failed ASSERT_TRUE ends just this helper, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

TEST(FolderWatcherTest, ReportsASettledBurstOfSavesOnce) {
    Timer::setManualClock(true);
    QTemporaryDir folder;
    writeFile(folder.filePath(u"3"_s), "{}");
    FolderWatcher watcher(folder.path());
    QSignalSpy noticed(&watcher, &FolderWatcher::noticed);
    QSignalSpy changed(&watcher, &FolderWatcher::changed);

    writeFile(folder.filePath(u"3"_s), "{\"a\": 1}");
    ASSERT_TRUE(noticed.wait(NoticeTimeoutMs));
    Timer::advanceManualClock(FolderWatcher::SettleMs / 2);
    // A new file in the middle of the save restarts the quiet time.
    noticed.clear();
    writeFile(folder.filePath(u"4"_s), "{}");
    ASSERT_TRUE(noticed.wait(NoticeTimeoutMs));
    // The two halves make up a full SettleMs since the first notice but only half of one since the
    // second, so nothing may be reported yet.
    Timer::advanceManualClock(FolderWatcher::SettleMs / 2);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(watcher.isSettling());

    Timer::advanceManualClock(FolderWatcher::SettleMs);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(watcher.isSettling());

    // The file that came during the burst is watched too.
    writeFile(folder.filePath(u"4"_s), "{\"b\": 2}");
    // QSignalSpy::wait looks for a signal that arrives during the call, so notices already in the
    // spy do not satisfy it.
    ASSERT_TRUE(noticed.wait(NoticeTimeoutMs));
    Timer::advanceManualClock(FolderWatcher::SettleMs);
    EXPECT_EQ(changed.count(), 2);
}

TEST(FolderWatcherTest, FollowsAFileReplacedByARename) {
    Timer::setManualClock(true);
    QTemporaryDir folder;
    writeFile(folder.filePath(u"3"_s), "{}");
    FolderWatcher watcher(folder.path());
    QSignalSpy noticed(&watcher, &FolderWatcher::noticed);
    QSignalSpy changed(&watcher, &FolderWatcher::changed);

    // How editors save: a temporary file renamed over the old one.
    writeFile(folder.filePath(u"3.tmp"_s), "{\"a\": 1}");
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    QFile::remove(folder.filePath(u"3"_s));
    ASSERT_TRUE(QFile::rename(folder.filePath(u"3.tmp"_s), folder.filePath(u"3"_s)));
    ASSERT_TRUE(noticed.wait(NoticeTimeoutMs));
    Timer::advanceManualClock(FolderWatcher::SettleMs);
    EXPECT_EQ(changed.count(), 1);

    noticed.clear();
    // A watch tied to the removed file would miss this write; the second report shows that the new
    // file under the old name is followed.
    writeFile(folder.filePath(u"3"_s), "{\"a\": 2}");
    ASSERT_TRUE(noticed.wait(NoticeTimeoutMs));
    Timer::advanceManualClock(FolderWatcher::SettleMs);
    EXPECT_EQ(changed.count(), 2);
}

using ItemPreviewTest = PlayerTest;

TEST_F(ItemPreviewTest, WatchedFolderReloadsWithTheCheckersLines) {
    PopUpManager *popUps = &services.popUps;
    ItemPreview preview(item.path(), services.player(), true);
    QSignalSpy reloaded(&preview, &ItemPreview::reloaded);
    preview.open();
    // A watched preview reports its first load as well, with an empty list, so entry 0 belongs to
    // open() and entry 1 to the reload below.
    ASSERT_EQ(reloaded.count(), 1);
    EXPECT_EQ(reloaded.at(0).at(0).toStringList(), QStringList());
    // A QPointer turns null when its object is deleted, which lets the end of the test tell a
    // deleted player from one that was merely replaced.
    QPointer<Player> first = preview.player();
    ASSERT_TRUE(first);
    EXPECT_TRUE(popUps->contains(first));

    QSignalSpy noticed(preview.watcher(), &FolderWatcher::noticed);
    item.write(u"4"_s, "{\"SubTexture\": [");
    ASSERT_TRUE(noticed.wait(NoticeTimeoutMs));
    EXPECT_EQ(reloaded.count(), 1);
    Timer::advanceManualClock(FolderWatcher::SettleMs);

    ASSERT_EQ(reloaded.count(), 2);
    const QStringList lines = reloaded.at(1).at(0).toStringList();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"4: JSON error at line 1, column "_s))
        << lines[0].toStdString();
    // A new player on the new files, shown in place of the old one.
    Player *second = preview.player();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(popUps->contains(second));
    EXPECT_FALSE(first && popUps->contains(first));
    EXPECT_EQ(popUps->count(), 1);
    // Runs the pending deleteLater calls now, without an event loop; until then the old player may
    // still exist, hidden but not deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
}

TEST_F(ItemPreviewTest, UnwatchedFolderIsLoadedOnceAndLeavingClosesIt) {
    ItemPreview preview(item.path(), services.player(), false);
    QSignalSpy reloaded(&preview, &ItemPreview::reloaded);
    QSignalSpy closed(&preview, &ItemPreview::closed);
    preview.open();
    EXPECT_EQ(preview.watcher(), nullptr);
    EXPECT_EQ(reloaded.count(), 0);
    ASSERT_NE(preview.player(), nullptr);
    // Leaving may destroy the player, so the checks after this ask the preview for it again and
    // expect null.
    preview.player()->backButtonClicked();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(preview.player(), nullptr);
    EXPECT_EQ(services.popUps.count(), 0);
}

} // namespace
