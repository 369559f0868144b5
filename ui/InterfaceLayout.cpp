/*
 * Parses the layout text into shader paths, placed picture blocks and a list of problems, with no
 * GL calls. parse walks the lines in fixed steps of five, so a bad line costs only its own block
 * and the next one is still found; readIntegerPair and, beneath it, readInteger turn the number
 * lines into values. Only running out of lines ends the walk early, and what was read up to then
 * is still returned.
 */
#include "ui/InterfaceLayout.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "base/DataPath.h"
#include "base/DataText.h"
#include "render/ProgramBuilder.h"
#include "render/QuadMesh.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"
#include "ui/BaseInterface.h"

const char* const InterfaceLayout::defaultFragmentShader = "\\Shader\\interface.fragmentshader";
const char* const InterfaceLayout::defaultVertexShader = "\\Shader\\interface.vertexshader";

// value is written only on success: "12abc" gives 12 and " -7" gives -7, while an empty text, "-"
// and "abc" fail.
bool InterfaceLayout::readInteger(const std::string& text, int& value)
{
    std::string::size_type at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return false;

    // The magnitude may reach one past INT_MAX for a negative number, since INT_MIN itself fits.
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : static_cast<long long>(INT_MAX);
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        magnitude = magnitude * 10 + (text[at] - '0');
        // Checked after each digit, so magnitude is at most limit before the next multiplication
        // and cannot overflow, however many digits follow.
        if (magnitude > limit)
            return false;
        ++at;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

// Both outputs stay untouched on failure. "300 200" gives 300 and 200, "300" gives 300 twice. A
// leading or trailing space leaves one side empty, so " 300" and "300 " fail; text after the
// second number is ignored.
bool InterfaceLayout::readIntegerPair(const std::string& line, int& first, int& second)
{
    std::string::size_type space = line.find(' ');
    if (space == std::string::npos) {
        if (!readInteger(line, first))
            return false;
        second = first;
        return true;
    }
    int a = 0;
    int b = 0;
    if (!readInteger(line.substr(0, space), a) || !readInteger(line.substr(space + 1), b))
        return false;
    first = a;
    second = b;
    return true;
}

InterfaceLayout InterfaceLayout::parse(const std::string& fileName, const std::string& text, int windowWidth,
                                       int windowHeight)
{
    InterfaceLayout layout;
    std::vector<std::string> lines = splitLines(text);
    const int lineCount = static_cast<int>(lines.size());

    // Line numbers count from 1; lines[number - 1] is that line.
    auto report = [&](int number, const std::string& got, const std::string& expected) {
        layout.problems.push_back({fileName, number, "expected " + expected + ", got " + got});
    };
    const std::string endOfFile = "the end of the file";

    // Without a shader line the pictures would have no program at all, so the default pair stands in.
    if (lineCount < 1)
        report(1, endOfFile, "a fragment shader path");
    else if (lines[0].empty())
        report(1, quotedLine(lines[0]), "a fragment shader path");
    else
        layout.fragmentShaderPath = lines[0];
    if (lineCount < 2)
        report(2, endOfFile, "a vertex shader path");
    else if (lines[1].empty())
        report(2, quotedLine(lines[1]), "a vertex shader path");
    else
        layout.vertexShaderPath = lines[1];

    const std::string sizeExpected = "\"whole\" or two integers";
    const std::string positionExpected = "\"top\", \"bottom\", \"center\" or two integers";
    // Held as long long so that subtracting an extreme size read from the file cannot overflow an
    // int.
    const long long screenW = windowWidth;
    const long long screenH = windowHeight;

    // A block starts wherever a title line exists; the closing line may be missing at the very end.
    for (int title = 3; title <= lineCount; title += 5) {
        Block block;
        block.titleLine = title;
        block.sizeLine = title + 1;
        block.positionLine = title + 2;
        block.pictureLine = title + 3;
        if (block.sizeLine > lineCount) {
            report(block.sizeLine, endOfFile, sizeExpected);
            break;
        }
        if (block.positionLine > lineCount) {
            report(block.positionLine, endOfFile, positionExpected);
            break;
        }
        if (block.pictureLine > lineCount) {
            report(block.pictureLine, endOfFile, "a picture path");
            break;
        }

        const std::string& sizeText = lines[block.sizeLine - 1];
        const std::string& positionText = lines[block.positionLine - 1];
        // A bad size does not skip the position check, so one pass reports both lines; a place
        // worked out from an unread size is discarded with the block.
        bool readable = true;

        if (sizeText == "whole") {
            block.width = windowWidth;
            block.height = windowHeight;
        } else if (!readIntegerPair(sizeText, block.width, block.height)) {
            report(block.sizeLine, quotedLine(sizeText), sizeExpected);
            readable = false;
        }

        // Keyword places always centre horizontally; the divisions truncate toward zero.
        long long x = 0;
        long long y = 0;
        const long long w = block.width;
        const long long h = block.height;
        if (positionText == "top") {
            // In a 1280 by 720 window a 301 by 100 picture at "top" gets x 489, from 979 / 2, and
            // y 620, since y is its lower edge measured up from the window's bottom.
            x = (screenW - w) / 2;
            y = screenH - h;
        } else if (positionText == "bottom") {
            x = (screenW - w) / 2;
            y = 0;
        } else if (positionText == "center") {
            x = (screenW - w) / 2;
            y = (screenH - h) / 2;
        } else {
            int a = 0;
            int b = 0;
            if (readIntegerPair(positionText, a, b)) {
                x = a;
                y = b;
            } else {
                report(block.positionLine, quotedLine(positionText), positionExpected);
                readable = false;
            }
        }

        if (!readable)
            continue;
        block.x = static_cast<float>(x);
        block.y = static_cast<float>(y);
        block.picturePath = lines[block.pictureLine - 1];
        layout.blocks.push_back(block);
    }
    return layout;
}
