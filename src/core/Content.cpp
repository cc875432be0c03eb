#include "core/Content.h"

#include "core/AnimationCommand.h"
#include "core/AppSettings.h"
#include "core/EffectCommand.h"
#include "core/EffectLibrary.h"
#include "core/EffectPlacement.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Juggler.h"
#include "engine/display/Texture.h"
#include "engine/gestures/GestureManager.h"
#include "engine/gestures/LongPressGesture.h"
#include "engine/gestures/SwipeGesture.h"
#include "engine/gestures/TapGesture.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/Slot.h"
#include "engine/skeleton/WorldClock.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweener.h"
#include "utils/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString SceneName = QLatin1String(EffectPlacement::RootArmature);

} // namespace

const QStringList &Content::swipeGestureAnimations() {
    static const QStringList names{u"swipe_left"_s, u"swipe_up"_s, u"swipe_right"_s,
                                   u"swipe_down"_s};
    return names;
}

const QStringList &Content::gestureAnimations() {
    static const QStringList names =
        QStringList{u"tap"_s, u"double_tap"_s, u"long_press"_s} + swipeGestureAnimations();
    return names;
}

Content::Content(const QString &itemid, const ContentHost &host, AudioEngine *audio,
                 QObject *parent)
    : QObject(parent)
    , m_itemid(itemid)
    , m_host(host)
    , m_audio(audio ? audio : AudioEngine::instance())
    , m_timer(ProgressIntervalMs, false) {
    m_soundUrl = QUrl::fromLocalFile(QDir(m_host.itemFolder).filePath(u"1"_s)).toString();

    m_sound = new Sound(m_audio, this);
    connect(m_sound, &Sound::loadComplete, this, &Content::contentLoaded);
    m_sound->load(QUrl(m_soundUrl));
    m_soundChannel = m_sound->play(0);

    Armature *root =
        m_host.factory ? m_host.factory->buildArmature(SceneName, m_host.dataName) : nullptr;
    if (!root) {
        // Without a scene the player keeps waiting; the track still plays.
        qCWarning(lcPlayer) << "item" << itemid << "has no armature" << SceneName;
        return;
    }
    m_root = root;
    root->setParent(this);
    DisplayObjectContainer *display = root->display();
    const DisplayMetrics &metrics = m_host.metrics;
    display->setPosition(metrics.stageWidth / 2.0, metrics.stageHeight / 2.0);
    display->setScaleX(metrics.stageWidth / EffectPlacement::designWidth(metrics.scaleFactor));
    display->setScaleY(metrics.stageHeight / EffectPlacement::designHeight(metrics.scaleFactor));

    m_armatures.insert(SceneName, root);
    handleSlots(root);

    const QString start = root->defaultAnimationName();
    if (!start.isEmpty())
        updateAnimation(root, start);
    if (m_host.worldClock)
        m_host.worldClock->add(root);
    if (m_host.container)
        m_host.container->addChildAt(display, qMin(1, m_host.container->numChildren()));

    connect(&m_timer, &Timer::timeout, this, &Content::contentProgress);
    m_timer.start();
}

Content::~Content() = default;

void Content::handleSlots(Armature *armature) {
    connect(armature, &Armature::frameEvent, this,
            [this](const QString &name, Armature *sender) { onFrameEvent(name, sender); });
    connect(armature, &Armature::soundEvent, this,
            [this](const QString &name) { onSoundEvent(name); });
    if (m_host.recognisers)
        attachRecognisers(armature);

    for (Slot *slot : armature->getSlots()) {
        for (Armature *nested : slot->childArmatures()) {
            if (!m_armatures.contains(slot->name()))
                m_armatures.insert(slot->name(), nested);
            handleSlots(nested);
        }
    }
}

