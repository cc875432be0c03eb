#include "engine/audio/SinkAudioOutput.h"

#include "engine/EngineLogging.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/MixerDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace {
constexpr qint64 BytesPerFrame = AudioMixer::ChannelCount * qint64(sizeof(qint16));
} // namespace

SinkAudioOutput::SinkAudioOutput(QObject *parent)
    : AudioOutput(parent) {}

SinkAudioOutput::~SinkAudioOutput() {
    stop();
}

bool SinkAudioOutput::deviceExists() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool SinkAudioOutput::start(AudioMixer *mixer) {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        m_failure = QStringLiteral("no default audio output device");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(AudioMixer::SampleRate);
    format.setChannelCount(AudioMixer::ChannelCount);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        m_failure = QStringLiteral("audio device %1 refuses 44.1 kHz 16-bit stereo")
                        .arg(device.description());
        return false;
    }
    m_device = std::make_unique<MixerDevice>(mixer);
    // Unbuffered: a buffered QIODevice would mix a whole read-ahead chunk that the sink has not
    // asked for, audio that is neither counted as pending nor heard yet.
    m_device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setBufferSize(qsizetype(AudioMixer::SampleRate * BufferMs / 1000 * BytesPerFrame));
    m_sink->start(m_device.get());
    if (m_sink->error() != QAudio::NoError) {
        m_failure = QStringLiteral("audio device %1 did not start (error %2)")
                        .arg(device.description())
                        .arg(int(m_sink->error()));
        stop();
        return false;
    }
    m_failure.clear();
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &SinkAudioOutput::onStateChanged);
    return true;
}

void SinkAudioOutput::onStateChanged() {
    if (!m_sink || m_sink->state() != QAudio::StoppedState || m_sink->error() == QAudio::NoError)
        return;
    qCWarning(lcEngineAudio) << "audio device stopped:" << m_sink->error();
    // The sink reports this from inside its own call stack; it is released from the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            stop();
            Q_EMIT lost();
        },
        Qt::QueuedConnection);
}

void SinkAudioOutput::stop() {
    if (m_sink) {
        disconnect(m_sink.get(), nullptr, this, nullptr);
        m_sink->stop();
    }
    m_sink.reset();
    m_device.reset();
}

qint64 SinkAudioOutput::pendingFrames() const {
    if (!m_sink || m_sink->state() == QAudio::StoppedState)
        return 0;
    return qMax<qint64>(0, (m_sink->bufferSize() - m_sink->bytesFree()) / BytesPerFrame);
}
