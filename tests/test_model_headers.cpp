#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "render/ImportBudget.h"
#include "render/ModelHeaderCheck.h"
#include "render/ModelLoader.h"
#include "tests/support/TempDir.h"

namespace {

// The import's budget for a small file; no file of the table may make the loader ask for more.
const std::size_t kBudgetBytes = std::size_t(64) << 20;
const std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();
// A count far beyond what any file of a few bytes can hold, but that a machine might still try to allocate for.
const std::uint32_t kHugeCount = 90000000;

// Little-endian fields, as every binary format of the table stores them.
void putU16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void putU32(std::string& out, std::uint32_t value)
{
    putU16(out, value & 0xffff);
    putU16(out, value >> 16);
}

void putFloat(std::string& out, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    putU32(out, bits);
}

// Text padded with zero bytes, or cut, to a field of `width` bytes.
void putText(std::string& out, const std::string& text, std::size_t width)
{
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    out += field;
}

// The four corners and four faces of a tetrahedron, which every honest file of the table holds.
const float kCorners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const unsigned kFaces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};

std::string offFile(const std::string& counts)
{
    return "OFF\n" + counts + "\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";
}

std::string plyFile(const std::string& vertexCount)
{
    return "ply\nformat ascii 1.0\nelement vertex " + vertexCount +
        "\nproperty float x\nproperty float y\nproperty float z\nelement face 4\n"
        "property list uchar int vertex_indices\nend_header\n"
        "0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";
}

// Binary STL: 80 bytes of header, a face count and 50 bytes a face. Assimp compares 84 + 50 * count with the size in
// 32 bits: 2^31 + 1 faces wrap around to one face's 134 bytes.
std::string stlFile(std::uint32_t faceCount)
{
    std::string out;
    putText(out, "made by hand as a binary stl", 80);
    putU32(out, faceCount);
    for (const auto& face : kFaces) {
        for (int k = 0; k < 12; ++k)
            putFloat(out, k < 3 ? 0.0f : kCorners[face[(k - 3) / 3]][(k - 3) % 3]);
        putU16(out, 0);
        if (faceCount != 4)
            break;
    }
    return out;
}

std::string aseFile(const std::string& vertexCount)
{
    std::string out = "*3DSMAX_ASCIIEXPORT\t200\n*GEOMOBJECT {\n\t*NODE_NAME \"tetra\"\n\t*MESH {\n\t\t*TIMEVALUE 0\n"
                      "\t\t*MESH_NUMVERTEX " +
        vertexCount + "\n\t\t*MESH_NUMFACES 4\n\t\t*MESH_VERTEX_LIST {\n";
    for (int v = 0; v < 4; ++v) {
        out += "\t\t\t*MESH_VERTEX " + std::to_string(v) + "\t" + std::to_string(kCorners[v][0]) + "\t" +
            std::to_string(kCorners[v][1]) + "\t" + std::to_string(kCorners[v][2]) + "\n";
    }
    out += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (int f = 0; f < 4; ++f) {
        out += "\t\t\t*MESH_FACE " + std::to_string(f) + ": A: " + std::to_string(kFaces[f][0]) +
            " B: " + std::to_string(kFaces[f][1]) + " C: " + std::to_string(kFaces[f][2]) +
            " AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n";
    }
    return out + "\t\t}\n\t}\n}\n";
}

std::string xFile(const std::string& vertexCount)
{
    std::string out = "xof 0302txt 0032\nMesh tetra {\n " + vertexCount + ";\n";
    for (int v = 0; v < 4; ++v) {
        out += " " + std::to_string(kCorners[v][0]) + ";" + std::to_string(kCorners[v][1]) + ";" +
            std::to_string(kCorners[v][2]) + (v == 3 ? ";;\n" : ";,\n");
    }
    out += " 4;\n";
    for (int f = 0; f < 4; ++f) {
        out += " 3;" + std::to_string(kFaces[f][0]) + "," + std::to_string(kFaces[f][1]) + "," +
            std::to_string(kFaces[f][2]) + (f == 3 ? ";;\n" : ";,\n");
    }
    return out + "}\n";
}

