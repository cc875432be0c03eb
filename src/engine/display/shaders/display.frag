#version 440

layout(location = 0) in vec2 texCoord;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec4 offset;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float premultiplyByResult;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    // Colour transforms act on the straight colour; the page is premultiplied.
    vec4 texel = texture(source, texCoord);
    vec3 straight = texel.a > 0.0 ? texel.rgb / texel.a : vec3(0.0);
    vec4 result = clamp(vec4(straight, texel.a) * colour + offset, 0.0, 1.0);
    // A premultiplied tint scales by the resulting alpha; an unpremultiplied one (particle
    // blend factors other than ONE, ONE_MINUS_SRC_ALPHA) leaves the texel's own premultiplication.
    result.rgb *= premultiplyByResult > 0.5 ? result.a : texel.a;
    fragColor = result * qt_Opacity;
}
