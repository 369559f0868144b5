#pragma once

#include <string>
#include <vector>

#include "base/DataText.h"

// The screen layout file read into plain numbers and paths, without touching GL.
// Line 1 names the fragment shader, line 2 the vertex shader; then blocks of five lines:
// title (ignored), size ("whole" or "w h"), position ("top", "bottom", "center" or "x y"),
// picture path, closing line (ignored).
class InterfaceLayout {
public:
    // The picture shader pair used when the file does not name one.
    static const char* const defaultFragmentShader;
    static const char* const defaultVertexShader;

    // One picture of the layout, in window pixels; x and y are whole pixels, as the element receives them.
    struct Block {
        int width = 0;
        int height = 0;
        float x = 0.0f;
        float y = 0.0f;
        std::string picturePath;
        int titleLine = 0;
        int sizeLine = 0;
        int positionLine = 0;
        int pictureLine = 0;
    };

    // Paths as written in the file ("\Shader\..."), or the defaults when the file does not give them.
    std::string fragmentShaderPath = defaultFragmentShader;
    std::string vertexShaderPath = defaultVertexShader;
    std::vector<Block> blocks;
    // One per line that could not be read as the layout expects, e.g.
    // firsttry.txt line 7: expected "whole" or two integers, got "abc"
    std::vector<DataProblem> problems;

    // fileName is only used to name the file in problems.
    static InterfaceLayout parse(const std::string& fileName, const std::string& text, int windowWidth,
                                 int windowHeight);

    // Reads an integer like strtol (leading white space, optional sign, digits up to the first other character).
    // False when no digit follows or the number does not fit a 32-bit int.
    static bool readInteger(const std::string& text, int& value);
    // One integer per side of the first space; a line without a space gives the same integer twice.
    static bool readIntegerPair(const std::string& line, int& first, int& second);
};
