#include "content_SampleItem.h"

#include "core/PackageChecker.h"
#include "integration/package_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QJsonObject readJson(const SampleItem &item, const QString &file) {
    return QJsonDocument::fromJson(item.read(file)).object();
}

void writeJson(const SampleItem &item, const QString &file, const QJsonObject &object) {
    item.write(file, QJsonDocument(object).toJson());
}

// Changes one armature of the skeleton, found by name.
void editArmature(const SampleItem &item, const QString &name,
                  const std::function<void(QJsonObject &)> &edit) {
    QJsonObject skeleton = readJson(item, u"3"_s);
    QJsonArray armatures = skeleton.value(u"armature"_s).toArray();
    bool found = false;
    for (qsizetype i = 0; i < armatures.size(); ++i) {
        QJsonObject armature = armatures.at(i).toObject();
        if (armature.value(u"name"_s).toString() != name)
            continue;
        edit(armature);
        armatures.replace(i, armature);
        found = true;
    }
    ASSERT_TRUE(found) << "the sample has no armature " << name.toStdString();
    skeleton.insert(u"armature"_s, armatures);
    writeJson(item, u"3"_s, skeleton);
}

// The first display of a slot in an armature's skin gets the name `display`.
void renameDisplay(const SampleItem &item, const QString &armature, const QString &slot,
                   const QString &display) {
    editArmature(item, armature, [&](QJsonObject &object) {
        QJsonArray skins = object.value(u"skin"_s).toArray();
        QJsonObject skin = skins.at(0).toObject();
        QJsonArray slots = skin.value(u"slot"_s).toArray();
        for (qsizetype i = 0; i < slots.size(); ++i) {
            QJsonObject entry = slots.at(i).toObject();
            if (entry.value(u"name"_s).toString() != slot)
                continue;
            QJsonArray displays = entry.value(u"display"_s).toArray();
            QJsonObject first = displays.at(0).toObject();
            first.insert(u"name"_s, display);
            displays.replace(0, first);
            entry.insert(u"display"_s, displays);
            slots.replace(i, entry);
        }
        skin.insert(u"slot"_s, slots);
        skins.replace(0, skin);
        object.insert(u"skin"_s, skins);
    });
}

// Every string of the JSON value equal to `from` becomes `to`.
QJsonValue replaced(const QJsonValue &value, const QString &from, const QString &to, int &count) {
    if (value.isString() && value.toString() == from) {
        ++count;
        return to;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array.replace(i, replaced(array.at(i), from, to, count));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = replaced(it.value(), from, to, count);
        return object;
    }
    return value;
}

// An event of the sample skeleton, named once in it, gets another name.
void renameEvent(const SampleItem &item, const QString &from, const QString &to) {
    int count = 0;
    const QJsonValue skeleton = replaced(readJson(item, u"3"_s), from, to, count);
    ASSERT_EQ(count, 1) << from.toStdString();
    writeJson(item, u"3"_s, skeleton.toObject());
}

const QByteArray BrokenJson = "{\"a\": 1,\n  \"b\" 2}";
const QString EffectNames = u"bubble, dandelion, dust, fire, flame, fun, glare, glow, heart, "
                            u"magic, rain, snow, star, storm, travel"_s;

struct FaultCase {
    const char *name;
    std::function<void(const SampleItem &)> fault;
    // The checker's lines, in order; a line ending in "*" only has to begin with the rest.
    QStringList expected;
};

