/*
 * Loads an item folder's files through a replaceable loader, registers them with the skeleton
 * factory and builds a Content from them inside m_display. Every load returns through
 * onFileLoaded(), which takes the three scene files in any order and calls build() once skeleton
 * and atlas are both registered. The phase guards the sequence: scene files count only in Loading,
 * and frames advance the clocks only while runs() holds. When a scene file is unusable, the phase
 * stays at Loading until close().
 */
#include "elements/player/PlayerScene.h"

#include "core/Content.h"
#include "core/EffectPlacement.h"
#include "engine/display/DisplayView.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Texture.h"
#include "engine/gestures/GestureInput.h"
#include "engine/skeleton/DragonBonesData.h"
#include "utils/Logging.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// Files "3" to "5" are registered with the factory under this one name.
const QString DataName = u"content"_s;
const QString SceneName = QLatin1String(EffectPlacement::RootArmature);
// Item files are small (a few megabytes); anything far larger is not an item file.
constexpr qint64 MaxItemFileBytes = 256LL * 1024 * 1024;

// An invalid QVariant stands for each failure: a file that cannot be opened, one over the limit,
// or an image that cannot be decoded. An empty skeleton or atlas file is no failure here; its
// empty QByteArray goes on to the parser.
QVariant readItemFile(const QString &path, PlayerScene::ItemFile file) {
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly) || input.size() > MaxItemFileBytes)
        return {};
    const QByteArray bytes = input.readAll();
    if (file == PlayerScene::ItemFile::Skeleton || file == PlayerScene::ItemFile::Atlas)
        return bytes;
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {};
    return image;
}

} // namespace

PlayerScene::PlayerScene(const QString &itemid, const QString &itemFolder, AppSettings &settings,
                         const DisplayMetrics &metrics, bool recognisers, FileLoader loader,
                         QObject *parent)
    : QObject(parent)
    , m_itemid(itemid)
    , m_itemFolder(itemFolder)
    , m_settings(settings)
    , m_metrics(metrics)
    , m_recognisers(recognisers)
    , m_loader(loader ? std::move(loader) : backgroundLoader())
    , m_display(new DisplayObjectContainer(this)) {
    // The background stays white until file "2" has been decoded.
    m_display->addChild(new Quad(m_metrics.stageWidth, m_metrics.stageHeight, Qt::white));
    loadFile(u"2"_s, ItemFile::Background);
}

PlayerScene::FileLoader PlayerScene::backgroundLoader() {
    return [](const QString &path, ItemFile file) {
        return QtConcurrent::run([path, file] { return readItemFile(path, file); });
    };
}

void PlayerScene::setPhase(Phase phase) {
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void PlayerScene::attachView(DisplayView *view) {
    // After close() m_display is null, so a closed scene can no longer be attached.
    if (!view || view == m_view || !m_display)
        return;
    m_view = view;
    view->root()->addChild(m_display);
    connect(view, &DisplayView::enterFrame, this, &PlayerScene::onEnterFrame);
    // The QPointer lets the view ask even after the scene has been destroyed. The answer is false
    // before build() and after close(), when there is no content.
    view->setFrameDemand([self = QPointer<PlayerScene>(this)] {
        return self && self->m_content && !self->m_content->isStill();
    });
    GestureInput::forDisplayView(view);
}

void PlayerScene::loadFile(const QString &name, ItemFile file) {
    // The watcher is the scene's child: a load finishing after the scene is gone reaches
    // nothing. It reports on the event thread even for a future that is finished already, so
    // no completion can arrive before load() has finished.
    auto *watcher = new QFutureWatcher<QVariant>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, file] {
        const QFuture<QVariant> future = watcher->future();
        // Deleted later because the watcher is still emitting the signal that runs this handler.
        watcher->deleteLater();
        onFileLoaded(file,
                     future.isValid() && future.isResultReadyAt(0) ? future.result() : QVariant());
    });
    watcher->setFuture(m_loader(QDir(m_itemFolder).filePath(name), file));
}

void PlayerScene::load() {
    if (m_phase != Phase::Built)
        return;
    // Comes before the loads, since onFileLoaded() drops scene files in any other phase.
    setPhase(Phase::Loading);
    loadFile(u"3"_s, ItemFile::Skeleton);
    loadFile(u"4"_s, ItemFile::Atlas);
    loadFile(u"5"_s, ItemFile::Texture);
}

void PlayerScene::showBackground(const QImage &image) {
    if (!m_display || m_display->numChildren() == 0)
        return;
    auto *background = new Image(Texture::fromImage(image));
    background->setWidth(m_metrics.stageWidth);
    background->setHeight(m_metrics.stageHeight);
    // The picture takes over index 0 from the white quad, so it keeps that place even when it is
    // decoded after the scene has added its own children.
    m_display->removeChildAt(0, true);
    m_display->addChildAt(background, 0);
    // Until the scene is built the frame demand is false, so the new picture has to request its
    // own update.
    if (m_view)
        m_view->update();
}

