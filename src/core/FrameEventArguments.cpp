#include "core/FrameEventArguments.h"

std::optional<QStringList> FrameEventArguments::split(const QString &eventName,
                                                      QLatin1String prefix) {
    if (!eventName.startsWith(prefix))
        return std::nullopt;
    QString rest = eventName;
    const QString opening = prefix + u'(';
    const qsizetype open = rest.indexOf(opening);
    if (open >= 0)
        rest.remove(open, opening.size());
    const qsizetype close = rest.indexOf(u')');
    if (close >= 0)
        rest.remove(close, 1);
    return rest.split(u',');
}
