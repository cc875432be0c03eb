#pragma once

#include <QString>

#include <optional>

// A frame event "show(name[, seconds])" of the skeleton data: a particle effect to start.
struct EffectCommand {
    static constexpr char Prefix[] = "show";

    // Taken verbatim, blanks included, so that " rain" is an unknown effect.
    QString effect;
    // None: the effect emits without end.
    std::optional<double> duration;

    // None for an event name that is not an effect command.
    static std::optional<EffectCommand> parse(const QString &eventName);
};
