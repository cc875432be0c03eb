// The sample catalogue built by tools/samplecontent, as the development service serves it:
// charts and items consistent with each other, images at every scale, and item packages whose
// files are what the player and the scene read.

#include "engine/audio/Mp3Decoder.h"
#include "support/DevServer.h"
#include "utils/Configuration.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString CatalogueDir = QStringLiteral(PELORIN_CATALOGUE_DIR);

QJsonObject catalogueFile() {
    QFile file(CatalogueDir + u"/catalogue.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

struct PackageCase {
    QString itemid;
    int scale;
};

void PrintTo(const PackageCase &c, std::ostream *os) {
    *os << c.itemid.toStdString() << '@' << c.scale << 'x';
}

QList<PackageCase> packageCases() {
    QList<PackageCase> cases;
    for (const QJsonValue &item : catalogueFile().value(u"items").toArray()) {
        for (int scale = 1; scale <= 3; ++scale)
            cases.append({item.toObject().value(u"itemid").toString(), scale});
    }
    return cases;
}

// The entries of a zip archive held in memory, read with libzip.
std::optional<QHash<QString, QByteArray>> unzip(const QByteArray &bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return std::nullopt;
    }
    QHash<QString, QByteArray> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_file_t *file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file || zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            zip_fclose(file);
            zip_close(archive);
            return std::nullopt;
        }
        QByteArray content(static_cast<qsizetype>(stat.size), '\0');
        const zip_int64_t read = zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        if (read != static_cast<zip_int64_t>(stat.size)) {
            zip_close(archive);
            return std::nullopt;
        }
        entries.insert(QString::fromUtf8(stat.name), content);
    }
    zip_close(archive);
    return entries;
}

bool looksLikeMp3(const QByteArray &bytes) {
    if (bytes.startsWith("ID3"))
        return true;
    return bytes.size() > 4 && static_cast<uchar>(bytes[0]) == 0xFF &&
           (static_cast<uchar>(bytes[1]) & 0xE0) == 0xE0;
}

// The parameters of "show(a, b)" or "play(a,b)": the first "(" and ")" removed, split at commas.
QStringList commandParameters(const QString &event, const QString &verb) {
    QString rest = event;
    rest.remove(rest.indexOf(verb + u'('), verb.size() + 1);
    rest.remove(rest.indexOf(u')'), 1);
    return rest.split(u',');
}

// How long an MP3 sounds, and how many pauses of at least `minimumPauseMs` lie between its
// sounds (a pause is a run of 20 ms windows of near silence).
struct Narration {
    double seconds = 0;
    int pauses = 0;
};

