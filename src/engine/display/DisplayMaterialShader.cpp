#include "engine/display/DisplayMaterialShader.h"

#include "engine/display/DisplayMaterial.h"

#include <QSGTexture>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {
using Factor = QSGMaterialShader::GraphicsPipelineState::BlendFactor;

Factor pipelineFactor(BlendMode::Factor factor) {
    switch (factor) {
    case BlendMode::Factor::Zero:
        return Factor::Zero;
    case BlendMode::Factor::One:
        return Factor::One;
    case BlendMode::Factor::SrcColor:
        return Factor::SrcColor;
    case BlendMode::Factor::OneMinusSrcColor:
        return Factor::OneMinusSrcColor;
    case BlendMode::Factor::SrcAlpha:
        return Factor::SrcAlpha;
    case BlendMode::Factor::OneMinusSrcAlpha:
        return Factor::OneMinusSrcAlpha;
    case BlendMode::Factor::DstAlpha:
        return Factor::DstAlpha;
    case BlendMode::Factor::OneMinusDstAlpha:
        return Factor::OneMinusDstAlpha;
    case BlendMode::Factor::DstColor:
        return Factor::DstColor;
    case BlendMode::Factor::OneMinusDstColor:
        return Factor::OneMinusDstColor;
    }
    return Factor::One;
}

// Uniform block layout (std140): mat4 qt_Matrix, float qt_Opacity, float premultiplyByResult.
constexpr int matrixOffset = 0;
constexpr int opacityOffset = 64;
constexpr int premultiplyOffset = 68;
} // namespace

DisplayMaterialShader::DisplayMaterialShader() {
    setShaderFileName(VertexStage, u":/pelorin/engine/display/shaders/display.vert.qsb"_s);
    setShaderFileName(FragmentStage, u":/pelorin/engine/display/shaders/display.frag.qsb"_s);
    setFlag(UpdatesGraphicsPipelineState, true);
}

bool DisplayMaterialShader::updateUniformData(RenderState &state, QSGMaterial *newMaterial,
                                              QSGMaterial *) {
    QByteArray *buffer = state.uniformData();
    if (state.isMatrixDirty()) {
        const QMatrix4x4 matrix = state.combinedMatrix();
        std::memcpy(buffer->data() + matrixOffset, matrix.constData(), 64);
    }
    if (state.isOpacityDirty()) {
        const float opacity = state.opacity();
        std::memcpy(buffer->data() + opacityOffset, &opacity, 4);
    }
    const float premultiply =
        static_cast<DisplayMaterial *>(newMaterial)->blend().premultipliedTint ? 1.0f : 0.0f;
    std::memcpy(buffer->data() + premultiplyOffset, &premultiply, 4);
    return true;
}

void DisplayMaterialShader::updateSampledImage(RenderState &state, int, QSGTexture **texture,
                                               QSGMaterial *newMaterial, QSGMaterial *) {
    QSGTexture *current = static_cast<DisplayMaterial *>(newMaterial)->texture();
    if (current)
        current->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
    *texture = current;
}

bool DisplayMaterialShader::updateGraphicsPipelineState(RenderState &,
                                                        GraphicsPipelineState *pipeline,
                                                        QSGMaterial *newMaterial, QSGMaterial *) {
    const BlendMode &blend = static_cast<DisplayMaterial *>(newMaterial)->blend();
    pipeline->blendEnable = true;
    pipeline->srcColor = pipelineFactor(blend.source);
    pipeline->dstColor = pipelineFactor(blend.destination);
    return true;
}
