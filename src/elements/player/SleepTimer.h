#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AppSettings;
class Timer;

// The player's sleep timer: counts a chosen time down in whole seconds, blinks its label over
// the last nine, then pauses playback and lets the device sleep again.
class SleepTimer : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Counting, LastSeconds };

    static constexpr int TickMs = 1000;
    static constexpr int BlinkFromSeconds = 9;

    // `pause` is the player's pause(), answering whether it paused. The end of a countdown
    // clears the settings' keep-awake flag.
    SleepTimer(std::function<bool()> pause, AppSettings &settings, QObject *parent = nullptr);
    ~SleepTimer() override;

    State state() const { return m_state; }
    int remainingTime() const { return m_remainingTime; }
    bool labelVisible() const { return m_state != State::Idle; }
    bool blinking() const { return m_state == State::LastSeconds; }
    QString labelText() const { return m_label; }
    bool hasTimer() const { return bool(m_timer); }

    // "YES_DOIT" of the timer dialog.
    void setTimer(int hour, int minute);
    // The player closes: a running countdown ends without pausing anything.
    void cancel();

Q_SIGNALS:
    void changed();

private:
    void tick();
    void setState(State state);

    std::function<bool()> m_pause;
    AppSettings &m_settings;
    std::unique_ptr<Timer> m_timer;
    State m_state = State::Idle;
    int m_remainingTime = 0;
    QString m_label;
};
