#pragma once

#include <cstdint>
#include <optional>

// How a drawn fragment combines with what is already on screen. Textures are premultiplied; the
// factors are those of the fixed-function blend stage, as particle configurations name them.
struct BlendMode {
    // One byte each, so that a display's optional blend mode sits beside its matrix.
    enum class Factor : std::uint8_t {
        Zero,
        One,
        SrcColor,
        OneMinusSrcColor,
        SrcAlpha,
        OneMinusSrcAlpha,
        DstAlpha,
        OneMinusDstAlpha,
        DstColor,
        OneMinusDstColor,
    };

    Factor source = Factor::One;
    Factor destination = Factor::OneMinusSrcAlpha;
    // True: the vertex colour is premultiplied by its alpha before it tints the texel, which is
    // what premultiplied blending needs. Particle effects with other factors tint unpremultiplied.
    bool premultipliedTint = true;

    static BlendMode normal() { return {}; }
    static BlendMode add() { return {Factor::One, Factor::One, true}; }
    static BlendMode multiply() { return {Factor::DstColor, Factor::OneMinusSrcAlpha, true}; }
    static BlendMode screen() { return {Factor::One, Factor::OneMinusSrcColor, true}; }

    // The OpenGL numbers of particle configurations (0, 1, 768–775); none for anything else.
    static std::optional<Factor> factorFromGlCode(int code);

    friend bool operator==(const BlendMode &, const BlendMode &) = default;
};
