#version 330 core

// One corner of a health bar, already in normalised device coordinates, and its colour.
layout(location = 0) in vec2 corner;
layout(location = 3) in vec3 colour;

out vec3 barColour;

void main()
{
    gl_Position = vec4(corner, 0.0, 1.0);
    barColour = colour;
}
