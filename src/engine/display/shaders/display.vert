#version 440

layout(location = 0) in vec4 vertexPosition;
layout(location = 1) in vec2 vertexTexCoord;
layout(location = 2) in vec4 vertexColour;
layout(location = 3) in vec4 vertexOffset;

layout(location = 0) out vec2 texCoord;
layout(location = 1) out vec4 colour;
layout(location = 2) out vec4 offset;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float premultiplyByResult;
};

void main()
{
    texCoord = vertexTexCoord;
    colour = vertexColour;
    offset = vertexOffset;
    gl_Position = qt_Matrix * vertexPosition;
}
