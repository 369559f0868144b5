#version 330 core

in vec2 glyphUV;

// Glyph coverage in the red channel; left on texture unit 0.
uniform sampler2D glyph;
uniform vec3 textColor;

out vec4 color;

void main()
{
    // The coverage becomes alpha so that the interface pass blends the edges smoothly.
    color = vec4(textColor, texture(glyph, glyphUV).r);
}
