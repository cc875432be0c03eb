/*
 * Collects pictures, then lays them out in rows, called shelves, and writes the image with an XML
 * list of where each one landed. write() first picks the width from the total area, then places
 * the pictures from tallest to shortest, draws them and saves the PNG before the XML. It works on
 * a copy of the entries, so it can be called again, and it sets the message only when it returns
 * false.
 */
#include "AtlasBuilder.h"

#include <QDir>
#include <QPainter>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {
// Transparent gap between regions so linear filtering never samples a neighbour.
constexpr int kGap = 2;
} // namespace

void AtlasBuilder::add(const QString &name, const QImage &image) {
    m_entries.append({name, image, {}});
}

bool AtlasBuilder::write(const QString &folder, const QString &baseName, QString *error) const {
    QList<Entry> entries = m_entries;
    qint64 area = 0;
    int widest = 0;
    for (const Entry &e : entries) {
        area += qint64(e.image.width() + kGap) * (e.image.height() + kGap);
        widest = std::max(widest, e.image.width() + 2 * kGap);
    }
    int atlasWidth = 64;
    // The width doubles from 64 until it holds the widest picture with both gaps and its square
    // has 30% spare area. An area of 10000 needs 13000: 64 gives 4096, so 128 with 16384 is taken.
    while (atlasWidth < widest || qint64(atlasWidth) * atlasWidth < area * 13 / 10)
        atlasWidth *= 2;

    // Tallest first gives shelves of even height.
    QList<int> order(entries.size());
    // Indices are sorted instead of the entries, so the XML keeps the order of addition; the
    // stable sort does the same for pictures of equal height.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return entries[a].image.height() > entries[b].image.height();
    });
    int x = kGap;
    int y = kGap;
    int shelfHeight = 0;
    for (int index : order) {
        Entry &e = entries[index];
        // In a 128-wide atlas, two 60-wide pictures stand at x = 2 and 64, and a third at 126
        // would overflow, so it starts a new shelf. The chosen width ensures that any picture fits
        // on an empty shelf.
        if (x + e.image.width() + kGap > atlasWidth) {
            x = kGap;
            y += shelfHeight + kGap;
            shelfHeight = 0;
        }
        e.region = QRect(QPoint(x, y), e.image.size());
        x += e.image.width() + kGap;
        shelfHeight = std::max(shelfHeight, e.image.height());
    }
    // The height is not rounded to a power of two; an empty atlas comes out 4 pixels high.
    const int atlasHeight = y + shelfHeight + kGap;

    QImage atlas(atlasWidth, atlasHeight, QImage::Format_ARGB32_Premultiplied);
    atlas.fill(Qt::transparent);
    {
        QPainter painter(&atlas);
        // Source mode copies pixels with their alpha instead of blending them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const Entry &e : entries)
            painter.drawImage(e.region.topLeft(), e.image);
    }

    if (!QDir().mkpath(folder)) {
        *error = u"cannot create "_s + folder;
        return false;
    }
    const QString imageName = baseName + u".png"_s;
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed write
    // leaves an existing file untouched.
    QSaveFile png(folder + u'/' + imageName);
    if (!png.open(QIODevice::WriteOnly) ||
        !atlas.convertToFormat(QImage::Format_ARGB32).save(&png, "PNG") || !png.commit()) {
        *error = u"cannot write "_s + png.fileName();
        return false;
    }

    QSaveFile xml(folder + u'/' + baseName + u".xml"_s);
    if (!xml.open(QIODevice::WriteOnly)) {
        *error = u"cannot write "_s + xml.fileName();
        return false;
    }
    QXmlStreamWriter out(&xml);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    out.writeStartElement(u"TextureAtlas"_s);
    out.writeAttribute(u"imagePath"_s, imageName);
    out.writeAttribute(u"width"_s, QString::number(atlasWidth));
    out.writeAttribute(u"height"_s, QString::number(atlasHeight));
    for (const Entry &e : entries) {
        out.writeEmptyElement(u"SubTexture"_s);
        out.writeAttribute(u"name"_s, e.name);
        out.writeAttribute(u"x"_s, QString::number(e.region.x()));
        out.writeAttribute(u"y"_s, QString::number(e.region.y()));
        out.writeAttribute(u"width"_s, QString::number(e.region.width()));
        out.writeAttribute(u"height"_s, QString::number(e.region.height()));
    }
    out.writeEndElement();
    out.writeEndDocument();
    // commit() also fails if an earlier write did, which covers the XML stream's output.
    if (!xml.commit()) {
        *error = u"cannot write "_s + xml.fileName();
        return false;
    }
    return true;
}
