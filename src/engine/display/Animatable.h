#pragma once

// Something a Juggler advances each frame.
class Animatable {
public:
    virtual ~Animatable() = default;
    virtual void advanceTime(double seconds) = 0;
};
