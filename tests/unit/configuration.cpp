#include "utils/Configuration.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char *name;
    const char *text;
    const char *errorMentions; // empty: parses
};

class ConfigurationParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ConfigurationParseTest, NamesTheOffendingKey) {
    QString error;
    const auto values = Configuration::parse(QString::fromUtf8(GetParam().text), &error);
    const QString mention = QLatin1String(GetParam().errorMentions);
    if (mention.isEmpty()) {
        EXPECT_TRUE(values.has_value()) << error.toStdString();
    } else {
        EXPECT_FALSE(values.has_value());
        EXPECT_TRUE(error.contains(mention)) << error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConfigurationParseTest,
    testing::Values(ParseCase{"comments_and_blanks", "# c\n\ndomain = localhost:8443\n", ""},
                    ParseCase{"unknown_key", "colour = red\n", "colour"},
                    ParseCase{"no_equals", "domain localhost\n", "line 1"},
                    ParseCase{"short_guest_key", "guest_key = abc\n", "guest_key"},
                    ParseCase{"passphrase_length", "db_passphrase = short\n", "db_passphrase"},
                    ParseCase{"market", "client_market = playstore\n", "client_market"},
                    ParseCase{"old_version", "version_label = 1.3.0\n", "version_label"},
                    ParseCase{"two_part_version", "version_label = 1.4\n", "version_label"},
                    ParseCase{"version_ok", "version_label = 1.3.1\n", ""},
                    ParseCase{"credential_without_colon", "download_credential = YWJj\n",
                              "download_credential"},
                    ParseCase{"content_host_plain_http", "content_host = http://x\n",
                              "content_host"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Configuration, ErrorsNeverEchoValues) {
    QString error;
    Configuration::parse(QStringLiteral("guest_key = SECRETSECRET\n"), &error);
    EXPECT_FALSE(error.contains(QStringLiteral("SECRET")));
}

TEST(Configuration, BuiltSettingsAreComplete) {
    QString error;
    EXPECT_TRUE(Configuration::instance().validateComplete(&error)) << error.toStdString();
}

} // namespace
