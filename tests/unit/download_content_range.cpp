// How the downloader reads a Content-Range header, thins its progress and builds its request.

#include "extension/ContentRange.h"
#include "extension/FileDownloader.h"
#include "utils/Configuration.h"

#include <QSslConfiguration>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct RangeCase {
    const char *name;
    QByteArray header;
    // None: the header is refused.
    std::optional<ContentRange> expected;
};

void PrintTo(const RangeCase &c, std::ostream *os) {
    *os << c.name;
}

class ContentRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(ContentRangeTest, ParsesAsTheTableSays) {
    const RangeCase &c = GetParam();
    const auto parsed = ContentRange::parse(c.header);
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (!parsed)
        return;
    EXPECT_EQ(parsed->first, c.expected->first);
    EXPECT_EQ(parsed->last, c.expected->last);
    EXPECT_EQ(parsed->completeLength, c.expected->completeLength);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ContentRangeTest,
    testing::Values(RangeCase{"Whole", "bytes 0-4095/4096", ContentRange{0, 4095, 4096}},
                    RangeCase{"Resumed", "bytes 1000-4095/4096", ContentRange{1000, 4095, 4096}},
                    RangeCase{"OneByte", "bytes 7-7/8", ContentRange{7, 7, 8}},
                    RangeCase{"UnknownLength", "bytes 10-19/*", ContentRange{10, 19, std::nullopt}},
                    RangeCase{"Unsatisfied", "bytes */4096",
                              ContentRange{std::nullopt, std::nullopt, 4096}},
                    RangeCase{"SurroundingBlanks", "  bytes 1-2/3 ", ContentRange{1, 2, 3}},
                    RangeCase{"Large", "bytes 2147483647-4294967295/4294967296",
                              ContentRange{2147483647LL, 4294967295LL, 4294967296LL}},
                    RangeCase{"Empty", "", std::nullopt},
                    RangeCase{"OtherUnit", "items 0-1/2", std::nullopt},
                    RangeCase{"NoLength", "bytes 0-1", std::nullopt},
                    RangeCase{"NoDash", "bytes 01/2", std::nullopt},
                    RangeCase{"Backwards", "bytes 5-4/10", std::nullopt},
                    RangeCase{"PastLength", "bytes 0-10/10", std::nullopt},
                    RangeCase{"Negative", "bytes -1-4/10", std::nullopt},
                    RangeCase{"Signed", "bytes +1-4/10", std::nullopt},
                    RangeCase{"BlankInside", "bytes 1 -4/10", std::nullopt},
                    RangeCase{"StarBoth", "bytes */*", std::nullopt},
                    RangeCase{"Overflow", "bytes 0-1/99999999999999999999", std::nullopt},
                    RangeCase{"OpenEnd", "bytes 5-/10", std::nullopt}),
    [](const testing::TestParamInfo<RangeCase> &info) { return std::string(info.param.name); });

struct ProgressCase {
    const char *name;
    double previous;
    qint32 loaded;
    qint32 total;
    bool announced;
};

void PrintTo(const ProgressCase &c, std::ostream *os) {
    *os << c.name;
}

class ProgressStepTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressStepTest, AnnouncesStepsOfMoreThanOnePercentAndTheLastByte) {
    const ProgressCase &c = GetParam();
    EXPECT_EQ(FileDownloader::isProgressStep(c.previous, c.loaded, c.total), c.announced);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ProgressStepTest,
    testing::Values(ProgressCase{"ExactlyOnePercentIsNotEnough", 0, 100, 10000, false},
                    ProgressCase{"JustOverOnePercent", 0, 101, 10000, true},
                    ProgressCase{"StepFromLastAnnounced", 5000, 5101, 10000, true},
                    ProgressCase{"SmallStepFromLastAnnounced", 5000, 5100, 10000, false},
                    ProgressCase{"LastByteAlways", 9999, 10000, 10000, true},
                    // Real division: a hundredth of 150 is 1.5, so two bytes are a step.
                    ProgressCase{"FractionalHundredth", 0, 2, 150, true},
                    ProgressCase{"OneByteOfFractionalHundredth", 0, 1, 150, false},
                    ProgressCase{"ResumedFirstReport", 0, 1001, 4096, true},
                    ProgressCase{"EmptyTransfer", 0, 0, 0, true}),
    [](const testing::TestParamInfo<ProgressCase> &info) { return std::string(info.param.name); });

struct RequestCase {
    const char *name;
    qint32 offset;
    QString lastModificationDate;
    QList<QByteArray> headerNames;
    QByteArray range;
};

void PrintTo(const RequestCase &c, std::ostream *os) {
    *os << c.name;
}

class DownloadRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(DownloadRequestTest, SendsTheHeadersInOrder) {
    const RequestCase &c = GetParam();
    const QNetworkRequest request = FileDownloader::buildRequest(
        u"https://localhost:1/items/1x/7"_s, c.offset, c.lastModificationDate);
    EXPECT_EQ(request.rawHeaderList(), c.headerNames);
    const QByteArray credential =
        Configuration::instance().value(ConfigKey::DownloadCredential).toLatin1();
    EXPECT_TRUE(request.rawHeader("Authorization") == "Basic " + credential);
    EXPECT_EQ(request.rawHeader("Range"), c.range);
    // A date is compared as a date, an entity tag as a version.
    const QByteArray condition = request.hasRawHeader("If-None-Match")
                                     ? request.rawHeader("If-None-Match")
                                     : request.rawHeader("If-Modified-Since");
    EXPECT_EQ(condition, c.lastModificationDate.toLatin1());
    EXPECT_EQ(request.rawHeader("Accept-Encoding"), "identity");
    EXPECT_EQ(request.sslConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
}

const QList<QByteArray> WithoutDate{"Authorization", "Range", "Accept-Encoding"};
const QList<QByteArray> WithDate{"Authorization", "Range", "If-Modified-Since", "Accept-Encoding"};
const QList<QByteArray> WithTag{"Authorization", "Range", "If-None-Match", "Accept-Encoding"};

INSTANTIATE_TEST_SUITE_P(
    Requests, DownloadRequestTest,
    testing::Values(
        RequestCase{"FromStart", 0, {}, WithoutDate, "bytes=0-"},
        RequestCase{"Resumed", 1000, {}, WithoutDate, "bytes=1000-"},
        RequestCase{"WithDate", 5, u"Wed, 21 Oct 2015 07:28:00 GMT"_s, WithDate, "bytes=5-"},
        RequestCase{"WithEntityTag", 0, u"\"4096-1700000000000\""_s, WithTag, "bytes=0-"},
        RequestCase{"WithWeakEntityTag", 0, u"W/\"4096\""_s, WithTag, "bytes=0-"}),
    [](const testing::TestParamInfo<RequestCase> &info) { return std::string(info.param.name); });

} // namespace