// MD2: a header of 17 numbers, then texture coordinates, triangles and one frame of the four corners. Assimp wants
// every table to start inside the file, the empty list of GL commands too, and the file to go on past the last.
std::string md2File(std::uint32_t triangleCount)
{
    const std::uint32_t header = 68;
    const std::uint32_t frameSize = 40 + 4 * 4;
    std::string out = "IDP2";
    for (std::uint32_t value : {8u, 8u, 8u, frameSize, 0u, 4u, 1u, triangleCount, 0u, 1u, header, header, header + 4,
                                header + 4 + 4 * 12, header, header + 4 + 4 * 12 + frameSize})
        putU32(out, value);
    putU16(out, 0);
    putU16(out, 0);
    for (const auto& face : kFaces) {
        for (unsigned corner : face)
            putU16(out, corner);
        for (int k = 0; k < 3; ++k)
            putU16(out, 0);
    }
    for (int k = 0; k < 3; ++k)
        putFloat(out, 1.0f);
    for (int k = 0; k < 3; ++k)
        putFloat(out, 0.0f);
    putText(out, "frame", 16);
    for (const auto& corner : kCorners) {
        for (float c : corner)
            out.push_back(static_cast<char>(c * 255));
        out.push_back('\0');
    }
    return out + std::string(4, '\0');
}

// MD3: a header of 108 bytes, one frame, one surface of four vertices and four triangles.
std::string md3File(std::uint32_t surfaceCount)
{
    const std::uint32_t header = 108;
    const std::uint32_t frame = 56;
    const std::uint32_t surfaceSize = 108 + 4 * 12 + 4 * 8 + 4 * 8;
    std::string out = "IDP3";
    putU32(out, 15);
    putText(out, "tetra", 64);
    for (std::uint32_t value :
         {0u, 1u, 0u, surfaceCount, 0u, header, header + frame, header + frame, header + frame + surfaceSize})
        putU32(out, value);
    for (int k = 0; k < 10; ++k)
        putFloat(out, 0.0f);
    putText(out, "frame", 16);
    out += "IDP3";
    putText(out, "surface", 64);
    for (std::uint32_t value : {0u, 1u, 0u, 4u, 4u, 108u, 108u + 48u, 108u + 48u, 108u + 48u + 32u, surfaceSize})
        putU32(out, value);
    for (const auto& face : kFaces) {
        for (unsigned corner : face)
            putU32(out, corner);
    }
    for (int k = 0; k < 8; ++k)
        putFloat(out, 0.0f);
    for (const auto& corner : kCorners) {
        for (float c : corner)
            putU16(out, static_cast<std::uint32_t>(c * 64));
        putU16(out, 0);
    }
    return out;
}

// MS3D: its marker and version, then the counted lists: vertices, triangles, groups, materials, animation, joints.
std::string ms3dFile(std::uint32_t vertexCount)
{
    std::string out = "MS3D000000";
    putU32(out, 4);
    putU16(out, vertexCount);
    for (const auto& corner : kCorners) {
        out.push_back('\0');
        for (float c : corner)
            putFloat(out, c);
        out.push_back(static_cast<char>(-1));
        out.push_back('\1');
    }
    putU16(out, 4);
    for (const auto& face : kFaces) {
        putU16(out, 0);
        for (unsigned corner : face)
            putU16(out, corner);
        for (int k = 0; k < 15; ++k)
            putFloat(out, k < 9 ? 0.5f : 0.0f);
        out.push_back('\1');
        out.push_back('\0');
    }
    putU16(out, 1);
    out.push_back('\0');
    putText(out, "group", 32);
    putU16(out, 4);
    for (unsigned t = 0; t < 4; ++t)
        putU16(out, t);
    out.push_back(static_cast<char>(-1));
    putU16(out, 0);
    putFloat(out, 24.0f);
    putFloat(out, 0.0f);
    putU32(out, 1);
    putU16(out, 0);
    return out;
}

