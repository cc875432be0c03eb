#pragma once

// Which displayed frames advance a clock that moves by a fixed step. A frame takes the step
// once a step's worth of real time has gathered since the last one, so a display that draws
// faster than the step rate does not speed the clock up. A frame never takes more than one
// step, so frames that come late slow the clock down instead of making it jump. A frame a
// little early still takes it (a quarter of a step), since the frames of a display that runs
// at the step rate come a little early or late; the time taken early is owed to the next one.
class FixedStep {
public:
    explicit FixedStep(double stepSeconds);

    double step() const { return m_step; }

    // A frame `seconds` of real time after the previous one: true when it takes the step.
    // The first frame after a reset takes it whatever its time.
    bool frame(double seconds);
    // Real time after the last frame until a frame would take the step; 0 for the next one.
    double untilDue() const;
    // Forgets the time gathered, as after the frames stopped for a while.
    void reset();

private:
    double m_step;
    // Real time gathered towards the next step: at most a quarter of a step below zero after a
    // step taken early, at most half a step above after a late one.
    double m_gathered = 0;
    bool m_fresh = true;
};
