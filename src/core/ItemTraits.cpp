#include "core/ItemTraits.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

ItemTraits::Flag ItemTraits::flag(const QString &status, qint64 creationTime, qint64 serverTime) {
    if (ItemTraits::status(status) == Status::ready)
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

QString ItemTraits::typeLabel(const QString &type) {
    const auto known = itemType(type);
    if (!known)
        return {};
    switch (*known) {
    case ItemType::story:
        return QCoreApplication::translate("ItemTraits", "قصه");
    case ItemType::song:
        return QCoreApplication::translate("ItemTraits", "ترانه");
    case ItemType::lullaby:
        return QCoreApplication::translate("ItemTraits", "لالایی");
    case ItemType::newborn:
        return QCoreApplication::translate("ItemTraits", "نوزاد");
    case ItemType::game:
        return QCoreApplication::translate("ItemTraits", "بازی");
    }
    return {};
}