// 3DS: a main chunk holding an editor chunk, an object, its mesh, and the mesh's vertex and face lists.
std::string threeDsChunk(std::uint32_t id, const std::string& body, std::uint32_t length = 0)
{
    std::string out;
    putU16(out, id);
    putU32(out, length != 0 ? length : static_cast<std::uint32_t>(body.size() + 6));
    return out + body;
}

std::string threeDsFile(std::uint32_t mainLength)
{
    std::string vertices;
    putU16(vertices, 4);
    for (const auto& corner : kCorners) {
        for (float c : corner)
            putFloat(vertices, c);
    }
    std::string faceList;
    putU16(faceList, 4);
    for (const auto& face : kFaces) {
        for (unsigned corner : face)
            putU16(faceList, corner);
        putU16(faceList, 0);
    }
    const std::string mesh = threeDsChunk(0x4110, vertices) + threeDsChunk(0x4120, faceList);
    const std::string object = threeDsChunk(0x4000, std::string("tetra", 6) + threeDsChunk(0x4100, mesh));
    std::string version;
    putU32(version, 3);
    return threeDsChunk(0x4d4d, threeDsChunk(0x0002, version) + threeDsChunk(0x3d3d, object), mainLength);
}

std::string md5File(const std::string& vertexCount)
{
    std::string out = "MD5Version 10\ncommandline \"\"\n\nnumJoints 1\nnumMeshes 1\n\n"
                      "joints {\n\t\"origin\"\t-1 ( 0 0 0 ) ( 0 0 0 )\n}\n\nmesh {\n\tshader \"tetra\"\n\n\tnumverts " +
        vertexCount + "\n";
    for (int v = 0; v < 4; ++v)
        out += "\tvert " + std::to_string(v) + " ( 0 0 ) " + std::to_string(v) + " 1\n";
    out += "\n\tnumtris 4\n";
    for (int f = 0; f < 4; ++f) {
        out += "\ttri " + std::to_string(f) + " " + std::to_string(kFaces[f][0]) + " " + std::to_string(kFaces[f][1]) +
            " " + std::to_string(kFaces[f][2]) + "\n";
    }
    out += "\n\tnumweights 4\n";
    for (int v = 0; v < 4; ++v) {
        out += "\tweight " + std::to_string(v) + " 0 1 ( " + std::to_string(kCorners[v][0]) + " " +
            std::to_string(kCorners[v][1]) + " " + std::to_string(kCorners[v][2]) + " )\n";
    }
    return out + "}\n";
}

std::string ac3dFile(const std::string& vertexCount)
{
    std::string out = "AC3Db\nMATERIAL \"grey\" rgb 0.5 0.5 0.5  amb 0.2 0.2 0.2  emis 0 0 0  spec 0 0 0  shi 10  "
                      "trans 0\nOBJECT world\nkids 1\nOBJECT poly\nname \"tetra\"\nnumvert " +
        vertexCount + "\n";
    for (const auto& corner : kCorners)
        out += std::to_string(corner[0]) + " " + std::to_string(corner[1]) + " " + std::to_string(corner[2]) + "\n";
    out += "numsurf 4\n";
    for (const auto& face : kFaces) {
        out += "SURF 0x10\nmat 0\nrefs 3\n";
        for (unsigned corner : face)
            out += std::to_string(corner) + " 0 0\n";
    }
    return out + "kids 0\n";
}

// One row per checked format: an honest tetrahedron, the same file with a lying count, and the extension that names
// the format.
struct FormatCase {
    const char* name;
    const char* extension;
    std::string honest;
    std::string lying;
    // Whether Assimp, left to itself, asks for more than the budget on the lying file (some formats it guards).
    bool assimpRunsAway;
};

