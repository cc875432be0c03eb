#pragma once

#include "elements/player/PlayerLayout.h"

#include <QObject>
#include <QPointer>

class AppSettings;
class PopUpManager;
class Tutor;

// The player's one-time hints, of which show() opens the first still due: the tap hint (a
// message dialog over the scene), then the child lock's, the settings' and the timer's (callouts
// at their buttons). Each is shown once in the application's life.
class PlayerHint : public QObject {
    Q_OBJECT

public:
    PlayerHint(AppSettings &settings, Tutor &tutor, PopUpManager &popUps,
               const PlayerLayout &layout, QObject *parent = nullptr);

    void show();
    void close();
    QObject *openHint() const { return m_hint; }

private:
    AppSettings &m_settings;
    Tutor &m_tutor;
    PopUpManager &m_popUps;
    const PlayerLayout m_layout;
    QPointer<QObject> m_hint;
};
