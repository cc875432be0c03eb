#include "engine/audio/AudioEngine.h"

#include "engine/EngineLogging.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/audio/SinkAudioOutput.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/audio/SoundChannel.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

bool nullOutputRequested = false;
QPointer<AudioEngine> applicationEngine;

} // namespace

AudioEngine::AudioEngine(std::unique_ptr<AudioOutput> output, QObject *parent)
    : QObject(parent)
    , m_mixer(std::make_unique<AudioMixer>()) {
    m_decoders.setMaxThreadCount(2);
    m_deviceRetry.setInterval(DeviceRetryMs);
    connect(&m_deviceRetry, &QTimer::timeout, this, &AudioEngine::ensureDevice);
    connect(m_mixer.get(), &AudioMixer::mixed, this, &AudioEngine::completeHeardChannels);
    if (output)
        setOutput(std::move(output));
    else
        setNullOutput(false);
}

AudioEngine::~AudioEngine() {
    m_decoders.clear();
    m_decoders.waitForDone();
    if (m_output)
        m_output->stop();
}

AudioEngine *AudioEngine::instance() {
    if (!applicationEngine) {
        applicationEngine = new AudioEngine(
            nullOutputRequested
                ? std::make_unique<NullAudioOutput>(NullAudioOutput::Clock::RealTime)
                : nullptr,
            QCoreApplication::instance());
    }
    return applicationEngine;
}

void AudioEngine::setNullOutputRequested(bool requested) {
    nullOutputRequested = requested;
    if (applicationEngine)
        applicationEngine->setNullOutput(requested);
}

void AudioEngine::setNullOutput(bool null) {
    m_wantsDevice = !null;
    if (!null && (playsOnDevice() || openDevice()))
        return;
    if (!null) {
        // Silence is reported loudly: a missing device is a fault of the machine.
        qCWarning(lcEngineAudio) << "no usable audio device; sound is silent until one opens";
        m_deviceRetry.start();
    }
    runSilently();
}

void AudioEngine::setOutput(std::unique_ptr<AudioOutput> output) {
    m_wantsDevice = false;
    m_deviceRetry.stop();
    install(std::move(output));
    if (!m_output->start(m_mixer.get()))
        qCWarning(lcEngineAudio) << "audio output did not start";
}

void AudioEngine::install(std::unique_ptr<AudioOutput> output) {
    if (m_output) {
        disconnect(m_output.get(), nullptr, this, nullptr);
        m_output->stop();
        // The old output may be the one reporting its loss right now.
        m_output.release()->deleteLater();
    }
    m_output = std::move(output);
    connect(m_output.get(), &AudioOutput::lost, this, &AudioEngine::onOutputLost);
}

void AudioEngine::runSilently() {
    install(std::make_unique<NullAudioOutput>(NullAudioOutput::Clock::RealTime));
    m_output->start(m_mixer.get());
}

bool AudioEngine::openDevice() {
    auto sink = std::make_unique<SinkAudioOutput>();
    if (!sink->start(m_mixer.get())) {
        // Tried every few seconds: a reason is said once, and again only when it changes.
        if (sink->failure() != m_deviceFailure) {
            m_deviceFailure = sink->failure();
            qCInfo(lcEngineAudio).noquote() << m_deviceFailure;
        }
        return false;
    }
    m_deviceFailure.clear();
    install(std::move(sink));
    m_deviceRetry.stop();
    return true;
}

void AudioEngine::ensureDevice() {
    if (!m_wantsDevice || playsOnDevice())
        return;
    if (openDevice())
        qCInfo(lcEngineAudio) << "audio device opened";
}

void AudioEngine::onOutputLost() {
    // Frames still queued in the lost device count as heard: the clock goes on from there.
    qCWarning(lcEngineAudio) << "audio device lost; sound goes on silently until it is back";
    runSilently();
    if (m_wantsDevice)
        m_deviceRetry.start();
}

bool AudioEngine::playsOnDevice() const {
    return m_output && m_output->isDevice();
}

double AudioEngine::volume() const {
    return m_mixer->volume();
}

void AudioEngine::setVolume(double volume) {
    const auto bounded = float(qBound(0.0, volume, 1.0));
    if (bounded == m_mixer->volume())
        return;
    m_mixer->setVolume(bounded);
    Q_EMIT volumeChanged();
}

void AudioEngine::stopAll() {
    const std::vector<SoundChannel *> playing = m_mixer->channels();
    for (SoundChannel *channel : playing)
        channel->stop();
    const QList<Sound *> once = std::exchange(m_onceSounds, {});
    for (Sound *sound : once)
        sound->deleteLater();
}

void AudioEngine::playOnce(const QUrl &url) {
    auto *sound = new Sound(this, this);
    m_onceSounds.append(sound);
    const auto release = [this, sound] {
        if (m_onceSounds.removeOne(sound))
            sound->deleteLater();
    };
    connect(sound, &Sound::loadFailed, this, release);
    sound->load(url);
    connect(sound->play(0.0), &SoundChannel::soundComplete, this, release);
}

qint64 AudioEngine::heardFrames() const {
    const qint64 pending = m_output ? m_output->pendingFrames() : 0;
    return qMax<qint64>(0, m_mixer->mixedFrames() - pending);
}

void AudioEngine::decode(const QString &path, const std::shared_ptr<SoundBuffer> &buffer,
                         const std::shared_ptr<std::atomic_bool> &cancelled) {
    const std::weak_ptr<SoundBuffer> target = buffer;
    // Every step reaches the buffer on the event thread; a buffer gone meanwhile is skipped.
    const auto post = [this, target](auto step) {
        QMetaObject::invokeMethod(
            this,
            [target, step] {
                if (const auto alive = target.lock())
                    step(*alive);
            },
            Qt::QueuedConnection);
    };
    m_decoders.start([path, cancelled, post] {
        Mp3Decoder::Handler handler;
        handler.format = [&](int rate, int channels, qint64 frames) {
            post([=](SoundBuffer &b) { b.begin(rate, channels, frames); });
        };
        handler.block = [&](std::vector<qint16> &&interleaved) {
            auto block = std::make_shared<const std::vector<qint16>>(std::move(interleaved));
            post([block](SoundBuffer &b) { b.append(*block); });
        };
        handler.finished = [&] { post([](SoundBuffer &b) { b.finish(); }); };
        handler.failed = [&](const QString &reason) {
            post([reason](SoundBuffer &b) { b.fail(reason); });
        };
        Mp3Decoder::decode(path, AudioMixer::SampleRate, *cancelled, handler);
    });
}

void AudioEngine::completeHeardChannels() {
    const qint64 heard = heardFrames();
    std::vector<QPointer<SoundChannel>> ended;
    for (SoundChannel *channel : m_mixer->channels()) {
        if (channel->hasBeenHeardToEnd(heard))
            ended.emplace_back(channel);
    }
    for (const QPointer<SoundChannel> &channel : ended) {
        if (channel)
            channel->complete();
    }
}