std::vector<FormatCase> formatCases()
{
    const std::string huge = std::to_string(kHugeCount);
    return {
        {"OFF", "off", offFile("4 4 0"), "OFF\n" + huge + " " + huge + " 0\n", true},
        {"PLY", "ply", plyFile("4"), plyFile(huge), true},
        {"binary STL", "stl", stlFile(4), stlFile(0x80000001u), false},
        {"ASE", "ase", aseFile("4"), aseFile(huge), true},
        {"text DirectX", "x", xFile("4"), "xof 0302txt 0032\nMesh {\n " + huge + ";\n", true},
        {"MD2", "md2", md2File(4), md2File(kHugeCount), false},
        {"MD3", "md3", md3File(1), md3File(kHugeCount), false},
        {"MS3D", "ms3d", ms3dFile(4), ms3dFile(0xffff).substr(0, 16), false},
        {"3DS", "3ds", threeDsFile(0), threeDsFile(0xffffffffu), false},
        {"MD5", "md5mesh", md5File("4"), md5File(huge), true},
        {"AC3D", "ac", ac3dFile("4"), ac3dFile(huge), false},
    };
}

}  // namespace

// Assimp 5.2 loses small buffers of an import cut short by the budget; the importer and every scene are freed by us,
// so what LeakSanitizer finds in sanitizer builds is lost inside the library.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libassimp.so\n";
}

TEST(ModelHeaderCheck, HonestFilesPassAndLoad)
{
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ModelHeaderCheck::refuses(c.honest.data(), c.honest.size(), c.extension));
        EXPECT_FALSE(ModelHeaderCheck::refuses(c.honest.data(), c.honest.size(), ""));
        ModelTriangles triangles;
        EXPECT_TRUE(readModelMemory(c.honest.data(), c.honest.size(), c.extension, triangles));
        EXPECT_EQ(triangles.positions.size(), 12u);
    }
}

// The loader asks for next to nothing on a lying file, named by its format's extension or by none, from memory and
// from a file alike; the bytes are counted by a budget around the whole read.
TEST(ModelHeaderCheck, LyingHeadersAreRefusedWithinTheBudget)
{
    TempDir dir;
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.lying.size(), 4096u);
        for (const std::string extension : {std::string(c.extension), std::string()}) {
            SCOPED_TRACE(extension);
            EXPECT_TRUE(ModelHeaderCheck::refuses(c.lying.data(), c.lying.size(), extension));
            ImportBudget counted(kUnlimited);
            ModelTriangles fromMemory;
            EXPECT_FALSE(readModelMemory(c.lying.data(), c.lying.size(), extension.c_str(), fromMemory));
            ModelTriangles fromFile;
            EXPECT_FALSE(
                importModelFile(dir.write("lying." + (extension.empty() ? "bin" : extension), c.lying), fromFile));
            EXPECT_TRUE(fromMemory.positions.empty());
            EXPECT_TRUE(fromFile.positions.empty());
            EXPECT_LE(counted.askedBytes(), kBudgetBytes);
            EXPECT_LE(counted.largestRequest(), kBudgetBytes);
        }
    }
}

// The lying files show the fault: read by Assimp itself, without the check, the ones it does not guard against
// itself ask for more than the budget at once.
TEST(ModelHeaderCheck, LyingHeadersWouldMakeAssimpAskForMoreThanTheBudget)
{
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(c.name);
        ImportBudget counted(kBudgetBytes);
        try {
            Assimp::Importer importer;
            EXPECT_EQ(importer.ReadFileFromMemory(c.lying.data(), c.lying.size(), aiProcess_ValidateDataStructure,
                                                  c.extension),
                      nullptr);
        } catch (const std::bad_alloc&) {}
        EXPECT_EQ(counted.exceeded(), c.assimpRunsAway);
        EXPECT_EQ(counted.largestRequest() > kBudgetBytes, c.assimpRunsAway);
    }
}

