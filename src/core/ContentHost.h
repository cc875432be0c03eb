#pragma once

#include "core/DisplayMetrics.h"

#include <QPointer>
#include <QString>

class AppSettings;
class DisplayObjectContainer;
class Juggler;
class SkeletonFactory;
class WorldClock;

// What the scene takes from the player screen that shows it: the factory holding files "3" to
// "5" under one data name, the world clock the player advances every frame, the display
// container the scene goes into, the display engine's real-time clock for particle effects,
// the item folder, the display metrics and the shared flags (repeat). The core layer never sees
// the screen itself.
struct ContentHost {
    SkeletonFactory *factory = nullptr;
    QString dataName;
    WorldClock *worldClock = nullptr;
    QPointer<DisplayObjectContainer> container;
    QPointer<Juggler> juggler;
    QString itemFolder;
    // False on a "windows" client: no armature blinks and no gesture is recognised.
    bool recognisers = true;
    DisplayMetrics metrics;
    // Its repeat flag is read at each end of the track; without settings the track repeats.
    const AppSettings *settings = nullptr;
};
