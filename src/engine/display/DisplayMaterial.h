#pragma once

#include "engine/display/BlendMode.h"

#include <QSGMaterial>

class QSGTexture;

// The material of one batch: its page texture and blend mode.
class DisplayMaterial : public QSGMaterial {
public:
    DisplayMaterial();

    QSGTexture *texture() const { return m_texture; }
    void setTexture(QSGTexture *texture) { m_texture = texture; }
    const BlendMode &blend() const { return m_blend; }
    void setBlend(const BlendMode &blend) { m_blend = blend; }

    QSGMaterialType *type() const override;
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode renderMode) const override;
    int compare(const QSGMaterial *other) const override;

private:
    QSGTexture *m_texture = nullptr;
    BlendMode m_blend;
};
