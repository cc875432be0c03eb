#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// Packs named pictures into one atlas image: shelves of regions, tallest first, 2 transparent
// pixels apart so that linear filtering never samples a neighbour, in a width that is a power
// of two. The describing file (XML or JSON) is the caller's.
class AtlasPacker {
public:
    struct Region {
        QString name;
        QImage image;
        QRect rect;
    };

    void add(const QString &name, const QImage &image);
    // Lays the regions out and draws the atlas; call once, after the last add().
    void pack();

    const QImage &image() const { return m_atlas; }
    // In the order they were added.
    const QList<Region> &regions() const { return m_regions; }

private:
    QList<Region> m_regions;
    QImage m_atlas;
};