std::vector<FaultCase> faultCases() {
    const auto remove = [](const char *file) {
        return [file](const SampleItem &item) { item.remove(QLatin1String(file)); };
    };
    const auto overwrite = [](const char *file, QByteArray bytes) {
        return [file, bytes](const SampleItem &item) { item.write(QLatin1String(file), bytes); };
    };
    const QString intro = u"3: armature \"scene\", animation \"intro\": "_s;
    return {
        {"narrationMissing", remove("1"), {u"1: missing"_s}},
        {"narrationNotMp3", overwrite("1", QByteArray(4000, 'x')), {u"1: not a playable MP3: *"_s}},
        {"backgroundMissing", remove("2"), {u"2: missing"_s}},
        {"backgroundNotPicture",
         overwrite("2", "GIF? no"),
         {u"2: not a picture the player can decode (PNG or JPEG)"_s}},
        {"skeletonMissing", remove("3"), {u"3: missing"_s}},
        {"skeletonIsFolder",
         [](const SampleItem &item) {
             item.remove(u"3"_s);
             QDir(item.path()).mkdir(u"3"_s);
         },
         {u"3: cannot be read"_s}},
        {"skeletonJsonError",
         overwrite("3", BrokenJson),
         {u"3: JSON error at line 2, column 8: missing name separator"_s}},
        {"skeletonVersionUnsupported",
         [](const SampleItem &item) {
             QJsonObject skeleton = readJson(item, u"3"_s);
             skeleton.insert(u"version"_s, u"2.3"_s);
             writeJson(item, u"3"_s, skeleton);
         },
         {u"3: skeleton version \"2.3\" is not supported"_s}},
        {"atlasMissing", remove("4"), {u"4: missing"_s}},
        {"atlasJsonError",
         overwrite("4", BrokenJson),
         {u"4: JSON error at line 2, column 8: missing name separator"_s}},
        {"atlasWithoutRegions",
         overwrite("4", "{\"imagePath\": \"5\"}"),
         {u"4: atlas JSON has no SubTexture list"_s}},
        {"atlasRegionOutsideImage",
         [](const SampleItem &item) {
             int count = 0;
             QJsonObject atlas = readJson(item, u"4"_s);
             QJsonArray regions = atlas.value(u"SubTexture"_s).toArray();
             for (qsizetype i = 0; i < regions.size(); ++i) {
                 QJsonObject region = regions.at(i).toObject();
                 if (region.value(u"name"_s).toString() == u"wing") {
                     region.insert(u"x"_s, 100000);
                     regions.replace(i, region);
                     ++count;
                 }
             }
             ASSERT_EQ(count, 1);
             atlas.insert(u"SubTexture"_s, regions);
             writeJson(item, u"4"_s, atlas);
         },
         {u"4: SubTexture \"wing\" has no area inside image 5 (*"_s,
          u"3: armature \"Bird\", slot \"wing\": texture \"wing\" is not in the atlas"_s}},
        {"atlasImageMissing", remove("5"), {u"5: missing"_s}},
        {"atlasImageNotPicture",
         overwrite("5", "not a PNG"),
         {u"5: not a picture the player can decode (PNG or JPEG)"_s}},
        {"noSceneArmature",
         [](const SampleItem &item) {
             editArmature(item, u"scene"_s,
                          [](QJsonObject &scene) { scene.insert(u"name"_s, u"stage"_s); });
         },
         {u"3: no armature \"scene\""_s}},
        {"noDefaultAnimation",
         [](const SampleItem &item) {
             editArmature(item, u"scene"_s,
                          [](QJsonObject &scene) { scene.remove(u"defaultActions"_s); });
         },
         {u"3: armature \"scene\" has no default animation"_s}},
        {"defaultAnimationMissing",
         [](const SampleItem &item) {
             editArmature(item, u"scene"_s, [](QJsonObject &scene) {
                 scene.insert(u"defaultActions"_s,
                              QJsonArray{QJsonObject{{u"gotoAndPlay"_s, u"outro"_s}}});
             });
         },
         {u"3: armature \"scene\" starts with animation \"outro\", which it lacks"_s}},
        {"textureNotInAtlas",
         [](const SampleItem &item) { renameDisplay(item, u"Sun"_s, u"face"_s, u"moon"_s); },
         {u"3: armature \"Sun\", slot \"face\": texture \"moon\" is not in the atlas"_s}},
        {"nestedArmatureMissing",
         [](const SampleItem &item) { renameDisplay(item, u"scene"_s, u"cloud"_s, u"Fog"_s); },
         {u"3: armature \"scene\", slot \"cloud\": nested armature \"Fog\" is not in the "
          u"skeleton"_s,
          intro + u"animation command \"play(cloud,drift)\" names \"cloud\", which is neither "
                  u"\"scene\" nor a slot holding an armature"_s}},
        {"dataTheRuntimeDoesNotPlay",
         [](const SampleItem &item) {
             editArmature(item, u"Hero"_s, [](QJsonObject &hero) {
                 QJsonArray animations = hero.value(u"animation"_s).toArray();
                 for (qsizetype i = 0; i < animations.size(); ++i) {
                     QJsonObject animation = animations.at(i).toObject();
                     if (animation.value(u"name"_s).toString() != u"wave")
                         continue;
                     QJsonArray bones = animation.value(u"bone"_s).toArray();
                     QJsonObject timeline = bones.at(0).toObject();
                     timeline.insert(u"name"_s, u"armX"_s);
                     bones.replace(0, timeline);
                     animation.insert(u"bone"_s, bones);
                     animations.replace(i, animation);
                 }
                 hero.insert(u"animation"_s, animations);
             });
         },
         {u"3: armature \"Hero\": animation \"wave\" has a timeline for unknown bone \"armX\""_s}},
        {"soundFileMissing",
         [](const SampleItem &item) { renameEvent(item, u"giggle.mp3"_s, u"giggles.mp3"_s); },
         {u"3: armature \"Hero\", animation \"double_tap\": sound event \"giggles.mp3\" names a "
          u"file that is not in the folder"_s}},
        {"soundOutsideFolder",
         [](const SampleItem &item) { renameEvent(item, u"giggle.mp3"_s, u"../giggle.mp3"_s); },
         {u"3: armature \"Hero\", animation \"double_tap\": sound event \"../giggle.mp3\" leads "
          u"out of the item folder"_s}},
        {"soundNotMp3",
         overwrite("tweet.mp3", QByteArray(4000, 'x')),
         {u"tweet.mp3: not a playable MP3: *"_s}},
        {"effectUnknown",
         [](const SampleItem &item) {
             renameEvent(item, u"show(dandelion, 6)"_s, u"show(dandelions, 6)"_s);
         },
         {intro +
          u"effect command \"show(dandelions, 6)\" names effect \"dandelions\", which is "
          u"not one of: "_s +
          EffectNames}},
        {"effectNameWithBlank",
         [](const SampleItem &item) {
             renameEvent(item, u"show(dandelion, 6)"_s, u"show( dandelion, 6)"_s);
         },
         {intro +
          u"effect command \"show( dandelion, 6)\" names effect \" dandelion\", which is "
          u"not one of: "_s +
          EffectNames}},
        {"animationCommandUnknownSlot",
         [](const SampleItem &item) {
             renameEvent(item, u"play(hero,wave)"_s, u"play(heroes,wave)"_s);
         },
         {intro + u"animation command \"play(heroes,wave)\" names \"heroes\", which is neither "
                  u"\"scene\" nor a slot holding an armature"_s}},
        {"animationCommandUnknownAnimation",
         [](const SampleItem &item) {
             renameEvent(item, u"play(hero,wave)"_s, u"play(hero, wave)"_s);
         },
         {intro + u"animation command \"play(hero, wave)\" names animation \" wave\", which "
                  u"\"hero\" lacks"_s}},
        {"animationCommandOneParameter",
         [](const SampleItem &item) { renameEvent(item, u"play(hero,wave)"_s, u"play(hero)"_s); },
         {intro + u"animation command \"play(hero)\" needs two parameters, an armature and an "
                  u"animation"_s}},
    };
}

