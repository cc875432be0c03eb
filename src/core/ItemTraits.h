#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>

#include <optional>

// What the catalogue says of an item: its type with the type's Persian label, its status, and
// the corner flag of the item rows, the chart panel and the item panel.
class ItemTraits {
    Q_GADGET

public:
    ItemTraits() = delete;

    // The five item types; the enumerators are the values of the item's `type` column.
    enum class ItemType { story, song, lullaby, newborn, game };
    Q_ENUM(ItemType)

    // The values of the item's `status` column.
    enum class Status { download, install, ready };
    Q_ENUM(Status)

    enum class Flag { None, Ready, New };

    // An item created less than this many seconds before the server time is new.
    static constexpr qint64 NewPeriod = 172800;

    static std::optional<ItemType> itemType(const QString &type) { return valueOf<ItemType>(type); }
    // "" for a type outside the five.
    static QString typeLabel(const QString &type);

    static QString statusName(Status status) { return QString::fromLatin1(keyOf(status)); }
    static std::optional<Status> status(const QString &status) { return valueOf<Status>(status); }

    // Ready beats new: an installed item never shows the new flag.
    static Flag flag(const QString &status, qint64 creationTime, qint64 serverTime);
    // The flag's texture in the atlas "asset", "" for none.
    static QString flagTexture(Flag flag);

private:
    template <typename E>
    static const char *keyOf(E value) {
        return QMetaEnum::fromType<E>().valueToKey(int(value));
    }
    // Exact names only: keyToValue() would also take qualified ones ("ItemTraits::ready").
    template <typename E>
    static std::optional<E> valueOf(const QString &key) {
        const QMetaEnum meta = QMetaEnum::fromType<E>();
        for (int i = 0; i < meta.keyCount(); ++i) {
            if (key == QLatin1StringView(meta.key(i)))
                return E(meta.value(i));
        }
        return std::nullopt;
    }
};
