#include "core/EffectCommand.h"

#include "core/FrameEventArguments.h"

std::optional<EffectCommand> EffectCommand::parse(const QString &eventName) {
    const auto arguments = FrameEventArguments::split(eventName, QLatin1String(Prefix));
    if (!arguments || arguments->isEmpty())
        return std::nullopt;
    EffectCommand command;
    command.effect = arguments->first();
    if (arguments->size() > 1) {
        bool ok = false;
        const double seconds = arguments->at(1).trimmed().toDouble(&ok);
        if (ok)
            command.duration = seconds;
    }
    return command;
}
