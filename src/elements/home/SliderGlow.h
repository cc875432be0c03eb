#pragma once

#include "engine/display/DisplayView.h"

#include <QtQml/qqmlregistration.h>

class ParticleSystem;

// The glow over the home slider: the built-in effect "glow" at the slider's centre line,
// emitting for as long as the slider exists. Without the effect's files it shows nothing. It is
// placed by the display metrics of the engine that creates it.
class SliderGlow : public DisplayView {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr double VarianceX = 150;
    static constexpr double VarianceY = 50;

    explicit SliderGlow(QQuickItem *parent = nullptr);

    bool hasEffect() const { return m_glow != nullptr; }

protected:
    void componentComplete() override;

private:
    ParticleSystem *m_glow = nullptr;
};