std::optional<Narration> listen(const QByteArray &mp3, int minimumPauseMs) {
    QTemporaryFile file;
    if (!file.open() || file.write(mp3) != mp3.size() || !file.flush())
        return std::nullopt;
    int rate = 0;
    int channels = 1;
    std::vector<qint16> samples;
    bool finished = false;
    const std::atomic_bool cancelled{false};
    // At the narration's own rate, so nothing is resampled.
    Mp3Decoder::decode(file.fileName(), 22050, cancelled,
                       {[&](int sampleRate, int channelCount, qint64) {
                            rate = sampleRate;
                            channels = channelCount;
                        },
                        [&](std::vector<qint16> &&block) {
                            samples.insert(samples.end(), block.begin(), block.end());
                        },
                        [&] { finished = true; }, [](const QString &) {}});
    if (!finished || rate <= 0)
        return std::nullopt;
    Narration narration;
    const qsizetype frames = qsizetype(samples.size()) / channels;
    narration.seconds = double(frames) / rate;
    const qsizetype window = rate / 50;
    const int windowsPerPause = minimumPauseMs / 20;
    int quiet = 0;
    bool heardSound = false;
    for (qsizetype start = 0; start + window <= frames; start += window) {
        double energy = 0;
        for (qsizetype i = start * channels; i < (start + window) * channels; ++i)
            energy += double(samples[size_t(i)]) * samples[size_t(i)];
        const bool silent = std::sqrt(energy / double(window * channels)) < 200;
        if (!silent) {
            if (heardSound && quiet >= windowsPerPause)
                ++narration.pauses;
            heardSound = true;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return narration;
}

class SampleContentTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = std::make_unique<DevServer>(CatalogueDir);
        QString error;
        ASSERT_TRUE(s_server->start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    static QByteArray download(const QString &path) {
        const QByteArray credential =
            Configuration::instance().value(ConfigKey::DownloadCredential).toLatin1();
        const auto reply = s_server->get(path, {{"Authorization", "Basic " + credential}});
        return reply.status == 200 ? reply.body : QByteArray();
    }

    static std::unique_ptr<DevServer> s_server;
};

std::unique_ptr<DevServer> SampleContentTest::s_server;

TEST_F(SampleContentTest, LoginServesChartsOfKnownItemsOfEveryType) {
    const QByteArray guest = Configuration::instance().value(ConfigKey::GuestKey).toLatin1();
    const QByteArray key = QByteArrayLiteral("sample-device").toBase64();
    const auto reply =
        s_server->get(u"/api/users/login?clientkey="_s + QString::fromLatin1(key),
                      {{"Authorization", "Basic " + QByteArray(guest + ':').toBase64()}});
    ASSERT_EQ(reply.status, 200);
    const QJsonArray charts =
        QJsonDocument::fromJson(reply.body).object().value(u"charts").toArray();
    QStringList chartIds;
    QSet<QString> types;
    for (const QJsonValue &chart : charts) {
        chartIds.append(chart.toObject().value(u"chartid").toString());
        for (const QJsonValue &item : chart.toObject().value(u"items").toArray())
            types.insert(item.toObject().value(u"type").toString());
        const QStringList ids = chart.toObject().value(u"itemsStr").toString().split(u';');
        for (const QString &id : ids) {
            const auto info =
                s_server->get(u"/api/items/info?itemid="_s + id,
                              {{"Authorization", "Basic " + QByteArray(key + ':').toBase64()}});
            EXPECT_EQ(info.status, 200) << id.toStdString();
        }
    }
    EXPECT_TRUE(chartIds.contains(u"slider"_s));
    EXPECT_GE(chartIds.size(), 4);
    EXPECT_EQ(types, (QSet<QString>{u"story"_s, u"song"_s, u"lullaby"_s, u"newborn"_s, u"game"_s}));
    EXPECT_GE(catalogueFile().value(u"items").toArray().size(), 8);
}

// A story on repeat must not restart every few seconds: each narration is a short text of
// several sentences, read with pauses a child can follow.
TEST_F(SampleContentTest, EveryNarrationLastsAtLeast45SecondsOfSentencesWithPauses) {
    const QJsonArray items = catalogueFile().value(u"items").toArray();
    ASSERT_FALSE(items.isEmpty());
    for (const QJsonValue &item : items) {
        const QString itemid = item.toObject().value(u"itemid").toString();
        SCOPED_TRACE(itemid.toStdString());
        const auto entries = unzip(download(u"/items/1x/"_s + itemid));
        ASSERT_TRUE(entries);
        const auto narration = listen(entries->value(u"1"_s), 600);
        ASSERT_TRUE(narration);
        EXPECT_GE(narration->seconds, 45.0);
        EXPECT_GE(narration->pauses, 5);
    }
}

class SamplePackageTest : public SampleContentTest,
                          public testing::WithParamInterface<PackageCase> {};

TEST_P(SamplePackageTest, ImagesHaveTheirShapeAtTheScale) {
    const PackageCase &c = GetParam();
    const QString name = c.itemid + u'_' + QString::number(c.scale) + u"x.jpg"_s;
    const QImage thumbnail = QImage::fromData(s_server->get(u"/img/"_s + name).body, "JPG");
    const QImage slide = QImage::fromData(s_server->get(u"/slides/"_s + name).body, "JPG");
    ASSERT_FALSE(thumbnail.isNull());
    ASSERT_FALSE(slide.isNull());
    EXPECT_NEAR(double(thumbnail.height()) / thumbnail.width(), 512.0 / 288.0, 0.02);
    EXPECT_NEAR(double(slide.width()) / slide.height(), 2.0, 0.02);
    EXPECT_EQ(thumbnail.width(), 96 * c.scale);
}

TEST_P(SamplePackageTest, PackageHoldsWhatTheSceneReads) {
    const PackageCase &c = GetParam();
    const auto entries =
        unzip(download(u"/items/"_s + QString::number(c.scale) + u"x/"_s + c.itemid));
    ASSERT_TRUE(entries);
    for (const char *file : {"1", "2", "3", "4", "5"})
        ASSERT_TRUE(entries->contains(QLatin1String(file))) << file;
    for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
        if (it.key().size() > 1) {
            EXPECT_TRUE(it.key().endsWith(u".mp3"_s) && looksLikeMp3(it.value()))
                << it.key().toStdString();
        }
    }
    EXPECT_TRUE(looksLikeMp3(entries->value(u"1"_s)));

    const QImage background = QImage::fromData(entries->value(u"2"_s));
    EXPECT_EQ(background.size(), QSize(360 * c.scale, 640 * c.scale));

    const QImage atlasImage = QImage::fromData(entries->value(u"5"_s), "PNG");
    ASSERT_FALSE(atlasImage.isNull());
    const QJsonObject atlas = QJsonDocument::fromJson(entries->value(u"4"_s)).object();
    QSet<QString> regions;
    for (const QJsonValue &value : atlas.value(u"SubTexture").toArray()) {
        const QJsonObject region = value.toObject();
        const QRect rect(region.value(u"x").toInt(), region.value(u"y").toInt(),
                         region.value(u"width").toInt(), region.value(u"height").toInt());
        EXPECT_TRUE(atlasImage.rect().contains(rect))
            << region.value(u"name").toString().toStdString();
        regions.insert(region.value(u"name").toString());
    }

    const QJsonObject skeleton = QJsonDocument::fromJson(entries->value(u"3"_s)).object();
    QHash<QString, QJsonObject> armatures;
    for (const QJsonValue &value : skeleton.value(u"armature").toArray())
        armatures.insert(value.toObject().value(u"name").toString(), value.toObject());
    ASSERT_TRUE(armatures.contains(u"scene"_s));

    const auto animationsOf = [&](const QString &armature) {
        QSet<QString> names;
        for (const QJsonValue &animation : armatures.value(armature).value(u"animation").toArray())
            names.insert(animation.toObject().value(u"name").toString());
        return names;
    };
    const QJsonArray defaults = armatures.value(u"scene"_s).value(u"defaultActions").toArray();
    ASSERT_FALSE(defaults.isEmpty());
    EXPECT_TRUE(
        animationsOf(u"scene"_s).contains(defaults[0].toObject().value(u"gotoAndPlay").toString()));

    // Slot name → nested armature, over the whole tree below "scene", and the deepest nesting.
    QHash<QString, QString> nested{{u"scene"_s, u"scene"_s}};
    int depth = 0;
    const std::function<void(const QString &, int)> walk = [&](const QString &name, int level) {
        depth = std::max(depth, level);
        ASSERT_LT(level, 8) << "nesting cycle";
        for (const QJsonValue &skin : armatures.value(name).value(u"skin").toArray()) {
            for (const QJsonValue &slot : skin.toObject().value(u"slot").toArray()) {
                for (const QJsonValue &display : slot.toObject().value(u"display").toArray()) {
                    const QString target = display.toObject().value(u"name").toString();
                    if (display.toObject().value(u"type").toString() == u"armature") {
                        ASSERT_TRUE(armatures.contains(target)) << target.toStdString();
                        nested.insert(slot.toObject().value(u"name").toString(), target);
                        walk(target, level + 1);
                    } else {
                        EXPECT_TRUE(regions.contains(target)) << target.toStdString();
                    }
                }
            }
        }
    };
    walk(u"scene"_s, 0);
    EXPECT_GE(depth, 2);
    EXPECT_GE(nested.size() - 1, 2);

    static const QSet<QString> effects = {u"bubble"_s, u"dandelion"_s, u"dust"_s,  u"fire"_s,
                                          u"flame"_s,  u"fun"_s,       u"glare"_s, u"glow"_s,
                                          u"heart"_s,  u"magic"_s,     u"rain"_s,  u"snow"_s,
                                          u"star"_s,   u"storm"_s,     u"travel"_s};
    static const QSet<QString> gestures = {u"tap"_s,        u"double_tap"_s, u"long_press"_s,
                                           u"swipe_left"_s, u"swipe_up"_s,   u"swipe_right"_s,
                                           u"swipe_down"_s};
    QSet<QString> gesturesFound;
    int soundEvents = 0;
    for (const QJsonObject &armature : std::as_const(armatures)) {
        for (const QJsonValue &value : armature.value(u"animation").toArray()) {
            const QJsonObject animation = value.toObject();
            if (gestures.contains(animation.value(u"name").toString()))
                gesturesFound.insert(animation.value(u"name").toString());
            for (const QJsonValue &key : animation.value(u"frame").toArray()) {
                const QString sound = key.toObject().value(u"sound").toString();
                if (!sound.isEmpty()) {
                    ++soundEvents;
                    EXPECT_TRUE(entries->contains(sound)) << sound.toStdString();
                }
                for (const QJsonValue &event : key.toObject().value(u"events").toArray()) {
                    const QString name = event.toObject().value(u"name").toString();
                    if (name.startsWith(u"show")) {
                        EXPECT_TRUE(effects.contains(commandParameters(name, u"show"_s).first()))
                            << name.toStdString();
                    } else if (name.startsWith(u"play")) {
                        const QStringList parameters = commandParameters(name, u"play"_s);
                        ASSERT_EQ(parameters.size(), 2) << name.toStdString();
                        ASSERT_TRUE(nested.contains(parameters[0])) << name.toStdString();
                        EXPECT_TRUE(
                            animationsOf(nested.value(parameters[0])).contains(parameters[1]))
                            << name.toStdString();
                    }
                }
            }
        }
    }
    EXPECT_EQ(gesturesFound, gestures);
    EXPECT_GT(soundEvents, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, SamplePackageTest, testing::ValuesIn(packageCases()),
    [](const testing::TestParamInfo<PackageCase> &info) {
        return u"item%1_%2x"_s.arg(info.param.itemid).arg(info.param.scale).toStdString();
    });

} // namespace
