#pragma once

#include <QString>

#include <optional>

// A frame event "play(armature,animation)" of the skeleton data: an animation to start on an
// armature of the scene, named by "scene" or by the slot that holds it.
struct AnimationCommand {
    static constexpr char Prefix[] = "play";

    // Both verbatim, blanks included.
    QString armature;
    QString animation;

    // None unless the event is an animation command with exactly two parameters.
    static std::optional<AnimationCommand> parse(const QString &eventName);
};
