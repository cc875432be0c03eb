#pragma once

#include "engine/display/DisplayObject.h"

#include <QColor>
#include <QSizeF>

// A rectangle of one colour from (0, 0) to (width, height).
class Quad : public DisplayObject {
    Q_OBJECT

public:
    Quad(qreal width, qreal height, const QColor &colour, QObject *parent = nullptr);

    QRectF bounds(const DisplayObject *targetSpace) const override;

protected:
    void render(DisplayBatcher &batcher, const RenderState &state) const override;
    bool hitsLocalPoint(const QPointF &localPoint) const override;

private:
    const QSizeF m_size;
    const QColor m_colour;
};
