#include "platform/LaunchOptions.h"
#include "platform/NetworkInformation.h"

#include <gtest/gtest.h>

namespace {

// The client is created once per process, from the options of the start; this program
// starts as "--offline" would.
TEST(NetworkInformationTest, OfflineOptionReportsNoConnection) {
    QString error;
    const auto options =
        LaunchOptions::parse({QStringLiteral("pelorin"), QStringLiteral("--offline")}, &error);
    ASSERT_TRUE(options) << error.toStdString();
    LaunchOptions::setCurrent(*options);
    EXPECT_TRUE(NetworkInformation::instance().isSupported());
    EXPECT_FALSE(NetworkInformation::instance().isConnected());
}

} // namespace
