#version 330 core

// One glyph quad in window pixels: xy is the corner, zw its place in the glyph picture.
layout(location = 0) in vec4 vertex;

uniform mat4 MVP;

out vec2 glyphUV;

void main()
{
    gl_Position = MVP * vec4(vertex.xy, 0.0, 1.0);
    glyphUV = vertex.zw;
}
