// Draws the application folder's pictures: the texture sets, the splash images and the
// particle images, and copies the particle configurations next to them.

#include "AtlasPacker.h"
#include "Logotype.h"
#include "ParticleTextures.h"
#include "StarlingAtlas.h"
#include "UiTextures.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSaveFile>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAssetGen, "pelorin.assetgen")

namespace {

QString loadFamily(const QString &file) {
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qCCritical(lcAssetGen) << "cannot load font" << file;
        return {};
    }
    return families.first();
}

bool writeImage(const QImage &image, const QString &path) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           image.convertToFormat(QImage::Format_ARGB32).save(&file, "PNG") && file.commit();
}

bool copyFile(const QString &from, const QString &to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    return target.open(QIODevice::WriteOnly) && target.write(source.readAll()) == source.size() &&
           target.commit();
}

} // namespace

int main(int argc, char *argv[]) {
    // Fonts need a platform, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption outOption(u"out"_s, u"application folder to fill"_s, u"dir"_s);
    const QCommandLineOption fontOption(u"persian-font"_s, u"the embedded font"_s, u"file"_s);
    const QCommandLineOption boldOption(u"persian-bold-font"_s, u"its bold face"_s, u"file"_s);
    const QCommandLineOption latinOption(u"latin-font"_s, u"font of the Latin name"_s, u"file"_s);
    const QCommandLineOption pexOption(u"particles"_s, u"folder of the .pex files"_s, u"dir"_s);
    parser.addOptions({outOption, fontOption, boldOption, latinOption, pexOption});
    parser.addHelpOption();
    parser.process(app);
    for (const auto &option : {outOption, fontOption, boldOption, latinOption, pexOption}) {
        if (!parser.isSet(option)) {
            qCCritical(lcAssetGen) << "missing option" << option.names().first();
            return 2;
        }
    }
    const QString out = parser.value(outOption);

    const QString persian = loadFamily(parser.value(fontOption));
    const QString persianBold = loadFamily(parser.value(boldOption));
    const QString latin = loadFamily(parser.value(latinOption));
    if (persian.isEmpty() || persianBold.isEmpty() || latin.isEmpty())
        return 1;

    QString error;
    for (int scale = 1; scale <= 3; ++scale) {
        const QString textures = out + u"/textures/%1x"_s.arg(scale);
        AtlasPacker asset;
        UiTextures::addAssetTextures(asset, scale, persian);
        AtlasPacker like;
        UiTextures::addLikeFrames(like, scale);
        AtlasPacker instagram;
        UiTextures::addInstagramFrames(instagram, scale);
        if (!writeStarlingAtlas(asset, textures, u"asset"_s, &error) ||
            !writeStarlingAtlas(like, textures, u"like"_s, &error) ||
            !writeStarlingAtlas(instagram, textures, u"instagram"_s, &error)) {
            qCCritical(lcAssetGen) << error;
            return 1;
        }
        const QString splash = out + u"/images/%1x/logotype.png"_s.arg(scale);
        // The splash spans a stage 1080 / (4 - n) pixels wide, so its sets are not n times apart.
        const qreal splashPixelsPerPoint = 3.0 / (4 - scale);
        if (!writeImage(Logotype::draw(splashPixelsPerPoint, persian, latin), splash)) {
            qCCritical(lcAssetGen) << "cannot write" << splash;
            return 1;
        }
    }

    const QString particles = out + u"/particles"_s;
    for (const QString &effect : ParticleTextures::effectNames()) {
        const QString image = particles + u'/' + effect + u".png"_s;
        const QString config = effect + u".pex"_s;
        if (!writeImage(ParticleTextures::draw(effect), image) ||
            !copyFile(parser.value(pexOption) + u'/' + config, particles + u'/' + config)) {
            qCCritical(lcAssetGen) << "cannot write effect" << effect;
            return 1;
        }
    }
    return 0;
}
