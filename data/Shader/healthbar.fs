#version 330 core

in vec3 barColour;

out vec4 fragmentColour;

void main()
{
    fragmentColour = vec4(barColour, 1.0);
}
