#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>

// Packs named pictures into one atlas image (rows of regions, 2 pixels apart) and describes
// the regions in the skeleton runtime's atlas JSON, one atlas pixel per armature unit.
class AtlasBuilder {
public:
    void add(const QString &name, const QImage &image);
    // Lays the regions out; call once, after the last add().
    void pack();

    const QImage &image() const { return m_atlas; }
    QJsonObject json(const QString &name) const;

private:
    struct Region {
        QString name;
        QImage image;
        QPoint position;
    };
    QList<Region> m_regions;
    QImage m_atlas;
};
