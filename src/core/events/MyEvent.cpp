#include "core/events/MyEvent.h"

using namespace Qt::StringLiterals;

QString MyEvent::typeLabel(const QString &type) {
    const auto known = itemType(type);
    if (!known)
        return {};
    switch (*known) {
    case ItemType::story:
        return u"قصه"_s;
    case ItemType::song:
        return u"ترانه"_s;
    case ItemType::lullaby:
        return u"لالایی"_s;
    case ItemType::newborn:
        return u"نوزاد"_s;
    case ItemType::game:
        return u"بازی"_s;
    }
    return {};
}
