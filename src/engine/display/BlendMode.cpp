#include "engine/display/BlendMode.h"

std::optional<BlendMode::Factor> BlendMode::factorFromGlCode(int code) {
    switch (code) {
    case 0:
        return Factor::Zero;
    case 1:
        return Factor::One;
    case 768:
        return Factor::SrcColor;
    case 769:
        return Factor::OneMinusSrcColor;
    case 770:
        return Factor::SrcAlpha;
    case 771:
        return Factor::OneMinusSrcAlpha;
    case 772:
        return Factor::DstAlpha;
    case 773:
        return Factor::OneMinusDstAlpha;
    case 774:
        return Factor::DstColor;
    case 775:
        return Factor::OneMinusDstColor;
    default:
        return std::nullopt;
    }
}
