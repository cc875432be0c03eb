#include "core/AnimationCommand.h"

#include "core/FrameEventArguments.h"

std::optional<AnimationCommand> AnimationCommand::parse(const QString &eventName) {
    const auto arguments = FrameEventArguments::split(eventName, QLatin1String(Prefix));
    if (!arguments || arguments->size() != 2)
        return std::nullopt;
    return AnimationCommand{arguments->at(0), arguments->at(1)};
}
