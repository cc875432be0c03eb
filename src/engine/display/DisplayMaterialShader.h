#pragma once

#include <QSGMaterialShader>

// Draws display batches: texel × colour multiplier + colour offset, premultiplied, with the
// batch's blend factors.
class DisplayMaterialShader : public QSGMaterialShader {
public:
    DisplayMaterialShader();

    bool updateUniformData(RenderState &state, QSGMaterial *newMaterial,
                           QSGMaterial *oldMaterial) override;
    void updateSampledImage(RenderState &state, int binding, QSGTexture **texture,
                            QSGMaterial *newMaterial, QSGMaterial *oldMaterial) override;
    bool updateGraphicsPipelineState(RenderState &state, GraphicsPipelineState *pipeline,
                                     QSGMaterial *newMaterial, QSGMaterial *oldMaterial) override;
};
