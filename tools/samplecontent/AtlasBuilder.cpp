#include "AtlasBuilder.h"

#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int Gap = 2;

int nextPowerOfTwo(int value) {
    int result = 64;
    while (result < value)
        result *= 2;
    return result;
}

} // namespace

void AtlasBuilder::add(const QString &name, const QImage &image) {
    m_regions.append({name, image, {}});
}

void AtlasBuilder::pack() {
    // Tallest first keeps the rows tight.
    std::stable_sort(m_regions.begin(), m_regions.end(), [](const Region &a, const Region &b) {
        return a.image.height() > b.image.height();
    });
    int widest = 0;
    qint64 area = 0;
    for (const Region &region : m_regions) {
        widest = std::max(widest, region.image.width());
        area += qint64(region.image.width() + Gap) * (region.image.height() + Gap);
    }
    const int width = nextPowerOfTwo(std::max(widest + Gap, int(std::sqrt(double(area)) * 1.2)));
    int x = Gap;
    int y = Gap;
    int rowHeight = 0;
    for (Region &region : m_regions) {
        if (x + region.image.width() + Gap > width) {
            x = Gap;
            y += rowHeight + Gap;
            rowHeight = 0;
        }
        region.position = {x, y};
        x += region.image.width() + Gap;
        rowHeight = std::max(rowHeight, region.image.height());
    }
    m_atlas =
        QImage(width, nextPowerOfTwo(y + rowHeight + Gap), QImage::Format_ARGB32_Premultiplied);
    m_atlas.fill(Qt::transparent);
    QPainter painter(&m_atlas);
    for (const Region &region : m_regions)
        painter.drawImage(region.position, region.image);
}

QJsonObject AtlasBuilder::json(const QString &name) const {
    QJsonArray regions;
    for (const Region &region : m_regions) {
        regions.append(QJsonObject{{u"name"_s, region.name},
                                   {u"x"_s, region.position.x()},
                                   {u"y"_s, region.position.y()},
                                   {u"width"_s, region.image.width()},
                                   {u"height"_s, region.image.height()}});
    }
    return QJsonObject{{u"name"_s, name},
                       {u"imagePath"_s, u"5"_s},
                       {u"width"_s, m_atlas.width()},
                       {u"height"_s, m_atlas.height()},
                       {u"scale"_s, 1},
                       {u"SubTexture"_s, regions}};
}
