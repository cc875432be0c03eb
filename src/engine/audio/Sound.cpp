#include "engine/audio/Sound.h"

#include "engine/EngineLogging.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/audio/SoundChannel.h"

Sound::Sound(AudioEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine ? engine : AudioEngine::instance())
    , m_buffer(std::make_shared<SoundBuffer>())
    , m_cancelled(std::make_shared<std::atomic_bool>(false)) {
    connect(m_buffer.get(), &SoundBuffer::formatKnown, this, &Sound::lengthChanged);
    connect(m_buffer.get(), &SoundBuffer::finished, this, [this] {
        Q_EMIT lengthChanged();
        Q_EMIT loadComplete();
    });
    connect(m_buffer.get(), &SoundBuffer::failed, this, [this](const QString &reason) {
        qCWarning(lcEngineAudio) << "cannot load" << m_url.toDisplayString() << reason;
        Q_EMIT lengthChanged();
        Q_EMIT loadFailed(reason);
    });
}

Sound::~Sound() {
    m_cancelled->store(true);
}

void Sound::load(const QUrl &url) {
    if (!m_url.isEmpty()) {
        qCWarning(lcEngineAudio) << "sound already loads" << m_url.toDisplayString();
        return;
    }
    m_url = url;
    if (!url.isLocalFile()) {
        // Reported from the event loop, like every other outcome of a load.
        QMetaObject::invokeMethod(
            m_buffer.get(), [buffer = m_buffer] { buffer->fail(QStringLiteral("not a file URL")); },
            Qt::QueuedConnection);
        return;
    }
    m_engine->decode(url.toLocalFile(), m_buffer, m_cancelled);
}

double Sound::length() const {
    switch (m_buffer->state()) {
    case SoundBuffer::State::Failed:
        return 0.0;
    case SoundBuffer::State::Complete:
        return double(m_buffer->frameCount()) * 1000.0 / m_buffer->sampleRate();
    case SoundBuffer::State::Loading:
        break;
    }
    return double(m_buffer->expectedFrameCount()) * 1000.0 / m_buffer->sampleRate();
}

bool Sound::isLoaded() const {
    return m_buffer->state() == SoundBuffer::State::Complete;
}

bool Sound::hasFailed() const {
    return m_buffer->state() == SoundBuffer::State::Failed;
}

SoundChannel *Sound::play(double startMs) {
    m_engine->ensureDevice();
    return new SoundChannel(m_engine, m_buffer, startMs, this);
}
