#include "core/PackageChecker.h"

#include "core/AnimationCommand.h"
#include "core/Content.h"
#include "core/EffectCommand.h"
#include "core/EffectLibrary.h"
#include "core/EffectPlacement.h"
#include "core/PackageUnpacker.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/skeleton/SkeletonFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString DataName = u"item"_s;
const QString SceneName = QLatin1String(EffectPlacement::RootArmature);

QString quoted(const QString &text) {
    return u'"' + text + u'"';
}

// Line and column (from 1, in characters) of a byte offset, as an editor shows them.
QString positionOf(const QByteArray &bytes, qsizetype offset) {
    offset = qBound(qsizetype(0), offset, bytes.size());
    const QByteArray before = bytes.left(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const auto line = before.count('\n') + 1;
    const auto column = QString::fromUtf8(before.mid(lineStart)).size() + 1;
    return u"line %1, column %2"_s.arg(line).arg(column);
}

// Why the file does not play as an MP3, or none when it does. Only the frame scan and the
// first decoded block are needed to know.
std::optional<QString> mp3Fault(const QString &path) {
    std::atomic_bool enough = false;
    std::optional<QString> fault;
    Mp3Decoder::Handler handler;
    handler.format = [](int, int, qint64) {};
    handler.block = [&enough](std::vector<qint16> &&) { enough = true; };
    handler.finished = [] {};
    handler.failed = [&fault](const QString &reason) { fault = reason; };
    // Any output rate will do: the question is only whether the stream decodes.
    constexpr int outputRate = 44100;
    Mp3Decoder::decode(path, outputRate, enough, handler);
    return fault;
}

class Checker {
public:
    explicit Checker(const QString &folder)
        : m_folder(QDir(folder).absolutePath()) {}

    QStringList run() {
        if (!QFileInfo(m_folder).isDir()) {
            add(m_folder, u"not a folder"_s);
            return m_lines;
        }
        checkAudio(u"1"_s);
        if (const auto bytes = read(u"2"_s))
            decodePicture(u"2"_s, *bytes);
        const auto skeleton = readJson(u"3"_s);
        const auto atlas = readJson(u"4"_s);
        std::optional<QImage> page;
        if (const auto bytes = read(u"5"_s))
            page = decodePicture(u"5"_s, *bytes);

        if (skeleton) {
            QString error;
            m_data = m_factory.parseDragonBonesData(*skeleton, DataName, &error);
            if (!m_data)
                add(u"3"_s, error);
            else
                for (const QString &problem : m_data->problems())
                    add(u"3"_s, problem);
        }
        if (atlas && page)
            registerAtlas(*atlas, *page);
        if (m_data)
            checkScene();
        return m_lines;
    }

private:
    void add(const QString &file, const QString &message) {
        const QString line = file + u": "_s + message;
        if (!m_seen.contains(line)) {
            m_seen.insert(line);
            m_lines.append(line);
        }
    }

    QString path(const QString &file) const { return QDir(m_folder).filePath(file); }

    std::optional<QByteArray> read(const QString &file) {
        const QFileInfo info(path(file));
        if (!info.exists()) {
            add(file, u"missing"_s);
            return std::nullopt;
        }
        QFile input(info.filePath());
        if (!info.isFile() || !input.open(QIODevice::ReadOnly)) {
            add(file, u"cannot be read"_s);
            return std::nullopt;
        }
        return input.readAll();
    }

    std::optional<QJsonDocument> readJson(const QString &file) {
        const auto bytes = read(file);
        if (!bytes)
            return std::nullopt;
        QJsonParseError error;
        QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
        if (error.error != QJsonParseError::NoError) {
            add(file, u"JSON error at %1: %2"_s.arg(positionOf(*bytes, error.offset),
                                                    error.errorString()));
            return std::nullopt;
        }
        return document;
    }

    std::optional<QImage> decodePicture(const QString &file, const QByteArray &bytes) {
        QImage image = QImage::fromData(bytes);
        if (image.isNull()) {
            add(file, u"not a picture the player can decode (PNG or JPEG)"_s);
            return std::nullopt;
        }
        return image;
    }

    void checkAudio(const QString &file) {
        const QFileInfo info(path(file));
        if (!info.exists())
            add(file, u"missing"_s);
        else if (!info.isFile() || !info.isReadable())
            add(file, u"cannot be read"_s);
        else if (const auto fault = mp3Fault(info.filePath()))
            add(file, u"not a playable MP3: "_s + *fault);
    }

    void registerAtlas(const QJsonDocument &atlas, const QImage &page) {
        QString error;
        const TextureAtlasData *data =
            m_factory.parseTextureAtlasData(atlas, page, DataName, &error);
        if (!data) {
            add(u"4"_s, error);
            return;
        }
        m_atlasRegistered = true;
        // The runtime skips regions it cannot cut from the page; their displays draw nothing.
        for (const QJsonValue &value : atlas.object().value(u"SubTexture"_s).toArray()) {
            const QString name = value.toObject().value(u"name"_s).toString();
            if (name.isEmpty())
                add(u"4"_s, u"a SubTexture has no name"_s);
            else if (!data->texture(name))
                add(u"4"_s, u"SubTexture %1 has no area inside image 5 (%2×%3)"_s.arg(quoted(name))
                                .arg(page.width())
                                .arg(page.height()));
        }
    }

    void checkScene() {
        const ArmatureData *scene = m_data->armature(SceneName);
        if (!scene) {
            add(u"3"_s, u"no armature %1"_s.arg(quoted(SceneName)));
            return;
        }
        const QString start = scene->defaultAnimationName();
        if (start.isEmpty())
            add(u"3"_s, u"armature %1 has no default animation"_s.arg(quoted(SceneName)));
        else if (!scene->animation(start))
            add(u"3"_s, u"armature %1 starts with animation %2, which it lacks"_s.arg(
                            quoted(SceneName), quoted(start)));

        // The scene names its armatures as Content does: "scene", then each slot holding a
        // nested armature, the first found under a name keeping it.
        m_armatures.insert(SceneName, scene);
        collect(*scene);
        for (const ArmatureData *armature : std::as_const(m_order))
            checkArmature(*armature);
    }

    void collect(const ArmatureData &armature) {
        if (m_visited.contains(armature.name))
            return;
        m_visited.insert(armature.name);
        m_order.append(&armature);
        for (const SlotData &slot : armature.slots) {
            for (const auto &display : slot.displays) {
                if (!display || display->type != DisplayData::Type::Armature)
                    continue;
                const ArmatureData *nested = m_data->armature(display->path);
                if (!nested)
                    continue;
                if (!m_armatures.contains(slot.name))
                    m_armatures.insert(slot.name, nested);
                collect(*nested);
            }
        }
    }

    void checkArmature(const ArmatureData &armature) {
        for (const SlotData &slot : armature.slots) {
            const QString where =
                u"armature %1, slot %2: "_s.arg(quoted(armature.name), quoted(slot.name));
            for (const auto &display : slot.displays) {
                if (!display)
                    continue;
                switch (display->type) {
                case DisplayData::Type::Image:
                case DisplayData::Type::Mesh:
                    if (m_atlasRegistered && !m_factory.getTexture(display->path, DataName))
                        add(u"3"_s,
                            where + u"texture %1 is not in the atlas"_s.arg(quoted(display->path)));
                    break;
                case DisplayData::Type::Armature:
                    if (!m_data->armature(display->path))
                        add(u"3"_s, where + u"nested armature %1 is not in the skeleton"_s.arg(
                                                quoted(display->path)));
                    break;
                case DisplayData::Type::BoundingBox:
                    break;
                }
            }
        }
        for (const AnimationData &animation : armature.animations) {
            const QString where =
                u"armature %1, animation %2: "_s.arg(quoted(armature.name), quoted(animation.name));
            for (const AnimationData::ActionKey &key : animation.actionKeys) {
                for (const ActionData &action : key.actions) {
                    if (action.type == ActionData::Type::Frame)
                        checkFrameEvent(where, action.name);
                    else if (action.type == ActionData::Type::Sound)
                        checkSoundEvent(where, action.name);
                }
            }
        }
    }

    void checkFrameEvent(const QString &where, const QString &name) {
        if (name.startsWith(QLatin1String(EffectCommand::Prefix))) {
            const auto command = EffectCommand::parse(name);
            const QString effect = command ? command->effect : QString();
            if (!EffectLibrary::effectNames().contains(effect))
                add(u"3"_s,
                    where + u"effect command %1 names effect %2, which is not one of: %3"_s.arg(
                                quoted(name), quoted(effect),
                                EffectLibrary::effectNames().join(u", "_s)));
        } else if (name.startsWith(QLatin1String(AnimationCommand::Prefix))) {
            const auto command = AnimationCommand::parse(name);
            if (!command) {
                add(u"3"_s, where + u"animation command %1 needs two parameters, an armature "
                                    u"and an animation"_s.arg(quoted(name)));
                return;
            }
            const ArmatureData *target = m_armatures.value(command->armature);
            if (!target)
                add(u"3"_s, where + u"animation command %1 names %2, which is neither %3 nor a "
                                    u"slot holding an armature"_s.arg(quoted(name),
                                                                      quoted(command->armature),
                                                                      quoted(SceneName)));
            else if (!target->animation(command->animation))
                add(u"3"_s,
                    where +
                        u"animation command %1 names animation %2, which %3 lacks"_s.arg(
                            quoted(name), quoted(command->animation), quoted(command->armature)));
        }
    }

    void checkSoundEvent(const QString &where, const QString &name) {
        const auto file = Content::soundEventPath(m_folder, name);
        if (!file) {
            add(u"3"_s, where + u"sound event %1 leads out of the item folder"_s.arg(quoted(name)));
            return;
        }
        if (!QFileInfo(*file).isFile()) {
            add(u"3"_s, where + u"sound event %1 names a file that is not in the folder"_s.arg(
                                    quoted(name)));
            return;
        }
        if (m_sounds.contains(*file))
            return;
        m_sounds.insert(*file);
        checkAudio(QDir(m_folder).relativeFilePath(*file));
    }

    QString m_folder;
    QStringList m_lines;
    QSet<QString> m_seen;
    SkeletonFactory m_factory;
    const DragonBonesData *m_data = nullptr;
    bool m_atlasRegistered = false;
    QHash<QString, const ArmatureData *> m_armatures;
    QSet<QString> m_visited;
    QList<const ArmatureData *> m_order;
    QSet<QString> m_sounds;
};

} // namespace

QStringList PackageChecker::check(const QString &path) {
    if (!QFileInfo(path).isFile())
        return Checker(path).run();
    // Unpacked as the installer unpacks it, with its limits: what it refuses, the check refuses.
    const QTemporaryDir unpacked;
    if (!unpacked.isValid())
        return {path + u": cannot make a folder to unpack it in: "_s + unpacked.errorString()};
    const QString folder = unpacked.filePath(u"item"_s);
    const PackageUnpacker::Result result =
        PackageUnpacker(path, folder, {}).run([](int) {}, [](const QString &) {});
    if (!result.ok)
        return {path + u": the installer refuses it: "_s + result.error};
    return Checker(folder).run();
}

void PackageChecker::print(const QStringList &lines) {
    for (const QString &line : lines)
        std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}