void Content::attachRecognisers(Armature *armature) {
    Animation *animation = armature->animation();
    DisplayObjectContainer *display = armature->display();
    QList<QPointer<Gesture>> &gestures = m_gestures[armature];
    QPointer<Armature> target(armature);

    TapGesture *tap = nullptr;
    if (animation->hasAnimation(u"tap"_s)) {
        tap = new TapGesture(display);
        gestures.append(tap);
        startBlink(display);
        connect(tap, &Gesture::recognized, this, [target] {
            if (!target)
                return;
            Tweener::instance()->completeTweens(target->display());
            updateAnimation(target, u"tap"_s);
        });
    }
    if (animation->hasAnimation(u"double_tap"_s)) {
        auto *doubleTap = new TapGesture(display);
        doubleTap->setNumTapsRequired(2);
        doubleTap->setMaxTapDelay(DoubleTapDelayMs);
        gestures.append(doubleTap);
        if (tap)
            tap->requireGestureToFail(doubleTap);
        connect(doubleTap, &Gesture::recognized, this,
                [target] { updateAnimation(target, u"double_tap"_s); });
    }
    if (animation->hasAnimation(u"long_press"_s)) {
        auto *press = new LongPressGesture(display);
        press->setMinPressDuration(LongPressMs);
        press->setAllowableMovement(GestureManager::instance()->halfInch());
        gestures.append(press);
        connect(press, &Gesture::recognized, this,
                [target] { updateAnimation(target, u"long_press"_s); });
    }
    const bool swipes =
        std::any_of(swipeGestureAnimations().begin(), swipeGestureAnimations().end(),
                    [animation](const QString &name) { return animation->hasAnimation(name); });
    if (swipes) {
        auto *swipe = new SwipeGesture(display);
        gestures.append(swipe);
        connect(swipe, &Gesture::recognized, this, [target, swipe] {
            for (const QString &name : swipeAnimations(swipe->offsetX(), swipe->offsetY()))
                updateAnimation(target, name);
        });
    }
    if (gestures.isEmpty())
        m_gestures.remove(armature);
}

void Content::startBlink(DisplayObject *display) {
    Tween *blink = Tween::alpha(display, BlinkAlpha, BlinkPassMs);
    blink->setFrom(1.0);
    blink->setRepeatCount(BlinkPasses);
    blink->setAlternate(true);
    Tweener::instance()->start(blink);
}

QList<Gesture *> Content::gesturesOf(const Armature *armature) const {
    QList<Gesture *> gestures;
    for (const QPointer<Gesture> &gesture : m_gestures.value(armature))
        if (gesture)
            gestures.append(gesture);
    return gestures;
}

QStringList Content::swipeAnimations(double offsetX, double offsetY) {
    QStringList names;
    if (offsetX > SwipeThreshold)
        names.append(u"swipe_right"_s);
    if (offsetX < -SwipeThreshold)
        names.append(u"swipe_left"_s);
    if (offsetY > SwipeThreshold)
        names.append(u"swipe_down"_s);
    if (offsetY < -SwipeThreshold)
        names.append(u"swipe_up"_s);
    return names;
}

bool Content::updateAnimation(Armature *armature, const QString &name) {
    if (!armature || armature->isDisposed())
        return false;
    Animation *animation = armature->animation();
    if (!animation->hasAnimation(name))
        return false;
    const AnimationState *last = animation->lastAnimationState();
    if (last && animation->lastAnimationName() == name && !last->isCompleted())
        return false;
    // Only the figure named: a swipe on the scene must not set off every figure in it that
    // has a swipe of its own.
    return animation->gotoAndPlayByFrame(name, 0.0, 1, Animation::Nested::Keep) != nullptr;
}

void Content::onFrameEvent(const QString &name, Armature *armature) {
    if (name.startsWith(QLatin1String(EffectCommand::Prefix)))
        showEffect(name, armature);
    else if (name.startsWith(QLatin1String(AnimationCommand::Prefix)))
        playCommand(name);
}

void Content::showEffect(const QString &eventName, Armature *sender) {
    const auto command = EffectCommand::parse(eventName);
    if (!command || !sender || !sender->display())
        return;
    const auto pex = EffectLibrary::getEffectXML(command->effect + u"XML"_s);
    const auto image = EffectLibrary::getEffectTexture(command->effect + u"Texture"_s);
    if (!pex || !image) {
        qCDebug(lcPlayer) << "no effect named" << command->effect;
        return;
    }
    ParticleSystem *effect = ParticleSystem::fromPex(*pex, Texture::fromImage(*image));
    if (!effect)
        return;
    DisplayObjectContainer *display = sender->display();
    const EffectPlacement place =
        EffectPlacement::forEffect(command->effect, sender->name(), *display, m_host.metrics);
    effect->setEmitterX(place.x);
    effect->setEmitterY(place.y);
    effect->setEmitterXVariance(place.xVariance);
    effect->setEmitterYVariance(place.yVariance);
    QPointer<Juggler> juggler = m_host.juggler;
    connect(effect, &ParticleSystem::completed, effect, [effect, juggler] {
        if (juggler)
            juggler->remove(effect);
        effect->dispose();
    });
    display->addChild(effect);
    if (juggler)
        juggler->add(effect);
    if (command->duration)
        effect->start(*command->duration);
    else
        effect->start();
}

