#version 330 core

// Patch corners of the flat unit grid; the tessellation stages lift them.
layout(location = 0) in vec3 position;

out vec3 vPosition;

void main()
{
    vPosition = position;
}