// Assimp's MD5 parser reads a value that runs to the end of the file on past the end of its buffer, so a file must
// end in a byte that parser stops at; its check is the same by extension and by the header's mark.
TEST(ModelHeaderCheck, AnMd5FileMustEndWhereAssimpStopsReading)
{
    const std::string honest = md5File("4");
    struct EndingCase {
        const char* name;
        std::string file;
        bool refused;
    };
    const EndingCase cases[] = {
        {"a line end", honest, false},
        {"a space", honest + "commandline x ", false},
        {"a tab", honest + "commandline x\t", false},
        {"a carriage return", honest + "commandline x\r", false},
        {"a zero byte", honest + std::string("commandline x\0", 14), false},
        {"the header's value", "MD5Version 10", true},
        {"a value after the meshes", honest + "commandline x", true},
        {"a value ending in a brace", honest + "numJoints 1}", true},
        {"a vertical tab, which the parser reads on past", honest + "commandline x\v", true},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* extension : {"md5mesh", "md5anim", ""}) {
            SCOPED_TRACE(extension);
            EXPECT_EQ(ModelHeaderCheck::refuses(c.file.data(), c.file.size(), extension), c.refused);
        }
        ModelTriangles triangles;
        EXPECT_EQ(readModelMemory(c.file.data(), c.file.size(), "md5mesh", triangles), !c.refused);
        EXPECT_EQ(triangles.positions.size(), c.refused ? 0u : 12u);
    }
}

// A format without a check of its own: binary DirectX, whose counts are numbers of its token stream. A mesh promising
// 90 million vertices is still refused, by the budget, after the import asked for no more than it allows.
TEST(ModelHeaderCheck, ARunawayImportIsStoppedByTheBudget)
{
    std::string lying = "xof 0302bin 0032";
    // A name token "Mesh", an opening brace and a list of one integer: the vertex count.
    putU16(lying, 1);
    putU32(lying, 4);
    lying += "Mesh";
    putU16(lying, 10);
    putU16(lying, 6);
    putU32(lying, 1);
    putU32(lying, kHugeCount);
    for (const char* extension : {"x", ""}) {
        SCOPED_TRACE(extension);
        EXPECT_FALSE(ModelHeaderCheck::refuses(lying.data(), lying.size(), extension));
        ImportBudget counted(kUnlimited);
        ModelTriangles triangles;
        EXPECT_FALSE(readModelMemory(lying.data(), lying.size(), extension, triangles));
        EXPECT_TRUE(triangles.positions.empty());
        EXPECT_LE(counted.askedBytes(), kBudgetBytes);
        EXPECT_GT(counted.largestRequest(), kBudgetBytes);
    }
}

// The budget counts every request on its own thread, in the budgets around it too, refuses what would pass its limit
// and leaves other threads alone. The test's own bookkeeping asks for a few bytes too, hence the margins.
TEST(ImportBudget, CountsAndRefusesOnItsOwnThreadOnly)
{
    const std::size_t block = 600 << 10;
    const std::size_t margin = 64 << 10;
    ImportBudget outer(kUnlimited);
    std::size_t innerAsked = 0;
    {
        ImportBudget inner(std::size_t(1) << 20);
        std::vector<char> first(block);
        EXPECT_GE(inner.askedBytes(), block);
        EXPECT_FALSE(inner.exceeded());
        // Called by name, as Assimp's new-expressions do in effect: a new-expression whose block goes unused may be left
        // out by the compiler.
        EXPECT_THROW(::operator delete(::operator new(block)), std::bad_alloc);
        EXPECT_TRUE(inner.exceeded());
        EXPECT_EQ(::operator new[](block, std::nothrow), nullptr);
        std::thread other([block] { ::operator delete(::operator new(8 * block)); });
        other.join();
        EXPECT_GE(inner.largestRequest(), block);
        EXPECT_LT(inner.askedBytes(), block + margin);
        innerAsked = inner.askedBytes();
    }
    EXPECT_GE(outer.askedBytes(), innerAsked);
    EXPECT_LT(outer.askedBytes(), innerAsked + margin);
    EXPECT_FALSE(outer.exceeded());
    ::operator delete(::operator new(8 * block));
    EXPECT_GE(outer.askedBytes(), innerAsked + 8 * block);
}
