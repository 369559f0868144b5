#pragma once

// Small shader sources of our own for the tests of the program classes and meshes.

// A screen picture program: only MVP and the diffuse sampler.
inline const char* const pictureVertex = "#version 330 core\n"
                                         "layout(location = 0) in vec2 position;\n"
                                         "layout(location = 1) in vec2 uv;\n"
                                         "uniform mat4 MVP;\n"
                                         "out vec2 fragUv;\n"
                                         "void main() { fragUv = uv; gl_Position = MVP * vec4(position, 0.0, 1.0); }\n";

inline const char* const pictureFragment = "#version 330 core\n"
                                           "struct Material { sampler2D diffuse; };\n"
                                           "uniform Material material;\n"
                                           "in vec2 fragUv;\n"
                                           "out vec4 color;\n"
                                           "void main() { color = texture(material.diffuse, fragUv); }\n";
