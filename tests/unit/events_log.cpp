// The test support's record of events: by signal, with the arguments as sent, and a clear
// failure for a source that does not send the signal it is asked for.

#include "core/Database.h"
#include "core/PackageManager.h"
#include "elements/dialogs/LikePanel.h"
#include "elements/dialogs/MessagePanel.h"
#include "support/EventLog.h"

#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(EventLog, RecordsTheSignalsInOrderWithTheirArguments) {
    MessagePanel panel(QStringLiteral("title"), QStringLiteral("text"));
    const EventLog log(panel, {&Panel::close, &MessagePanel::yesDoit});
    Q_EMIT panel.yesDoit();
    Q_EMIT panel.close();
    EXPECT_EQ(log.types(), (QList<Event>{&MessagePanel::yesDoit, &Panel::close}));
    EXPECT_EQ(log.names(), QStringLiteral("yesDoit close"));
    EXPECT_EQ(log.count(&Panel::close), 1);
}

TEST(EventLog, AnnouncedEventsCarryTheirArguments) {
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("db")), QStringLiteral("TestPassphr4se"), 1);
    PackageManager installer(db);
    const EventLog log(installer, {&PackageManager::ioError});
    ASSERT_TRUE(announce(installer, &PackageManager::ioError, QStringLiteral("disk full"),
                         QStringLiteral("12")));
    ASSERT_NE(log.last(&PackageManager::ioError), nullptr);
    EXPECT_EQ(log.last(&PackageManager::ioError)->text(0), QStringLiteral("disk full"));
    EXPECT_EQ(log.last(&PackageManager::ioError)->text(1), QStringLiteral("12"));
}

TEST(EventLog, ASignalOfAnotherClassIsAFailure) {
    MessagePanel panel(QStringLiteral("title"), QStringLiteral("text"));
    EXPECT_NONFATAL_FAILURE(EventLog(panel, {&LikePanel::yesDoit}), "sends no LikePanel::yesDoit");
}

} // namespace
