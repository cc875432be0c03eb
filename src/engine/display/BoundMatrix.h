#pragma once

#include "engine/display/Affine2D.h"

// A display's matrix kept in storage its owner lays out (see DisplayObject::bindMatrix()), so
// that an owner moving many displays every frame writes their matrices side by side instead of
// into each object.
class BoundMatrix {
public:
    // As DisplayObject::setMatrix().
    void set(const Affine2D &matrix) {
        m_matrix = matrix;
        m_fresh = true;
    }

private:
    friend class DisplayObject;
    Affine2D m_matrix;
    // Set by set() since the display last looked: its exact matrix and components are stale.
    bool m_fresh = false;
};