void Content::playCommand(const QString &eventName) {
    const auto command = AnimationCommand::parse(eventName);
    if (!command)
        return;
    if (Armature *target = m_armatures.value(command->armature))
        updateAnimation(target, command->animation);
}

std::optional<QString> Content::soundEventPath(const QString &itemFolder, const QString &name) {
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(u'/') ||
        name.startsWith(u'\\'))
        return std::nullopt;
    const QString folder = QDir::cleanPath(QDir(itemFolder).absolutePath());
    const QString path = QDir::cleanPath(folder + u'/' + name);
    if (!path.startsWith(folder + u'/'))
        return std::nullopt;
    return path;
}

void Content::onSoundEvent(const QString &name) {
    const auto path = soundEventPath(m_host.itemFolder, name);
    if (!path) {
        qCWarning(lcPlayer) << "sound event outside the item folder ignored:" << name;
        return;
    }
    if (!QFileInfo(*path).isFile())
        return;
    m_audio->playOnce(QUrl::fromLocalFile(*path));
}

void Content::pause() {
    m_audio->stopAll();
    m_timer.stop();
    Q_EMIT contentPaused();
}

void Content::resume() {
    m_audio->stopAll();
    const double position = m_soundChannel ? m_soundChannel->position() : 0.0;
    if (m_sound)
        startTrack(m_sound->length() - position > EndMarginMs ? position : 0.0);
    m_timer.start();
    Q_EMIT contentResumed();
}

void Content::stop() {
    m_audio->stopAll();
    m_timer.stop();
}

void Content::trackTo(double time, bool resumeAfterTracking) {
    m_audio->stopAll();
    if (!m_sound)
        return;
    double ms = qMax(0.0, time * 1000.0);
    if (m_sound->length() > 0)
        ms = qMin(ms, m_sound->length());
    startTrack(ms);
    if (!resumeAfterTracking)
        m_audio->stopAll();
}

void Content::startTrack(double ms) {
    // Every start makes a new channel; the stopped one only held its position.
    if (m_soundChannel)
        m_soundChannel->deleteLater();
    m_soundChannel = m_sound->play(ms);
}

bool Content::isStill() const {
    return (!m_host.worldClock || m_host.worldClock->isStill()) &&
           (!m_host.juggler || m_host.juggler->count() == 0) && Tweener::instance()->isEmpty();
}

double Content::getTotalTime() const {
    return m_sound ? m_sound->length() / 1000.0 : 0.0;
}

double Content::getElapsedTime() const {
    return m_soundChannel ? m_soundChannel->position() / 1000.0 : 0.0;
}

double Content::getProgress() {
    const double length = m_sound ? m_sound->length() : 0.0;
    if (length <= 0)
        return 0;
    const double position = m_soundChannel ? m_soundChannel->position() : 0.0;
    if (length - position <= EndMarginMs) {
        if (!m_host.settings || m_host.settings->repeat()) {
            trackTo(0, true);
        } else if (m_timer.isActive()) {
            // The stopped timer makes this the only "contentStopped" of this end.
            m_timer.stop();
            Q_EMIT contentStopped();
        }
    }
    const double now = m_soundChannel ? m_soundChannel->position() : 0.0;
    return qBound(0.0, now / length, 1.0);
}

void Content::unload() {
    if (m_sound) {
        disconnect(m_sound, nullptr, this, nullptr);
        m_sound->deleteLater();
        m_sound = nullptr;
        m_soundChannel.clear();
    }
    disconnect(&m_timer, nullptr, this, nullptr);
    m_timer.stop();
    for (auto it = m_gestures.begin(); it != m_gestures.end(); ++it)
        for (const QPointer<Gesture> &gesture : it.value())
            if (gesture)
                gesture->dispose();
    m_gestures.clear();
    // Nested armatures are released with the root that holds them.
    if (m_root)
        m_root->dispose();
    m_root.clear();
    m_armatures.clear();
}
