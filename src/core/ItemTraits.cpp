#include "core/ItemTraits.h"

using namespace Qt::StringLiterals;

QString ItemTraits::typeLabel(const QString &type) {
    if (type == "story"_L1)
        return u"قصه"_s;
    if (type == "song"_L1)
        return u"ترانه"_s;
    if (type == "lullaby"_L1)
        return u"لالایی"_s;
    if (type == "newborn"_L1)
        return u"نوزاد"_s;
    if (type == "game"_L1)
        return u"بازی"_s;
    return {};
}

ItemTraits::Flag ItemTraits::flag(const QString &status, qint64 creationTime, qint64 serverTime) {
    if (status == "ready"_L1)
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
