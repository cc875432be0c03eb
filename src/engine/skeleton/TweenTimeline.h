#pragma once

#include "engine/skeleton/KeyEasing.h"

#include <QtGlobal>

#include <array>
#include <vector>

// A tweened timeline (a bone channel, a slot's colour, an IK constraint): its keys, sorted by
// start, with their values one key after another. Values stay doubles: eased values are
// compared with the reference runtime's to 1e-9, which floats cannot hold for angles.
class TweenTimeline {
public:
    static constexpr int MaxWidth = 8;

    // One key as the data reader builds it. Positions are frames.
    struct Source {
        double start = 0.0;
        KeyEasing easing;
        // Turns requested toward the next key (the reader has already placed angles by them);
        // keys asking for more than one never count as holding one value.
        int clockwise = 0;
        std::array<double, MaxWidth> values{};
    };
    struct Key {
        float start = 0.0f;
        // The next key's start; for the last key, infinity.
        float next = 0.0f;
        bool last = false;
        // 1 / the frames to the next key (to the end of the animation for the last key), or 0
        // when the key holds its values (a step, no length). A double, so that progress is as
        // exact as a division.
        double inverseLength = 0.0;
        KeyEasing easing;
    };

    // Where a playhead stands on the timeline: the key it is in, with a copy of what evaluating
    // that key needs, so that while the playhead stays in the key nothing else is read.
    struct Cursor {
        // The key's frames [start, next); empty until the first look-up.
        float start = 0.0f;
        float next = 0.0f;
        int key = 0;
        bool last = false;
        bool linear = false;
        double inverseLength = 0.0;
        const KeyEasing *easing = nullptr;
        const double *values = nullptr;
    };

    TweenTimeline() = default;
    // `width` values per key, `durationFrames` the animation's length. `shortWrap`: the first
    // value is an angle that wraps from the last key back to the first the shortest way. Keys
    // that all hold one value (and ask for no extra turns) are kept as that one key.
    TweenTimeline(const std::vector<Source> &keys, int width, int durationFrames,
                  bool shortWrap = false);

    bool isEmpty() const { return m_keys.empty(); }
    qsizetype size() const { return qsizetype(m_keys.size()); }
    int width() const { return m_width; }
    // One key: the values never change.
    bool isConstant() const { return m_keys.size() == 1; }
    const Key &key(qsizetype index) const { return m_keys[size_t(index)]; }
    // The key's `width` values, then the `width` changes toward the next key's values (toward
    // the first key's for the last key, the wrap).
    const double *values(qsizetype index) const {
        return m_values.data() + size_t(index) * size_t(2 * m_width);
    }

private:
    std::vector<Key> m_keys;
    std::vector<double> m_values;
    int m_width = 0;
};
