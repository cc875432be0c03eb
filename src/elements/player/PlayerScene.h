#pragma once

#include "core/DisplayMetrics.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Juggler.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/WorldClock.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class AppSettings;
class Content;
class DisplayView;

// The scene of one item folder: file "2" as the background as soon as it is decoded, then,
// from load(), files "3"–"5" registered with the skeleton factory and the scene built on them
// once all three are usable. Its frames advance the scene's animations.
//
// Phases: Built → Loading (load()) → SceneBuilt (the last of files "3"–"5") → AudioLoaded
// (the track has loaded); close() ends any of them in Closed.
class PlayerScene : public QObject {
    Q_OBJECT

public:
    enum class Phase { Built, Loading, SceneBuilt, AudioLoaded, Closed };
    Q_ENUM(Phase)

    // The world clock's step on each displayed frame that takes the view's fixed step.
    static constexpr double FrameStep = 0.01667;

    enum class ItemFile { Skeleton, Atlas, Texture, Background };
    // Starts loading one file of the item folder. The future's result is its bytes
    // (QByteArray) or its decoded image (QImage), or an invalid value when it cannot be read;
    // a future without a result counts as unreadable. It may be finished already.
    using FileLoader = std::function<QFuture<QVariant>(const QString &path, ItemFile file)>;

    // `recognisers`: whether the scene answers gestures. Without a loader the files are read
    // and decoded on worker threads.
    PlayerScene(const QString &itemid, const QString &itemFolder, AppSettings &settings,
                const DisplayMetrics &metrics, bool recognisers, FileLoader loader = {},
                QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    // Between the scene's building and close().
    bool runs() const { return m_phase == Phase::SceneBuilt || m_phase == Phase::AudioLoaded; }

    DisplayObjectContainer *display() const { return m_display; }
    SkeletonFactory &factory() { return m_factory; }
    WorldClock &worldClock() { return m_worldClock; }
    Content *content() const { return m_content; }

    // The view's tree shows the background and the scene, and its frames drive them.
    void attachView(DisplayView *view);
    // Loads files "3"–"5"; only once, from Built.
    void load();
    // Stops and takes down the scene; loads finishing later find nothing to do.
    void close();
    // One displayed frame.
    void onEnterFrame(double seconds);

Q_SIGNALS:
    void phaseChanged();
    // The scene exists; its track starts loading.
    void built(Content *content);

private:
    static FileLoader backgroundLoader();
    void setPhase(Phase phase);
    void loadFile(const QString &name, ItemFile file);
    void onFileLoaded(ItemFile file, const QVariant &result);
    void takeSkeleton(const QVariant &result);
    void registerAtlas();
    void build();
    void showBackground(const QImage &image);

    const QString m_itemid;
    const QString m_itemFolder;
    AppSettings &m_settings;
    const DisplayMetrics m_metrics;
    const bool m_recognisers;
    FileLoader m_loader;
    SkeletonFactory m_factory;
    WorldClock m_worldClock;
    Juggler m_effects;
    QPointer<DisplayObjectContainer> m_display;
    QPointer<DisplayView> m_view;
    bool m_skeletonTaken = false;
    std::optional<QByteArray> m_atlasText;
    std::optional<QImage> m_atlasImage;
    Content *m_content = nullptr;
    Phase m_phase = Phase::Built;
};
