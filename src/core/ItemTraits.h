#pragma once

#include <QString>

// The corner flag of the item rows, the chart panel and the item panel (the type's label is
// MyEvent::typeLabel()).
class ItemTraits {
public:
    ItemTraits() = delete;

    enum class Flag { None, Ready, New };

    // An item created less than this many seconds before the server time is new.
    static constexpr qint64 NewPeriod = 172800;

    // Ready beats new: an installed item never shows the new flag.
    static Flag flag(const QString &status, qint64 creationTime, qint64 serverTime);
    // The flag's texture in the atlas "asset", "" for none.
    static QString flagTexture(Flag flag);
};
