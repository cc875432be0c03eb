#include "platform/LaunchOptions.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct OptionsCase {
    const char *name;
    QStringList arguments;
    // Empty when the arguments are accepted.
    QString error;
    QString playDir;
    bool watch;
    QString checkDir;
};

class LaunchOptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(LaunchOptionsTest, ParsesPreviewAndCheck) {
    const OptionsCase &c = GetParam();
    QString error;
    const auto options = LaunchOptions::parse(QStringList{u"pelorin"_s} + c.arguments, &error);
    if (!c.error.isEmpty()) {
        EXPECT_FALSE(options);
        EXPECT_EQ(error, c.error);
        return;
    }
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->playDir, c.playDir);
    EXPECT_EQ(options->watch, c.watch);
    EXPECT_EQ(options->checkDir, c.checkDir);
}

INSTANTIATE_TEST_SUITE_P(
    Options, LaunchOptionsTest,
    testing::Values(
        OptionsCase{"none", {}, {}, {}, false, {}},
        OptionsCase{"play", {u"--play"_s, u"item"_s}, {}, u"item"_s, false, {}},
        OptionsCase{"playWatched", {u"--play"_s, u"item"_s, u"--watch"_s}, {}, u"item"_s, true, {}},
        OptionsCase{"watchAlone", {u"--watch"_s}, u"--watch needs --play DIR"_s, {}, false, {}},
        OptionsCase{"check", {u"--check"_s, u"item"_s}, {}, {}, false, u"item"_s},
        OptionsCase{"checkWithEquals", {u"--check=item"_s}, {}, {}, false, u"item"_s},
        OptionsCase{
            "checkEmpty", {u"--check="_s}, u"--check needs an item folder"_s, {}, false, {}},
        // A value that lost its option is not repeated: it may be a token.
        OptionsCase{"strayValue",
                    {u"--offline"_s, u"tok3n-value"_s},
                    u"unexpected argument: every argument is an option (see --help)"_s,
                    {},
                    false,
                    {}},
        OptionsCase{"checkAndPlay",
                    {u"--check"_s, u"a"_s, u"--play"_s, u"b"_s},
                    u"--check and --play cannot be combined"_s,
                    {},
                    false,
                    {}}),
    [](const auto &info) { return std::string(info.param.name); });

struct RawCase {
    std::vector<const char *> arguments;
    bool check;
};

class WithoutDisplayTest : public testing::TestWithParam<RawCase> {};

// Decided on the raw arguments, before there is an application to parse them.
TEST_P(WithoutDisplayTest, SeesTheCheckAndTheUsageBeforeParsing) {
    std::vector<const char *> argv{"pelorin"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    EXPECT_EQ(LaunchOptions::runsWithoutDisplay(int(argv.size()), argv.data()), GetParam().check);
}

INSTANTIATE_TEST_SUITE_P(
    Options, WithoutDisplayTest,
    testing::Values(RawCase{{}, false}, RawCase{{"--play", "dir"}, false},
                    RawCase{{"--check", "dir"}, true}, RawCase{{"--offline", "--check=dir"}, true},
                    RawCase{{"-check", "dir"}, true}, RawCase{{"--checked"}, false},
                    RawCase{{"--", "--check"}, false}, RawCase{{"--help"}, true},
                    RawCase{{"-h"}, true}, RawCase{{"-?"}, true}, RawCase{{"-help"}, true},
                    RawCase{{"--helpful"}, false}, RawCase{{"--", "--help"}, false}));

} // namespace
