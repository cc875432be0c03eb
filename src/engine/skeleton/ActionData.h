#pragma once

#include <QString>

// One action or event of the data: a default action, a nested-armature override, or an
// entry of an animation's action timeline.
struct ActionData {
    enum class Type { Play, FadeIn, GotoAndStop, Stop, FadeOut, Frame, Sound };

    Type type = Type::Play;
    // The animation for play-like actions, the event's or sound's name otherwise.
    QString name;
    QString bone;
    QString slot;
    // Frame offset for gotoAndPlay/gotoAndStop; −1 = start of the animation.
    double time = -1.0;
    // −1 = the animation's own playTimes.
    int playTimes = -1;

    bool isEvent() const { return type == Type::Frame || type == Type::Sound; }
};
