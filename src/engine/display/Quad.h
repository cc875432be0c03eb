#pragma once

#include "engine/display/DisplayObject.h"

#include <QColor>
#include <QSizeF>

// A rectangle of one colour from (0, 0) to (width, height).
class Quad : public DisplayObject {
    Q_OBJECT

public:
    Quad(qreal width, qreal height, const QColor &colour, QObject *parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF &size);

    QRectF bounds(const DisplayObject *targetSpace) const override;

protected:
    void render(DisplayBatcher &batcher, const RenderState &state) const override;
    bool hitsLocalPoint(const QPointF &localPoint) const override;

private:
    QSizeF m_size;
    QColor m_colour;
};
