#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One row of table item. A NULL text reads as a null QString, a NULL number as 0.
struct ItemRecord {
    QString itemid;
    QString name;
    QString description;
    QString developer;
    qint64 creationtime = 0;
    qint64 modificationtime = 0;
    qint64 price = 0;
    QString type;
    QString selltype;
    qint64 installcount = 0;
    double avgrate = 0;
    qint64 filesize = 0;
    QString tag;
    QString status;
    QString copyright;
    qint64 offerrate = 0;
};

// One row of table chart.
struct ChartRecord {
    QString chartid;
    QString name;
    // The stored ids in display order, as split at ";": an empty list gives one empty id.
    QStringList items;
};

// What looking one row up came to: the row, no such row, or a statement that failed. Tested
// as a bool it says whether the row was found.
template <typename Record>
class Lookup {
public:
    static Lookup of(Record record) {
        Lookup lookup;
        lookup.m_record = std::move(record);
        return lookup;
    }
    static Lookup none() { return {}; }
    static Lookup failure() {
        Lookup lookup;
        lookup.m_failed = true;
        return lookup;
    }

    bool found() const { return m_record.has_value(); }
    bool failed() const { return m_failed; }
    explicit operator bool() const { return found(); }
    // Only when found().
    const Record &operator*() const { return *m_record; }
    const Record *operator->() const { return &*m_record; }
    // The record, or none when the row is missing or the statement failed.
    const std::optional<Record> &record() const { return m_record; }

private:
    std::optional<Record> m_record;
    bool m_failed = false;
};
