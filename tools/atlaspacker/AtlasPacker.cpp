#include "AtlasPacker.h"

#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

constexpr int Gap = 2;

} // namespace

void AtlasPacker::add(const QString &name, const QImage &image) {
    m_regions.append({name, image, {}});
}

void AtlasPacker::pack() {
    qint64 area = 0;
    int widest = 0;
    for (const Region &region : m_regions) {
        area += qint64(region.image.width() + Gap) * (region.image.height() + Gap);
        widest = std::max(widest, region.image.width() + 2 * Gap);
    }
    int width = 64;
    while (width < widest || qint64(width) * width < area * 13 / 10)
        width *= 2;

    // Tallest first gives shelves of even height.
    QList<int> order(m_regions.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_regions[a].image.height() > m_regions[b].image.height();
    });
    int x = Gap;
    int y = Gap;
    int shelfHeight = 0;
    for (int index : order) {
        Region &region = m_regions[index];
        if (x + region.image.width() + Gap > width) {
            x = Gap;
            y += shelfHeight + Gap;
            shelfHeight = 0;
        }
        region.rect = QRect(QPoint(x, y), region.image.size());
        x += region.image.width() + Gap;
        shelfHeight = std::max(shelfHeight, region.image.height());
    }

    m_atlas = QImage(width, y + shelfHeight + Gap, QImage::Format_ARGB32_Premultiplied);
    m_atlas.fill(Qt::transparent);
    QPainter painter(&m_atlas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const Region &region : m_regions)
        painter.drawImage(region.rect.topLeft(), region.image);
}
