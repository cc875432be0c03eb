#include "engine/time/FixedStep.h"

#include <algorithm>

FixedStep::FixedStep(double stepSeconds)
    : m_step(stepSeconds) {}

bool FixedStep::frame(double seconds) {
    if (m_fresh) {
        m_fresh = false;
        m_gathered = 0;
        return true;
    }
    m_gathered += std::max(0.0, seconds);
    if (m_gathered < m_step * 0.75)
        return false;
    // What a late frame brought beyond half a step is lost, not made up by later frames.
    m_gathered = std::min(m_gathered - m_step, m_step * 0.5);
    return true;
}

double FixedStep::untilDue() const {
    return m_fresh ? 0.0 : std::max(0.0, m_step * 0.75 - m_gathered);
}

void FixedStep::reset() {
    m_fresh = true;
    m_gathered = 0;
}
