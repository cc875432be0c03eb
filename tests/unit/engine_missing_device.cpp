// The audio engine on a machine without a sound device (this program runs with no sound server).

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SinkAudioOutput.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

QStringList audioMessages;

void recordAudioMessage(QtMsgType, const QMessageLogContext &context, const QString &message) {
    if (context.category && QByteArrayView(context.category) == "pelorin.audio")
        audioMessages.append(message);
}

TEST(MissingAudioDevice, IsReportedOnceWhileItIsTriedAgain) {
    if (SinkAudioOutput::deviceExists())
        GTEST_SKIP() << "this machine has a default audio output device";
    audioMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordAudioMessage);
    {
        AudioEngine engine;
        // What the retry timer and every starting sound do.
        for (int i = 0; i < 5; ++i)
            engine.ensureDevice();
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(audioMessages.count(QStringLiteral("no default audio output device")), 1)
        << audioMessages.join(u'\n').toStdString();
}

} // namespace
