#pragma once

#include <QString>

// A small export of the skeleton features the sample items leave out, written as the editor
// lays out its exports ("walker/walker_ske.json", "walker_tex.json", "walker_tex.png"), so
// that the engine's tests load it from files in every checkout. The armature "walker" has a
// leg that reaches its foot through a two-bone IK chain, a cape as a mesh weighted on two
// bones, a flag as a plain mesh with a deform and a colour timeline, a z-order timeline, and
// the nested armature "Lamp" with a colour timeline of its own under a half-transparent slot.
// Its numbers are chosen so that the expected poses can be worked out by hand: the tests say
// how.
class FeatureFigure {
public:
    static constexpr const char *Name = "walker";

    // Writes the three files below folder/walker.
    static bool write(const QString &folder, QString *error);
};
