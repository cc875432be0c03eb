#pragma once

#include "engine/gestures/LongPressGesture.h"
#include "engine/gestures/TapGesture.h"

#include <QObject>
#include <QPointer>
#include <QString>

class AppSettings;

// The player's child lock: a tap on its button locks, a hold of 2.5 s unlocks. While locked the
// player refuses its transport, dialogs and leaving; the scene keeps reacting. The lock dims the
// guarded controls through `controlsOpacity`, and tells the player which notice to show.
class ChildLock : public QObject {
    Q_OBJECT

public:
    enum class State { Unlocked, Locked };

    static constexpr int HoldMs = 2500;
    static constexpr int DimMs = 500;
    static constexpr double DimmedOpacity = 0.3;

    static QString lockedNotice();
    static QString refusedNotice();
    static QString holdNotice();
    static QString unlockedNotice();

    // Starts unlocked, and so does the settings' child lock, which follows the state.
    explicit ChildLock(AppSettings &settings, QObject *parent = nullptr);
    ~ChildLock() override;

    State state() const { return m_state; }
    bool isLocked() const { return m_state == State::Locked; }
    double controlsOpacity() const { return m_opacity; }

    // Puts the tap and hold recognisers on the button (a display object or a Qt Quick item).
    void attach(QObject *button);
    void release();

    // The recognisers' reactions.
    void childlockButtonTap();
    void childlockButtonHold();

Q_SIGNALS:
    void stateChanged();
    void controlsOpacityChanged();
    void notice(const QString &message);

private:
    void setState(State state);
    void setControlsOpacity(double opacity);

    AppSettings &m_settings;
    State m_state = State::Unlocked;
    double m_opacity = 1.0;
    QPointer<TapGesture> m_tap;
    QPointer<LongPressGesture> m_hold;
};