void expectLines(const QStringList &lines, const QStringList &expected) {
    ASSERT_EQ(lines.size(), expected.size()) << lines.join(u'\n').toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (expected[i].endsWith(u'*'))
            EXPECT_TRUE(lines[i].startsWith(expected[i].chopped(1))) << lines[i].toStdString();
        else
            EXPECT_EQ(lines[i].toStdString(), expected[i].toStdString());
    }
}

struct CheckRun {
    int exitCode = -1;
    QStringList lines;
    QByteArray errors;
};

// The real executable, where no display exists: a window or a GUI platform would fail there.
CheckRun runCheck(const QString &folder) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PELORIN_EXECUTABLE), {u"--check"_s, folder});
    CheckRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.lines = output.split(u'\n', Qt::SkipEmptyParts);
    run.errors = process.readAllStandardError();
    return run;
}

// The item folder as the package an author would upload.
QString packageOf(const SampleItem &item, const QTemporaryDir &where) {
    QList<ArchiveEntry> entries;
    QDirIterator it(item.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QByteArray name = QDir(item.path()).relativeFilePath(file).toUtf8();
        if (it.fileInfo().isDir()) {
            entries.append({name + '/', {}, ArchiveEntry::Kind::Directory});
            continue;
        }
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            return {};
        entries.append({name, input.readAll()});
    }
    const QString archive = where.filePath(u"package.zip"_s);
    return writeArchive(archive, entries) ? archive : QString();
}

