#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Packs named pictures into one atlas image with a shelf packer and writes it together with
// its Starling XML description.
class AtlasBuilder {
public:
    void add(const QString &name, const QImage &image);
    // Writes <folder>/<baseName>.png and <folder>/<baseName>.xml; false with a message on failure.
    bool write(const QString &folder, const QString &baseName, QString *error) const;

private:
    struct Entry {
        QString name;
        QImage image;
        QRect region;
    };
    QList<Entry> m_entries;
};
