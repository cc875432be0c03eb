#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>

#include <optional>

// The vocabulary that services and screens share: the names of the events they send, the item
// types with their Persian labels, and the item status values.
//
// Every event is a Qt signal of the class that sends it, named after the event (LOGIN_SUCCESS
// is API::loginSuccess(), "close" is Panel::close(), "ioError" is DownloadManager::ioError()),
// with its data as typed arguments. The enumerators below are the events' own names, so that a
// record of events reads like the documents that describe them.
class MyEvent {
    Q_GADGET

public:
    enum Type {
        NO_INTERNET,
        LOGIN_SUCCESS,
        LOGIN_FAILURE,
        FORCE_UPDATE,
        CHART_SUCCESS,
        ITEMINFO_SUCCESS,
        ITEM_PLAY,
        YES_DOIT,
        YES_UPDATE,
        NO_UPDATE,
        close,
        triggered,
        complete,
        ioError,
        progress,
        contentLoaded,
        contentProgress,
        contentPaused,
        contentResumed,
        contentStopped,
        playerBack,
    };
    Q_ENUM(Type)

    // The five item types; the enumerators are the values of the item's `type` column.
    enum class ItemType { story, song, lullaby, newborn, game };
    Q_ENUM(ItemType)

    // The values of the item's `status` column.
    enum class Status { download, install, ready };
    Q_ENUM(Status)

    // The event's own name: "LOGIN_SUCCESS", "close".
    static QString name(Type type) { return QString::fromLatin1(keyOf(type)); }

    static std::optional<ItemType> itemType(const QString &type) { return valueOf<ItemType>(type); }
    // "" for a type outside the five.
    static QString typeLabel(const QString &type);

    static QString statusName(Status status) { return QString::fromLatin1(keyOf(status)); }
    static std::optional<Status> status(const QString &status) { return valueOf<Status>(status); }

private:
    template <typename E>
    static const char *keyOf(E value) {
        return QMetaEnum::fromType<E>().valueToKey(int(value));
    }
    // Exact names only: keyToValue() would also take qualified ones ("MyEvent::ready").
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