void PlayerScene::onFileLoaded(ItemFile file, const QVariant &result) {
    // Handled apart from the scene files because it may arrive in any phase, before load() or
    // after build(). A failure leaves the white quad in place and does not hold up the scene.
    if (file == ItemFile::Background) {
        if (m_phase == Phase::Closed)
            return;
        if (result.canConvert<QImage>())
            showBackground(result.value<QImage>());
        else
            qCWarning(lcPlayer) << "no background picture for item" << m_itemid;
        return;
    }
    // A load that finishes after close() (the user left while it ran) finds nothing to do.
    if (m_phase != Phase::Loading)
        return;
    switch (file) {
    case ItemFile::Skeleton:
        takeSkeleton(result);
        break;
    case ItemFile::Atlas:
        if (result.typeId() != QMetaType::QByteArray)
            break;
        m_atlasText = result.toByteArray();
        registerAtlas();
        break;
    case ItemFile::Texture:
        if (!result.canConvert<QImage>())
            break;
        m_atlasImage = result.value<QImage>();
        registerAtlas();
        break;
    case ItemFile::Background:
        break;
    }
    // Tested after each scene file because their order is not fixed. If texture, skeleton and
    // atlas arrive in that order, the first two leave the atlas unregistered and the third
    // registers it and builds. build() leaves Loading, so it cannot run twice.
    if (m_skeletonTaken && !m_factory.getTextureAtlasData(DataName).isEmpty())
        build();
}

void PlayerScene::takeSkeleton(const QVariant &result) {
    if (result.typeId() != QMetaType::QByteArray)
        return;
    QString error;
    const DragonBonesData *data =
        m_factory.parseDragonBonesData(result.toByteArray(), DataName, &error);
    if (!data) {
        qCWarning(lcPlayer) << "item" << m_itemid << "skeleton data unusable:" << error;
        return;
    }
    // Without its root armature there is no scene to build, and nothing to play.
    if (!data->armature(SceneName)) {
        qCWarning(lcPlayer) << "item" << m_itemid << "has no armature" << SceneName;
        // Taken out of the factory again, and m_skeletonTaken stays false, so build() never runs
        // on this data.
        m_factory.removeDragonBonesData(DataName);
        return;
    }
    m_skeletonTaken = true;
}

void PlayerScene::registerAtlas() {
    // Registered once, when the later of the atlas text and its image arrives.
    if (!m_atlasText || !m_atlasImage)
        return;
    QString error;
    // A failure is only logged here; onFileLoaded() learns whether the atlas is usable by asking
    // the factory for it.
    if (!m_factory.parseTextureAtlasData(*m_atlasText, *m_atlasImage, DataName, &error))
        qCWarning(lcPlayer) << "item" << m_itemid << "atlas unusable:" << error;
}

void PlayerScene::build() {
    // Listeners to phaseChanged run here while content() is still null; those that need the
    // content wait for built().
    setPhase(Phase::SceneBuilt);
    ContentHost host;
    host.factory = &m_factory;
    host.dataName = DataName;
    host.worldClock = &m_worldClock;
    host.container = m_display;
    host.juggler = &m_effects;
    host.itemFolder = m_itemFolder;
    host.recognisers = m_recognisers;
    host.metrics = m_metrics;
    host.settings = &m_settings;
    m_content = new Content(m_itemid, host, nullptr, this);
    connect(m_content, &Content::contentLoaded, this, [this] {
        // Only the step from SceneBuilt is taken, so a repeated contentLoaded leaves the phase
        // alone.
        if (m_phase == Phase::SceneBuilt)
            setPhase(Phase::AudioLoaded);
    });
    Q_EMIT built(m_content);
}

void PlayerScene::onEnterFrame(double seconds) {
    if (!runs())
        return;
    // The two clocks differ: a frame of 0.05 seconds moves the world clock by 0.01667 and the
    // effects by the full 0.05.
    m_worldClock.advanceTime(FrameStep);
    m_effects.advanceTime(seconds);
}

void PlayerScene::close() {
    // Set first, so that runs() is already false and frames and late loads are ignored during the
    // teardown.
    setPhase(Phase::Closed);
    if (m_content) {
        // The content goes before the display and the factory, because build() gave it pointers to
        // both.
        m_content->stop();
        disconnect(m_content, nullptr, this, nullptr);
        m_content->unload();
        m_content->deleteLater();
        // The object itself lives on until the event loop deletes it, so the pointer is cleared
        // now; a second close() then skips this block.
        m_content = nullptr;
    }
    if (m_display)
        m_display->dispose();
    m_display.clear();
    m_factory.clear(true);
}
