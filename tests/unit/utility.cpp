#include "utils/Utility.h"
#include "utils/Base64Encoder.h"

#include <gtest/gtest.h>

TEST(Utility, VersionCodes) {
    const std::pair<const char *, int> cases[] = {
        {"1.4.2", 1004002},
        {"2.0", 2000},
        {"7", 7},
        {"1.2.3.4", 0},
        {"1.x.0", 1000000},
        {"1.3.0", 1003000},
        {"1.1.0", 1001000},
        {"", 0},
        // A code beyond the integer's range is no code, not an overflow.
        {"2147.483.647", 2147483647},
        {"2147.483.648", 0},
        {"3000.0.0", 0},
        {"99999999999.0.0", 0}};
    for (const auto &[label, code] : cases)
        EXPECT_EQ(Utility::convertVersionName2VersionCode(QString::fromLatin1(label)), code)
            << label;
}

TEST(Utility, DurationFormat) {
    const std::pair<double, const char *> cases[] = {{3725, "01:02:05"},
                                                     {59.9, "00:00:59"},
                                                     {0, "00:00:00"},
                                                     {360000, "100:00:00"},
                                                     {3599.99, "00:59:59"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(Utility::convertToHHMMSS(seconds), QLatin1String(text)) << seconds;
}

TEST(Utility, ClientTypeFromOsDescription) {
    EXPECT_EQ(Utility::clientTypeFor(QStringLiteral("Linux 4.9.112")), QStringLiteral("android"));
    EXPECT_EQ(Utility::clientTypeFor(QStringLiteral("Windows 10")), QStringLiteral("windows"));
    EXPECT_EQ(Utility::clientTypeFor(QStringLiteral("iPhone OS 12")), QStringLiteral("ios"));
    EXPECT_EQ(Utility::clientTypeFor(QStringLiteral("Mac OS 10.14")), std::nullopt);
}

TEST(Utility, RunningVersionComesFromBuildSettings) {
    const Utility utility;
    EXPECT_GT(utility.getVersion(), 1003000);
    EXPECT_EQ(utility.getVersion(),
              Utility::convertVersionName2VersionCode(utility.getVersionLabel()));
}

TEST(Base64Encoder, EncodesEachCallAsAUnitAndFlushes) {
    Base64Encoder encoder;
    encoder.encode(QStringLiteral("a"));
    encoder.encode(QStringLiteral("bc"));
    EXPECT_EQ(encoder.toString(), QStringLiteral("YQ==YmM="));
    EXPECT_EQ(encoder.toString(), QString());
}

TEST(Base64Encoder, StandardAlphabetWithoutLineBreaks) {
    const std::pair<const char *, const char *> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xfb\xff", "+/8="}};
    for (const auto &[plain, encoded] : cases) {
        Base64Encoder encoder;
        encoder.encode(QString::fromLatin1(plain));
        EXPECT_EQ(encoder.toString(), QLatin1String(encoded));
    }
    Base64Encoder encoder;
    encoder.encode(QString(200, QLatin1Char('x')));
    EXPECT_FALSE(encoder.toString().contains(QLatin1Char('\n')));
}
