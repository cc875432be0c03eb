#include "utils/Configuration.h"
#include "support/SecretCheck.h"

#include <QRandomGenerator>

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
    testing::Values(
        ParseCase{"comments_and_blanks", "# c\n\ndomain = localhost:8443\n", ""},
        ParseCase{"unknown_key", "colour = red\n", "colour"},
        ParseCase{"no_equals", "domain localhost\n", "line 1"},
        ParseCase{"short_guest_key", "guest_key = abc\n", "guest_key"},
        ParseCase{"passphrase_length", "db_passphrase = short\n", "db_passphrase"},
        ParseCase{"market", "client_market = playstore\n", "client_market"},
        ParseCase{"old_version", "version_label = 1.3.0\n", "version_label"},
        ParseCase{"two_part_version", "version_label = 1.4\n", "version_label"},
        ParseCase{"version_ok", "version_label = 1.3.1\n", ""},
        ParseCase{"version_code_beyond_an_int", "version_label = 3000.0.0\n", "version_label"},
        ParseCase{"version_minor_of_four_digits", "version_label = 1.1000.0\n", "version_label"},
        ParseCase{"highest_version", "version_label = 2147.483.647\n", ""},
        ParseCase{"credential_without_colon", "download_credential = YWJj\n",
                  "download_credential"},
        ParseCase{"content_host_plain_http", "content_host = http://x\n", "content_host"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Configuration, ErrorsNeverEchoValues) {
    QString error;
    Configuration::parse(QStringLiteral("guest_key = SECRETSECRET\n"), &error);
    EXPECT_FALSE(error.contains(QStringLiteral("SECRET")));
}

struct MisshapenLine {
    const char *name;
    // %1 is the secret.
    const char *line;
    const char *errorMentions;
};

class ConfigurationSecretLineTest : public testing::TestWithParam<MisshapenLine> {};

TEST_P(ConfigurationSecretLineTest, ErrorNamesTheKeyAndNeverTheRestOfTheLine) {
    const QString secret = secretLookingCredential();
    const QString line = QString::fromLatin1(GetParam().line).arg(secret);
    QString error;
    EXPECT_FALSE(Configuration::parse(line + u'\n', &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().errorMentions))) << error.toStdString();
    EXPECT_FALSE(leaksPartOf(error, secret)) << "the error repeats the secret";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigurationSecretLineTest,
    testing::Values(
        MisshapenLine{"colon_instead_of_equals", "download_credential: %1", "download_credential"},
        MisshapenLine{"blank_instead_of_equals", "db_passphrase  %1==", "db_passphrase"},
        MisshapenLine{"colon_then_equals", "guest_key:%1=x", "guest_key"},
        MisshapenLine{"secret_alone", "%1", "line 1"},
        MisshapenLine{"unknown_key_before_secret", "credential = %1", "credential"},
        MisshapenLine{"secret_as_key", "%1 = x", "line 1"}),
    [](const auto &info) { return std::string(info.param.name); });

// A pass phrase in lower case looks like a key; alone on a line it is still never repeated.
class ConfigurationValueAloneTest : public testing::TestWithParam<const char *> {};

TEST_P(ConfigurationValueAloneTest, IsNeverNamedAsAKey) {
    const QString value = QLatin1String(GetParam());
    QString error;
    EXPECT_FALSE(Configuration::parse(value + u'\n', &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("line 1"))) << error.toStdString();
    EXPECT_FALSE(error.contains(value)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Values, ConfigurationValueAloneTest,
                         testing::Values("correcthorsebatterystaple", "open_sesame_please",
                                         "domain_is_secret"));

TEST(Configuration, AKeyAloneOnALineIsNamed) {
    QString error;
    EXPECT_FALSE(Configuration::parse(QStringLiteral("guest_key\n"), &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("'guest_key'"))) << error.toStdString();
}

TEST(Configuration, BuiltSettingsAreComplete) {
    QString error;
    EXPECT_TRUE(Configuration::instance().validateComplete(&error)) << error.toStdString();
}

} // namespace
