#include "core/ItemTraits.h"

#include "core/events/MyEvent.h"

using namespace Qt::StringLiterals;

ItemTraits::Flag ItemTraits::flag(const QString &status, qint64 creationTime, qint64 serverTime) {
    if (MyEvent::status(status) == MyEvent::Status::ready)
        return Flag::Ready;
    if (creationTime > serverTime - NewPeriod)
        return Flag::New;
    return Flag::None;
}

QString ItemTraits::flagTexture(Flag flag) {
    switch (flag) {
    case Flag::Ready:
        return u"readyflag"_s;
    case Flag::New:
        return u"newflag"_s;
    case Flag::None:
        break;
    }
    return {};
}
