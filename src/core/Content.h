#pragma once

#include "core/ContentHost.h"
#include "engine/gestures/Gesture.h"
#include "engine/time/Timer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class Armature;
class AudioEngine;
class DisplayObject;
class Sound;
class SoundChannel;

// One installed item while it plays: its audio track is the timeline, its armatures are the
// animated scene, gestures on the armatures start their reactions, and frame and sound events
// of the animation data start effects, animations and sound effects. It answers the player's
// transport and reports through the five content events.
class Content : public QObject {
    Q_OBJECT

public:
    static constexpr int ProgressIntervalMs = 100;
    // A track this close to its end counts as finished.
    static constexpr double EndMarginMs = 100;
    static constexpr int BlinkPassMs = 1000;
    static constexpr int BlinkPasses = 10;
    static constexpr double BlinkAlpha = 0.2;
    static constexpr int DoubleTapDelayMs = 300;
    static constexpr int LongPressMs = 300;
    static constexpr double SwipeThreshold = 10;

    // The animations gestures start; a swipe recogniser is attached for any of the swipes'.
    static const QStringList &gestureAnimations();
    static const QStringList &swipeGestureAnimations();

    // Builds the scene into `host.container` and starts the audio; with no armature "scene" in
    // the data nothing is built and isBuilt() answers false.
    Content(const QString &itemid, const ContentHost &host, AudioEngine *audio = nullptr,
            QObject *parent = nullptr);
    ~Content() override;

    bool isBuilt() const { return m_armatures.contains(QLatin1String("scene")); }
    // Nothing of the scene would change on the next frame: every armature stands on a finished
    // or paused animation, no effect runs and no tween either.
    bool isStill() const;
    const QHash<QString, Armature *> &armatures() const { return m_armatures; }
    Armature *armature(const QString &name) const { return m_armatures.value(name); }
    QList<Gesture *> gesturesOf(const Armature *armature) const;
    bool isProgressRunning() const { return m_timer.isActive(); }

    void pause();
    void resume();
    void stop();
    void trackTo(double time, bool resumeAfterTracking);
    double getTotalTime() const;
    double getElapsedTime() const;
    double getProgress();
    void unload();

    // The start rule shared by gestures, animation commands and the default animation.
    static bool updateAnimation(Armature *armature, const QString &name);
    // The animations a swipe with these screen offsets starts, in test order.
    static QStringList swipeAnimations(double offsetX, double offsetY);
    // The file a sound event names, or none when the name is absolute or leaves the folder.
    static std::optional<QString> soundEventPath(const QString &itemFolder, const QString &name);

Q_SIGNALS:
    // The audio track has loaded.
    void contentLoaded();
    // Every ProgressIntervalMs while the track runs.
    void contentProgress();
    void contentPaused();
    void contentResumed();
    // The track reached its end without repeat.
    void contentStopped();

private:
    void handleSlots(Armature *armature);
    void attachRecognisers(Armature *armature);
    void startBlink(DisplayObject *display);
    void onFrameEvent(const QString &name, Armature *armature);
    void onSoundEvent(const QString &name);
    void showEffect(const QString &eventName, Armature *sender);
    void playCommand(const QString &eventName);
    void startTrack(double ms);

    QString m_itemid;
    ContentHost m_host;
    AudioEngine *m_audio;
    QString m_soundUrl;
    Sound *m_sound = nullptr;
    QPointer<SoundChannel> m_soundChannel;
    QHash<QString, Armature *> m_armatures;
    QPointer<Armature> m_root;
    QHash<const Armature *, QList<QPointer<Gesture>>> m_gestures;
    Timer m_timer;
};
