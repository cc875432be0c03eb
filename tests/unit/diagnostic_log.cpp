#include "utils/DiagnosticLog.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Q_LOGGING_CATEGORY(lcTest, "pelorin.test")

constexpr qint64 Cap = 4096;

class DiagnosticLogTest : public testing::Test {
protected:
    void TearDown() override { DiagnosticLog::uninstall(); }

    void writeLines(int count) {
        for (int i = 0; i < count; ++i)
            qCInfo(lcTest) << "line" << i << QString(60, u'x');
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("pelorin.log"));
};

TEST_F(DiagnosticLogTest, StaysBelowItsCapWithOneOlderGeneration) {
    DiagnosticLog::install(path, Cap);
    writeLines(400); // about 40 KiB: ten times the cap
    DiagnosticLog::uninstall();

    EXPECT_LE(QFileInfo(path).size(), Cap);
    EXPECT_GT(QFileInfo(path).size(), 0);
    const QString older = DiagnosticLog::olderGeneration(path);
    EXPECT_LE(QFileInfo(older).size(), Cap);
    EXPECT_GT(QFileInfo(older).size(), Cap / 2);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".2")));
    // The newest line is in the current file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("line 399 "));
}

TEST_F(DiagnosticLogTest, AFileLeftFullByAnEarlierRunIsRotatedBeforeItGrows) {
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(Cap, 'o'));
    }
    DiagnosticLog::install(path, Cap);
    writeLines(1);
    DiagnosticLog::uninstall();
    EXPECT_EQ(QFileInfo(DiagnosticLog::olderGeneration(path)).size(), Cap);
    EXPECT_LT(QFileInfo(path).size(), 200);
}

} // namespace
