#include "render/ModelHeaderCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include <strings.h>

#include "render/ByteOrder.h"

namespace {

using Count = std::uint64_t;
const Count kLargestCount = std::numeric_limits<Count>::max();

// a + b and a * b, held at the largest value instead of wrapping.
Count saturatedSum(Count a, Count b)
{
    return a > kLargestCount - b ? kLargestCount : a + b;
}

Count saturatedProduct(Count a, Count b)
{
    return b != 0 && a > kLargestCount / b ? kLargestCount : a * b;
}

// The decimal digits at `at`, saturated at the largest value, as Assimp reads a count (it wraps instead, which a
// saturated count refuses); `at` moves past them. 0 when no digit follows.
Count readDecimal(const char*& at, const char* end)
{
    Count count = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) {
        const Count digit = static_cast<Count>(*at - '0');
        count = count > (kLargestCount - digit) / 10 ? kLargestCount : count * 10 + digit;
    }
    return count;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

const char* skipBlanks(const char* at, const char* end)
{
    while (at < end && isBlank(*at))
        ++at;
    return at;
}

const char* skipSpaces(const char* at, const char* end)
{
    while (at < end && isSpace(*at))
        ++at;
    return at;
}

bool startsWith(const char* data, std::size_t size, const char* magic)
{
    const std::size_t length = std::strlen(magic);
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// Whether `token` appears, in any mix of cases, in the first `searched` bytes, as Assimp looks for a format's marks.
bool headerHasToken(const char* data, std::size_t size, const char* token, std::size_t searched)
{
    const std::size_t length = std::strlen(token);
    const std::size_t limit = std::min(size, searched);
    for (std::size_t at = 0; at + length <= limit; ++at) {
        if (strncasecmp(data + at, token, length) == 0)
            return true;
    }
    return false;
}

// ---- PLY ----

const char kPlyHeaderEnd[] = "end_header";
const char kPlyElementWord[] = "element";
const char kPlyPropertyWord[] = "property";
// What Assimp accepts right after a header word: a space, a tab, a line end or a form feed (strchr also finds the
// terminating zero, so a zero byte ends the word too, as it does for Assimp).
const char kPlyTokenEnds[] = " \t\r\n\f";

// Assimp takes a file for PLY when it starts with "ply" in any mix of cases ("plY" too).
bool startsLikePly(const char* data, std::size_t size)
{
    return size >= 3 && strncasecmp(data, "ply", 3) == 0;
}

// True when the header word at `at` is `word` followed by what Assimp takes as the end of a word.
bool isPlyWord(const char* at, const char* end, const char* word)
{
    const std::size_t length = std::strlen(word);
    if (static_cast<std::size_t>(end - at) < length || std::strncmp(at, word, length) != 0)
        return false;
    const char* after = at + length;
    return after == end || std::strchr(kPlyTokenEnds, *after) != nullptr;
}

// The count of an "element NAME COUNT" line, read as Assimp reads it (the digits after the name).
Count plyElementCount(const char* at, const char* end)
{
    at = skipBlanks(at + sizeof(kPlyElementWord) - 1, end);
    while (at < end && std::strchr(kPlyTokenEnds, *at) == nullptr)
        ++at;
    at = skipBlanks(at, end);
    return readDecimal(at, end);
}

// Assimp reads a PLY header line by line until its "end_header" line and never stops when there is none, and it
// reads as many items as the header claims, however few bytes the file holds, for minutes. In every PLY encoding
// each property of each item takes at least one byte after the header (a list at least its count).
bool plyRefused(const char* data, std::size_t size)
{
    const char* const end = data + size;
    Count neededBytes = 0;
    Count items = 0;
    Count properties = 0;
    // Adds the bytes the element being read needs at least; an element without properties still counts its items.
    auto closeElement = [&neededBytes, &items, &properties]() {
        neededBytes = saturatedSum(neededBytes, saturatedProduct(items, std::max<Count>(properties, 1)));
        items = 0;
        properties = 0;
    };
    const char* line = data;
    while (line < end) {
        const char* at = skipBlanks(line, end);
        const void* lineEnd = std::memchr(line, '\n', static_cast<std::size_t>(end - line));
        line = lineEnd != nullptr ? static_cast<const char*>(lineEnd) + 1 : end;
        // Assimp takes the header's lines one line break at a time, so a last "end_header" without one never ends it.
        if (isPlyWord(at, end, kPlyHeaderEnd)) {
            closeElement();
            const char* dataStart = at + sizeof(kPlyHeaderEnd) - 1;
            return lineEnd == nullptr || neededBytes > static_cast<Count>(end - dataStart);
        }
        if (isPlyWord(at, end, kPlyElementWord)) {
            closeElement();
            items = plyElementCount(at, end);
        } else if (isPlyWord(at, end, kPlyPropertyWord)) {
            ++properties;
        }
    }
    return true;
}

// ---- OFF ----

// Assimp allocates every vertex and face an OFF header promises before reading them; each takes a line of its own,
// so at least one byte. The header word (OFF, COFF, NOFF, STOFF, 4OFF, nOFF...) is optional; "n" forms give the
// dimension first.
bool offRefused(const char* data, std::size_t size)
{
    const char* const end = data + size;
    const char* at = skipSpaces(data, end);
    const char* word = at;
    while (at < end && !isSpace(*at))
        ++at;
    const std::size_t wordLength = static_cast<std::size_t>(at - word);
    const bool hasWord = wordLength >= 3 && std::memcmp(at - 3, "OFF", 3) == 0;
    if (!hasWord) {
        at = word;
    } else if (std::memchr(word, 'n', wordLength - 3) != nullptr) {
        at = skipSpaces(at, end);
        readDecimal(at, end);
    }
    // Comment lines may come before the counts.
    for (at = skipSpaces(at, end); at < end && *at == '#'; at = skipSpaces(at, end)) {
        while (at < end && *at != '\n')
            ++at;
    }
    const Count vertices = readDecimal(at, end);
    at = skipSpaces(at, end);
    const Count faces = readDecimal(at, end);
    return saturatedSum(vertices, faces) > static_cast<Count>(end - at);
}

// ---- Text formats whose keywords give counts: ASE, MD5, AC3D ----

// Each item such a count promises (a vertex, a face, a material, a joint, a child object) is a line or block of its
// own after it, so all the counts of a file together cannot pass its size.
bool keywordCountsRefused(const char* data, std::size_t size, const char* const* keywords, std::size_t keywordCount)
{
    const char* const end = data + size;
    Count promised = 0;
    for (const char* at = data; at < end; ++at) {
        // A keyword starts a word.
        if (at > data && !isSpace(at[-1]))
            continue;
        for (std::size_t k = 0; k < keywordCount; ++k) {
            const std::size_t length = std::strlen(keywords[k]);
            if (static_cast<std::size_t>(end - at) <= length || strncasecmp(at, keywords[k], length) != 0 ||
                !isBlank(at[length]))
                continue;
            const char* digits = skipBlanks(at + length, end);
            promised = saturatedSum(promised, readDecimal(digits, end));
        }
    }
    return promised > static_cast<Count>(size);
}

const char* const kAseKeywords[] = {"*MATERIAL_COUNT",  "*NUMSUBMTLS",        "*MESH_NUMVERTEX",  "*MESH_NUMFACES",
                                   "*MESH_NUMTVERTEX", "*MESH_NUMTVFACES",   "*MESH_NUMCVERTEX", "*MESH_NUMCVFACES",
                                   "*MESH_NUMBONE",    "*MESH_NUMSKINWEIGHT"};
const char* const kMd5Keywords[] = {
    "numJoints", "numMeshes", "numverts", "numtris", "numweights", "numFrames", "numAnimatedComponents",
    "numCuts",   "numshaders"};
const char* const kAc3dKeywords[] = {"numvert", "numsurf", "kids", "refs"};

// Assimp's MD5 parser reads a section's value up to and past the byte that ends it, so a value that runs to the end
// of the file takes it past the terminator it adds and on through the heap; a file must end in one of the bytes that
// parser stops at (a space, tab, line end, form feed or zero) to be read within its bounds.
bool md5EndsInsideAToken(const char* data, std::size_t size)
{
    if (size == 0)
        return false;
    const char last = data[size - 1];
    return last != '\0' && std::strchr(" \t\r\n\f", last) == nullptr;
}

// ---- DirectX, text encoding ----

// The next token of an .x file's text from `at`, which moves past it: separators (',' and ';') and comments are
// skipped, braces are tokens of their own; empty at the end of the text.
std::string nextXToken(const char*& at, const char* end)
{
    for (;;) {
        while (at < end && (isSpace(*at) || *at == ',' || *at == ';'))
            ++at;
        if (at < end && (*at == '#' || (*at == '/' && at + 1 < end && at[1] == '/'))) {
            while (at < end && *at != '\n')
                ++at;
            continue;
        }
        break;
    }
    const char* start = at;
    if (at < end && (*at == '{' || *at == '}')) {
        ++at;
    } else {
        while (at < end && !isSpace(*at) && std::strchr(",;{}", *at) == nullptr)
            ++at;
    }
    return std::string(start, at);
}

// The count a numeric token gives, saturated; 0 for what is not a number.
Count xCount(const std::string& token)
{
    const char* at = token.data();
    return readDecimal(at, token.data() + token.size());
}

bool isXNumber(const std::string& token)
{
    return !token.empty() &&
        (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-' || token[0] == '.' || token[0] == '+');
}

// Assimp sizes a mesh's lists by the counts in front of them (vertices, faces, normals, texture coordinates, colours,
// material indices, animation keys, skin weights) before reading them. Every item promised takes at least one
// number of its own, so the promised items together cannot pass the numbers in the file.
bool xTextRefused(const char* data, std::size_t size)
{
    const char* const begin = data + std::min<std::size_t>(size, 16);
    const char* const end = data + size;
    Count numbers = 0;
    const char* counted = begin;
    for (std::string token = nextXToken(counted, end); !token.empty(); token = nextXToken(counted, end))
        numbers += isXNumber(token) ? 1 : 0;

    Count promised = 0;
    const char* at = begin;
    for (std::string token = nextXToken(at, end); !token.empty(); token = nextXToken(at, end)) {
        const bool vectorsAndFaces = token == "Mesh" || token == "MeshNormals";
        const bool listFirst = token == "MeshTextureCoords" || token == "MeshVertexColors" ||
            token == "MeshMaterialList" || token == "SkinWeights" || token == "AnimationKey";
        if (!vectorsAndFaces && !listFirst)
            continue;
        // An optional name, then the object's brace.
        std::string open = nextXToken(at, end);
        if (open != "{")
            open = nextXToken(at, end);
        if (open != "{")
            continue;
        std::string first = nextXToken(at, end);
        // Skin weights name their frame first, animation keys their key type.
        if (token == "SkinWeights" || token == "AnimationKey")
            first = nextXToken(at, end);
        const Count items = xCount(first);
        promised = saturatedSum(promised, items);
        if (token == "MeshMaterialList") {
            promised = saturatedSum(promised, xCount(nextXToken(at, end)));
        } else if (vectorsAndFaces && items <= numbers) {
            for (Count skipped = 0; skipped < items * 3; ++skipped)
                nextXToken(at, end);
            promised = saturatedSum(promised, xCount(nextXToken(at, end)));
        }
    }
    return promised > numbers;
}

// ---- Binary formats ----

// Little-endian readers that answer 0 past the end, so that a cut file reads as empty counts.
Count u16At(const unsigned char* bytes, std::size_t size, Count offset)
{
    return offset + 2 <= size ? littleEndian16(bytes + offset) : 0;
}

Count u32At(const unsigned char* bytes, std::size_t size, Count offset)
{
    return offset + 4 <= size ? littleEndian32(bytes + offset) : 0;
}

// Whether `count` items of `itemSize` bytes from `offset` lie inside the file; an empty list always does.
bool fits(Count offset, Count count, Count itemSize, std::size_t size)
{
    return count == 0 || saturatedSum(offset, saturatedProduct(count, itemSize)) <= static_cast<Count>(size);
}

// Binary STL: 80 bytes of header, a face count, 50 bytes a face. Assimp takes a file for binary when the count
// matches its size computed in 32 bits; a count that matches only by wrapping around promises billions of faces.
bool stlRefused(const unsigned char* bytes, std::size_t size)
{
    if (size < 84)
        return false;
    const Count faces = littleEndian32(bytes + 80);
    const Count wrappedSize = (faces * 50 + 84) & 0xffffffffu;
    return wrappedSize == size && faces * 50 + 84 != size;
}

// MD2 (Quake II): each table of the header (skins, texture coordinates, triangles, GL commands, frames) lies inside
// the file, and so does one frame's vertices.
bool md2Refused(const unsigned char* bytes, std::size_t size)
{
    if (size < 68)
        return true;
    auto field = [bytes](int index) { return static_cast<Count>(littleEndian32(bytes + 4 * index)); };
    const Count frameSize = field(4);
    const Count vertices = field(6);
    return !fits(field(11), field(5), 64, size) || !fits(field(12), field(7), 4, size) ||
        !fits(field(13), field(8), 12, size) || !fits(field(15), field(9), 4, size) ||
        !fits(field(14), field(10), frameSize, size) || !fits(40, vertices, 4, size);
}

// MD3 (Quake III): the frames and tags of the header and every surface's triangles, shaders, texture coordinates and
// vertices lie inside the file; each surface is a header of 108 bytes at least, so their count cannot pass that.
bool md3Refused(const unsigned char* bytes, std::size_t size)
{
    const Count headerSize = 108;
    if (size < headerSize)
        return true;
    const Count frames = u32At(bytes, size, 76);
    const Count tags = u32At(bytes, size, 80);
    const Count surfaces = u32At(bytes, size, 84);
    if (!fits(u32At(bytes, size, 92), frames, 56, size) ||
        !fits(u32At(bytes, size, 96), saturatedProduct(frames, tags), 112, size) ||
        !fits(u32At(bytes, size, 100), surfaces, headerSize, size))
        return true;
    Count surface = u32At(bytes, size, 100);
    for (Count s = 0; s < surfaces; ++s) {
        const Count surfaceFrames = u32At(bytes, size, surface + 72);
        const Count shaders = u32At(bytes, size, surface + 76);
        const Count vertices = u32At(bytes, size, surface + 80);
        const Count triangles = u32At(bytes, size, surface + 84);
        const Count surfaceEnd = u32At(bytes, size, surface + 104);
        if (!fits(surface, 1, headerSize, size) ||
            !fits(surface + u32At(bytes, size, surface + 88), triangles, 12, size) ||
            !fits(surface + u32At(bytes, size, surface + 92), shaders, 68, size) ||
            !fits(surface + u32At(bytes, size, surface + 96), vertices, 8, size) ||
            !fits(surface + u32At(bytes, size, surface + 100), saturatedProduct(vertices, surfaceFrames), 8, size))
            return true;
        if (surfaceEnd < headerSize && s + 1 < surfaces)
            return true;
        surface += surfaceEnd;
    }
    return false;
}

// MS3D (MilkShape): the file is a run of counted lists (vertices, triangles, groups, materials, joints and their
// keys), each read in turn; every list fits in what is left.
bool ms3dRefused(const unsigned char* bytes, std::size_t size)
{
    Count at = 14;
    // Moves past `count` items of `itemSize` bytes; false when they do not fit.
    auto skip = [&at, size](Count count, Count itemSize) {
        if (!fits(at, count, itemSize, size))
            return false;
        at += count * itemSize;
        return true;
    };
    auto takeU16 = [&at, bytes, size]() {
        const Count value = u16At(bytes, size, at);
        at += 2;
        return value;
    };
    if (!skip(takeU16(), 15) || !skip(takeU16(), 70))
        return true;
    const Count groups = takeU16();
    for (Count g = 0; g < groups; ++g) {
        if (!skip(1, 33))
            return true;
        if (!skip(takeU16(), 2) || !skip(1, 1))
            return true;
    }
    if (!skip(takeU16(), 361) || !skip(1, 12))
        return true;
    const Count joints = takeU16();
    for (Count j = 0; j < joints; ++j) {
        if (!skip(1, 89))
            return true;
        const Count rotations = takeU16();
        const Count translations = takeU16();
        if (!skip(rotations, 16) || !skip(translations, 16))
            return true;
    }
    // Comments follow, each with a length Assimp checks itself.
    return at > size;
}

// 3DS: chunks of an id and a length that counts its own header; each lies inside the one that holds it, and the
// vertex, face and texture-coordinate lists inside their chunks.
bool chunkRefused(const unsigned char* bytes, Count from, Count to, int depth)
{
    const Count chunkHeader = 6;
    for (Count at = from; at + chunkHeader <= to;) {
        const Count id = u16At(bytes, to, at);
        const Count length = u32At(bytes, to, at + 2);
        if (length < chunkHeader || length > to - at)
            return true;
        const Count body = at + chunkHeader;
        const Count chunkEnd = at + length;
        Count children = body;
        Count listItemSize = 0;
        switch (id) {
        case 0x4d4d:
        case 0xc23d:
        case 0x3d3d:
        case 0x4100:
            break;
        case 0x4000:
            // A named object: the name ends at a zero byte.
            while (children < chunkEnd && bytes[children] != 0)
                ++children;
            ++children;
            break;
        case 0x4110:
            listItemSize = 12;
            break;
        case 0x4120:
        case 0x4140:
            listItemSize = 8;
            break;
        default:
            children = chunkEnd;
        }
        if (listItemSize != 0) {
            if (!fits(body + 2, u16At(bytes, chunkEnd, body), listItemSize, static_cast<std::size_t>(chunkEnd)))
                return true;
            children = chunkEnd;
        }
        if (children < chunkEnd && depth < 8 && chunkRefused(bytes, children, chunkEnd, depth + 1))
            return true;
        // Assimp reads the file's main chunk alone; what follows it is not looked at.
        if (depth == 0)
            return false;
        at = chunkEnd;
    }
    return false;
}

bool threeDsRefused(const unsigned char* bytes, std::size_t size)
{
    return chunkRefused(bytes, 0, static_cast<Count>(size), 0);
}

bool hasExtension(const std::string& extension, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (extension == name)
            return true;
    }
    return false;
}

}  // namespace

bool ModelHeaderCheck::refuses(const char* data, std::size_t size, const std::string& extension)
{
    if (data == nullptr)
        return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    if (startsLikePly(data, size) && plyRefused(data, size))
        return true;
    if ((extension == "off" || (size >= 3 && strncasecmp(data, "off", 3) == 0)) && offRefused(data, size))
        return true;
    if ((hasExtension(extension, {"ase", "ask"}) || headerHasToken(data, size, "*3dsmax_asciiexport", 200)) &&
        keywordCountsRefused(data, size, kAseKeywords, std::size(kAseKeywords)))
        return true;
    if ((hasExtension(extension, {"md5mesh", "md5anim", "md5camera"}) ||
         headerHasToken(data, size, "MD5Version", 200)) &&
        (md5EndsInsideAToken(data, size) || keywordCountsRefused(data, size, kMd5Keywords, std::size(kMd5Keywords))))
        return true;
    if (startsWith(data, size, "AC3D") && keywordCountsRefused(data, size, kAc3dKeywords, std::size(kAc3dKeywords)))
        return true;
    if (startsWith(data, size, "xof ") && size >= 12 && std::memcmp(data + 8, "txt ", 4) == 0 &&
        xTextRefused(data, size))
        return true;
    if ((extension == "stl" || headerHasToken(data, size, "solid", 500) || headerHasToken(data, size, "stl", 500)) &&
        stlRefused(bytes, size))
        return true;
    if ((startsWith(data, size, "IDP2") || startsWith(data, size, "2PDI")) && md2Refused(bytes, size))
        return true;
    if ((startsWith(data, size, "IDP3") || startsWith(data, size, "3PDI")) && md3Refused(bytes, size))
        return true;
    if (startsWith(data, size, "MS3D000000") && ms3dRefused(bytes, size))
        return true;
    const bool threeDsMagic = size >= 2 &&
        (littleEndian16(bytes) == 0x4d4d || littleEndian16(bytes) == 0xc23d || littleEndian16(bytes) == 0x3dc2);
    return threeDsMagic && threeDsRefused(bytes, size);
}

bool ModelHeaderCheck::refusesFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return refuses(bytes.data(), bytes.size(), extensionOf(path));
}

std::string ModelHeaderCheck::extensionOf(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