class SoundItemTest : public testing::TestWithParam<const char *> {};

TEST_P(SoundItemTest, HasNothingToFix) {
    const SampleItem item{QLatin1String(GetParam())};
    ASSERT_TRUE(item.isValid());
    EXPECT_EQ(PackageChecker::check(item.path()), QStringList());
}

TEST_P(SoundItemTest, HasNothingToFixAsAPackage) {
    const QString package =
        QStringLiteral(PELORIN_CATALOGUE_DIR "/packages/1x/%1.zip").arg(QLatin1String(GetParam()));
    ASSERT_TRUE(QFileInfo(package).isFile()) << package.toStdString();
    EXPECT_EQ(PackageChecker::check(package), QStringList());
}

INSTANTIATE_TEST_SUITE_P(PackageCheck, SoundItemTest,
                         testing::Values("101", "102", "103", "104", "105", "106", "107", "108",
                                         "109"));

TEST(PackageCheckProgram, SoundItemExitsZeroWithoutLinesAndWithoutDisplay) {
    const SampleItem item;
    ASSERT_TRUE(item.isValid());
    const CheckRun run = runCheck(item.path());
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines, QStringList());
}

class FaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, NamesTheFault) {
    const SampleItem item;
    ASSERT_TRUE(item.isValid());
    GetParam().fault(item);
    expectLines(PackageChecker::check(item.path()), GetParam().expected);
}

TEST_P(FaultTest, ProgramPrintsTheFaultAndExitsOne) {
    const SampleItem item;
    ASSERT_TRUE(item.isValid());
    GetParam().fault(item);
    const CheckRun run = runCheck(item.path());
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    expectLines(run.lines, GetParam().expected);
}

TEST_P(FaultTest, NamesTheFaultOfAPackage) {
    const SampleItem item;
    ASSERT_TRUE(item.isValid());
    GetParam().fault(item);
    const QTemporaryDir where;
    const QString package = packageOf(item, where);
    ASSERT_FALSE(package.isEmpty());
    expectLines(PackageChecker::check(package), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(PackageCheck, FaultTest, testing::ValuesIn(faultCases()),
                         [](const auto &info) { return std::string(info.param.name); });

struct RefusedPackage {
    const char *name;
    QList<ArchiveEntry> entries;
    // What the one line must say after "<package>: the installer refuses it: ".
    QString reason;
};

void PrintTo(const RefusedPackage &c, std::ostream *os) {
    *os << c.name;
}

class RefusedPackageTest : public testing::TestWithParam<RefusedPackage> {};

// The check an author runs before uploading refuses what the installer would, and says why.
TEST_P(RefusedPackageTest, ProgramSaysWhyAndExitsOne) {
    const QTemporaryDir where;
    const QString package = where.filePath(u"package.zip"_s);
    ASSERT_TRUE(writeArchive(package, GetParam().entries));
    const CheckRun run = runCheck(package);
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    expectLines(run.lines, {package + u": the installer refuses it: "_s + GetParam().reason});
}

INSTANTIATE_TEST_SUITE_P(
    PackageCheck, RefusedPackageTest,
    testing::Values(RefusedPackage{"ManySmallBombs", manySmallBombs(), u"the package expands *"_s},
                    RefusedPackage{"ParentStep",
                                   {{"1", "one"}, {"../escape", "out"}},
                                   u"entry 1 has a name that leads outside the item folder"_s},
                    RefusedPackage{"FoldersOnly",
                                   {{"a/", {}, ArchiveEntry::Kind::Directory}},
                                   u"the package holds no files"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PackageCheck, FolderThatIsNotThere) {
    const QString missing = QDir::temp().filePath(u"pelorin-no-such-item"_s);
    EXPECT_EQ(PackageChecker::check(missing), QStringList{missing + u": not a folder"_s});
}

} // namespace
