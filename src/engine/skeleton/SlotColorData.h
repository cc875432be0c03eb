#pragma once

#include <QJsonObject>

#include <array>

// A slot's colour transform: multipliers as factors (the JSON's percent ÷ 100) and offsets
// in −255..255, kept as one array so timelines tween all eight numbers alike.
struct SlotColorData {
    enum Channel {
        AlphaMultiplier,
        RedMultiplier,
        GreenMultiplier,
        BlueMultiplier,
        AlphaOffset,
        RedOffset,
        GreenOffset,
        BlueOffset,
        ChannelCount
    };

    std::array<double, ChannelCount> values{1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0};

    double alphaMultiplier() const { return values[AlphaMultiplier]; }
    double redMultiplier() const { return values[RedMultiplier]; }
    double greenMultiplier() const { return values[GreenMultiplier]; }
    double blueMultiplier() const { return values[BlueMultiplier]; }
    bool operator==(const SlotColorData &) const = default;

    static SlotColorData fromJson(const QJsonObject &object);
};
