#include "engine/display/Quad.h"

#include "engine/display/DisplayBatcher.h"
#include "engine/display/Texture.h"

Quad::Quad(qreal width, qreal height, const QColor &colour, QObject *parent)
    : DisplayObject(parent)
    , m_size(width, height)
    , m_colour(colour) {}

QRectF Quad::bounds(const DisplayObject *targetSpace) const {
    return transformationMatrixTo(targetSpace).mapRect(QRectF(QPointF(0, 0), m_size));
}

void Quad::render(DisplayBatcher &batcher, const RenderState &state) const {
    // The colour tints a white texel, so it goes through the same colour transform as textures.
    RenderState tinted = state;
    ColorTransform own;
    own.redMultiplier = float(m_colour.redF());
    own.greenMultiplier = float(m_colour.greenF());
    own.blueMultiplier = float(m_colour.blueF());
    own.alphaMultiplier = float(m_colour.alphaF());
    tinted.colour = own.concatenated(state.colour);
    static const Texture white(DisplayBatcher::whitePage(), QRectF(0, 0, 1, 1), false, QRectF(), 1);
    batcher.addTexturedQuad(white, QRectF(QPointF(0, 0), m_size), tinted);
}

bool Quad::hitsLocalPoint(const QPointF &localPoint) const {
    return QRectF(QPointF(0, 0), m_size).contains(localPoint);
}
