#include "core/events/MyEvent.h"

#include <QCoreApplication>

QString MyEvent::typeLabel(const QString &type) {
    const auto known = itemType(type);
    if (!known)
        return {};
    switch (*known) {
    case ItemType::story:
        return QCoreApplication::translate("MyEvent", "قصه");
    case ItemType::song:
        return QCoreApplication::translate("MyEvent", "ترانه");
    case ItemType::lullaby:
        return QCoreApplication::translate("MyEvent", "لالایی");
    case ItemType::newborn:
        return QCoreApplication::translate("MyEvent", "نوزاد");
    case ItemType::game:
        return QCoreApplication::translate("MyEvent", "بازی");
    }
    return {};
}
