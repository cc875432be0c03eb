#include "elements/home/SliderGlow.h"

#include "core/EffectLibrary.h"
#include "elements/DisplayBridge.h"
#include "engine/display/Texture.h"
#include "engine/particles/ParticleSystem.h"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

SliderGlow::SliderGlow(QQuickItem *parent)
    : DisplayView(parent) {}

void SliderGlow::componentComplete() {
    DisplayView::componentComplete();
    const DisplayMetrics metrics = DisplayBridge::metrics(qmlEngine(this));
    const auto xml = EffectLibrary::getEffectXML(u"glowXML"_s);
    const auto image = EffectLibrary::getEffectTexture(u"glowTexture"_s);
    if (!xml || !image)
        return;
    m_glow = ParticleSystem::fromPex(*xml, Texture::fromImage(*image, metrics.scaleFactor));
    if (!m_glow)
        return;
    m_glow->setEmitterXVariance(VarianceX);
    m_glow->setEmitterYVariance(VarianceY);
    root()->addChild(m_glow);
    juggler()->add(m_glow);
    m_glow->start();
    // Over the slider's centre line, in the stage units of the home page.
    m_glow->setPosition(metrics.stageWidth / 2.0, 540 * metrics.positionRatioX / 2.0);
}
