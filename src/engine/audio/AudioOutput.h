#pragma once

#include <QObject>
#include <QString>

class AudioMixer;

// Where the mixed stream goes. An output pulls frames from the mixer at its own pace and tells
// how many of the frames it has pulled are still on their way to the listener, so that channel
// positions follow what has been heard rather than what has been mixed.
class AudioOutput : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Begins pulling from `mixer`; false when the output cannot run.
    virtual bool start(AudioMixer *mixer) = 0;
    virtual void stop() = 0;
    virtual qint64 pendingFrames() const = 0;
    virtual bool isDevice() const = 0;

Q_SIGNALS:
    // The device went away while running (its sound server stopped, say); the output has
    // stopped pulling. Delivered from the event loop, never from inside start() or stop().
    void lost();
};
