#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>

#include "render/ImportBudget.h"
#include "render/ImportLimits.h"
#include "render/ModelHeaderCheck.h"
#include "render/ModelLoader.h"
#include "tests/support/TempDir.h"

namespace {

// The import's budget for a small file; no file of the table may make the loader ask for more.
const std::size_t kBudgetBytes = std::size_t(64) << 20;
const std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();
// A count far beyond what any file of a few bytes can hold, but that a machine might still try to allocate for.
const std::uint32_t kHugeCount = 90000000;
// What an import of a format that may generate its geometry may ask for, and read, whatever the file's size.
const std::size_t kGeneratedBytes = std::size_t(1) << 30;
const std::uint64_t kGeneratedVertices = std::uint64_t(1) << 20;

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

// An AC3D file of `cubes` unit cubes side by side, each a closed surface of six quads that Assimp subdivides `levels`
// times (each level makes four quads of one).
std::string subdividedAc3dFile(int cubes, int levels)
{
    const unsigned quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    std::string out = "AC3Db\nMATERIAL \"grey\" rgb 0.5 0.5 0.5  amb 0.2 0.2 0.2  emis 0 0 0  spec 0 0 0  shi 10  "
                      "trans 0\nOBJECT world\nkids " +
        std::to_string(cubes) + "\n";
    for (int c = 0; c < cubes; ++c) {
        out += "OBJECT poly\nname \"cube\"\nloc " + std::to_string(2 * c) + " 0 0\nsubdiv " + std::to_string(levels) +
            "\nnumvert 8\n";
        for (unsigned corner = 0; corner < 8; ++corner)
            out += std::to_string(corner >> 2) + " " + std::to_string((corner >> 1) & 1) + " " +
                std::to_string(corner & 1) + "\n";
        out += "numsurf 6\n";
        for (const auto& quad : quads) {
            out += "SURF 0x10\nmat 0\nrefs 4\n";
            for (unsigned corner : quad)
                out += std::to_string(corner) + " 0 0\n";
        }
        out += "kids 0\n";
    }
    return out;
}

// An NFF scene of `spheres` spheres in a row, which Assimp tessellates when it reads them: at its own level, or at
// `level` ("tess", 20 * 4^level triangles a sphere) when one is given.
std::string nffSpheresFile(int spheres, int level = -1)
{
    std::string out = level >= 0 ? "tess " + std::to_string(level) + "\n" : std::string();
    out += "f 0.5 0.5 0.5 1 0 0 0 0\n";
    for (int s = 0; s < spheres; ++s)
        out += "s " + std::to_string(3 * s) + " 0 0 1\n";
    return out;
}

std::string base64(const char* data, std::size_t size)
{
    const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    std::string out;
    for (std::size_t at = 0; at < size; at += 3) {
        const std::uint32_t group = (std::uint32_t(bytes[at]) << 16) |
            (at + 1 < size ? std::uint32_t(bytes[at + 1]) << 8 : 0) | (at + 2 < size ? bytes[at + 2] : 0);
        out += digits[(group >> 18) & 63];
        out += digits[(group >> 12) & 63];
        out += at + 1 < size ? digits[(group >> 6) & 63] : '=';
        out += at + 2 < size ? digits[group & 63] : '=';
    }
    return out;
}

// A glTF 2.0 file of `meshes` meshes, each the same torus of `rings` x `segments` quads compressed with Draco
// (KHR_draco_mesh_compression), the file's one buffer; `points` is set to the points of one decoded torus (the
// encoder splits a few along its seams). Assimp 5.2 decodes Draco indices into 16-bit accessors only, so a torus keeps
// under 65,536 points.
std::string dracoGltfFile(int meshes, int rings, int segments, std::uint64_t& points)
{
    auto point = [rings, segments](int r, int s) {
        const double around = 2 * M_PI * r / rings;
        const double across = 2 * M_PI * s / segments;
        const double radius = 1.0 + 0.3 * std::cos(across);
        return std::array<float, 3>{static_cast<float>(radius * std::cos(around)),
                                    static_cast<float>(0.3 * std::sin(across)),
                                    static_cast<float>(radius * std::sin(around))};
    };
    draco::TriangleSoupMeshBuilder builder;
    builder.Start(2 * rings * segments);
    const int position = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
    int face = 0;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
            builder.SetAttributeValuesForFace(position, draco::FaceIndex(face++), a.data(), b.data(), c.data());
            builder.SetAttributeValuesForFace(position, draco::FaceIndex(face++), a.data(), c.data(), d.data());
        }
    }
    const std::unique_ptr<draco::Mesh> mesh = builder.Finalize();
    draco::Encoder encoder;
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 14);
    draco::EncoderBuffer encoded;
    if (mesh == nullptr || !encoder.EncodeMeshToBuffer(*mesh, &encoded).ok())
        return std::string();
    // The accessors give the counts of the decoded mesh.
    draco::DecoderBuffer toDecode;
    toDecode.Init(encoded.data(), encoded.size());
    draco::Decoder decoder;
    auto decoded = decoder.DecodeMeshFromBuffer(&toDecode);
    if (!decoded.ok())
        return std::string();
    points = decoded.value()->num_points();
    const std::string pointCount = std::to_string(points);
    const std::string indices = std::to_string(3 * decoded.value()->num_faces());
    const std::string length = std::to_string(encoded.size());
    const std::string id = std::to_string(mesh->attribute(position)->unique_id());
    std::string accessors;
    std::string meshList;
    std::string nodes;
    for (int m = 0; m < meshes; ++m) {
        const std::string first = std::to_string(2 * m);
        const std::string second = std::to_string(2 * m + 1);
        accessors += std::string(m > 0 ? "," : "") + "{\"componentType\":5126,\"count\":" + pointCount +
            ",\"type\":\"VEC3\",\"min\":[-1.3,-0.3,-1.3],\"max\":[1.3,0.3,1.3]},{\"componentType\":5123,\"count\":" +
            indices + ",\"type\":\"SCALAR\"}";
        meshList += std::string(m > 0 ? "," : "") + "{\"primitives\":[{\"attributes\":{\"POSITION\":" + first +
            "},\"indices\":" + second +
            ",\"mode\":4,\"extensions\":{\"KHR_draco_mesh_compression\":{\"bufferView\":0,\"attributes\":{"
            "\"POSITION\":" +
            id + "}}}}]}";
        nodes += std::string(m > 0 ? "," : "") + "{\"mesh\":" + std::to_string(m) + "}";
    }
    std::string nodeList;
    for (int m = 0; m < meshes; ++m)
        nodeList += std::string(m > 0 ? "," : "") + std::to_string(m);
    return "{\"asset\":{\"version\":\"2.0\"},\"extensionsUsed\":[\"KHR_draco_mesh_compression\"],"
           "\"extensionsRequired\":[\"KHR_draco_mesh_compression\"],\"buffers\":[{\"byteLength\":" +
        length + ",\"uri\":\"data:application/octet-stream;base64," + base64(encoded.data(), encoded.size()) +
        "\"}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" + length + "}],\"accessors\":[" +
        accessors + "],\"meshes\":[" + meshList + "],\"nodes\":[" + nodes + "],\"scenes\":[{\"nodes\":[" + nodeList +
        "]}],\"scene\":0}\n";
}

// A glTF 2.0 file of `meshes` meshes of points that all share one accessor of `points` points, stored in the file.
std::string sharedPointsGltfFile(int meshes, int points)
{
    std::string buffer;
    for (int p = 0; p < points; ++p) {
        putFloat(buffer, static_cast<float>(p) / static_cast<float>(points));
        putFloat(buffer, 0.0f);
        putFloat(buffer, 0.0f);
    }
    std::string meshList;
    std::string nodes;
    std::string nodeList;
    for (int m = 0; m < meshes; ++m) {
        const std::string comma = m > 0 ? "," : "";
        meshList += comma + "{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"mode\":0}]}";
        nodes += comma + "{\"mesh\":" + std::to_string(m) + "}";
        nodeList += comma + std::to_string(m);
    }
    const std::string length = std::to_string(buffer.size());
    return "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":" + length +
        ",\"uri\":\"data:application/octet-stream;base64," + base64(buffer.data(), buffer.size()) +
        "\"}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" + length +
        "}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" + std::to_string(points) +
        ",\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[1,0,0]}],\"meshes\":[" + meshList + "],\"nodes\":[" + nodes +
        "],\"scenes\":[{\"nodes\":[" + nodeList + "]}],\"scene\":0}\n";
}

// What Assimp itself reads of a file, without the game's limits or its mesh steps: its vertices, and the corners of
// the triangles its meshes of more than 3 faces make once polygons are split into triangles.
struct AssimpRead {
    std::uint64_t vertices = 0;
    std::size_t corners = 0;
};

AssimpRead assimpRead(const std::string& path)
{
    AssimpRead read;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    for (unsigned m = 0; scene != nullptr && m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        read.vertices += mesh->mNumVertices;
        for (unsigned f = 0; mesh->mNumFaces > 3 && f < mesh->mNumFaces; ++f)
            read.corners += mesh->mFaces[f].mNumIndices >= 3 ? 3 * (mesh->mFaces[f].mNumIndices - 2) : 0;
    }
    return read;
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

// Formats that generate or decompress their geometry grow far past their bytes when read, honestly: a few hundred
// bytes of subdivided AC3D surfaces or NFF spheres, a Draco-compressed glTF file. The game loads each as Assimp itself
// reads it, though the import asks for more than a file of its size could if it stored every vertex.
TEST(GeneratedModels, LoadAsAssimpReadsThem)
{
    struct GeneratedCase {
        const char* name;
        const char* fileName;
        std::string file;
        std::uint64_t assimpVertices;
    };
    std::uint64_t torusPoints = 0;
    const std::string tori = dracoGltfFile(2, 175, 280, torusPoints);
    const GeneratedCase cases[] = {
        {"an AC3D cube subdivided six times", "cube.ac", subdividedAc3dFile(1, 6), 6 * 4096 * 4},
        {"NFF spheres", "spheres.nff", nffSpheresFile(10), 10 * 20 * 256 * 3},
        {"Draco-compressed glTF", "tori.gltf", tori, 2 * torusPoints},
    };
    TempDir dir;
    for (const GeneratedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        const std::string path = dir.write(c.fileName, c.file);
        const AssimpRead byAssimp = assimpRead(path);
        EXPECT_EQ(byAssimp.vertices, c.assimpVertices);
        EXPECT_GT(byAssimp.corners, 0u);
        ImportBudget counted(kUnlimited);
        ModelTriangles triangles;
        std::string limitPassed;
        EXPECT_TRUE(importModelFileReporting(path, triangles, limitPassed));
        EXPECT_EQ(limitPassed, "");
        EXPECT_EQ(triangles.positions.size(), byAssimp.corners);
        EXPECT_EQ(triangles.normals.size(), byAssimp.corners);
        EXPECT_GT(counted.askedBytes(), std::max<std::size_t>(kBudgetBytes, 256 * c.file.size()));
        EXPECT_LE(counted.askedBytes(), kGeneratedBytes);
    }
}

// What a generating format makes of few bytes is held to one fixed allowance. Where the file says how much it makes
// (AC3D subdivision levels, NFF tessellation), a file that would pass the allowed vertices is refused before it is
// read; a glTF that reads into more is refused after its read, before the mesh steps; a Draco-compressed one that
// promises more indices than any memory holds is refused by the bytes it asks for, without being given them. Both from
// a file and from memory, and the data checker is told which limit it was.
TEST(GeneratedModels, RunawayGenerationIsRefusedWithinTheAllowance)
{
    const std::string tooManyVertices = "it makes more than 1048576 vertices, the most a generated model may have";
    std::uint64_t torusPoints = 0;
    std::string lyingIndices = dracoGltfFile(1, 8, 8, torusPoints);
    const std::string honestCount = "\"componentType\":5123,\"count\":384";
    ASSERT_NE(lyingIndices.find(honestCount), std::string::npos);
    lyingIndices.replace(lyingIndices.find(honestCount), honestCount.size(),
                         "\"componentType\":5123,\"count\":900000000");
    struct RunawayCase {
        const char* name;
        const char* extension;
        std::string file;
        std::string limitPassed;
        // Whether the import may ask for what reading up to the limit takes; otherwise it asks for next to nothing.
        bool read;
    };
    const RunawayCase cases[] = {
        {"an NFF sphere tessellated twelve times", "nff", nffSpheresFile(1, 12), tooManyVertices, false},
        {"NFF spheres of more than a million vertices", "nff", nffSpheresFile(18, 5), tooManyVertices, false},
        {"an AC3D cube subdivided thirty times", "ac", subdividedAc3dFile(1, 30), tooManyVertices, false},
        {"a glTF whose meshes share one buffer of points past a million vertices", "gltf",
         sharedPointsGltfFile(257, 4096), tooManyVertices, true},
        {"a Draco-compressed glTF promising 900 million indices", "gltf", lyingIndices,
         "reading it asks for more than the 1024 MiB a model that generates its geometry may", false},
    };
    TempDir dir;
    for (const RunawayCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImportBudget counted(kUnlimited);
        ModelTriangles fromFile;
        std::string limitPassed;
        EXPECT_FALSE(
            importModelFileReporting(dir.write("runaway." + std::string(c.extension), c.file), fromFile, limitPassed));
        EXPECT_EQ(limitPassed, c.limitPassed);
        ModelTriangles fromMemory;
        EXPECT_FALSE(readModelMemory(c.file.data(), c.file.size(), c.extension, fromMemory));
        EXPECT_TRUE(fromFile.positions.empty());
        EXPECT_TRUE(fromMemory.positions.empty());
        EXPECT_LE(counted.askedBytes(), c.read ? kGeneratedBytes : kBudgetBytes);
    }
}

// The vertices a file's directives make Assimp generate are foretold as many as Assimp makes for subdivided surfaces
// and spheres, and at least as many for cones; none for a file that generates nothing.
TEST(GeneratedModels, ForetoldVerticesAreTheOnesAssimpMakes)
{
    struct ForetoldCase {
        const char* name;
        const char* fileName;
        std::string file;
        std::uint64_t foretold;
        bool exact;
    };
    const ForetoldCase cases[] = {
        {"AC3D cubes subdivided twice", "cubes.ac", subdividedAc3dFile(3, 2), 3 * 24 * 16, true},
        {"an AC3D cube not subdivided", "cube.ac", subdividedAc3dFile(1, 0), 0, true},
        {"NFF spheres at Assimp's own level", "spheres.nff", nffSpheresFile(3), 3 * 60 * 256, true},
        {"an NFF sphere at level 2", "sphere.nff", nffSpheresFile(1, 2), 60 * 16, true},
        {"an NFF cone", "cone.nff", "tess 3\nc\n0 0 0 1\n0 2 0 0.5\n", 16 * 64, false},
        {"an NFF level led by a blank, which Assimp passes over", "blank.nff", " tess 2\ns 0 0 0 1\n", 60 * 256, true},
        {"AC3D words led by blanks, which Assimp reads", "blank.ac",
         "AC3Db\nOBJECT poly\n subdiv 2\nnumvert 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\nnumsurf 1\nSURF 0x10\nmat 0\n "
         "refs 4\n0 0 0\n1 0 0\n2 0 0\n3 0 0\nkids 0\n",
         4 * 16, true},
    };
    TempDir dir;
    for (const ForetoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string extension = ModelHeaderCheck::extensionOf(c.fileName);
        const std::uint64_t foretold = ModelHeaderCheck::generatedVertices(c.file.data(), c.file.size(), extension);
        EXPECT_EQ(foretold, c.foretold);
        const AssimpRead byAssimp = assimpRead(dir.write(c.fileName, c.file));
        EXPECT_GT(byAssimp.vertices, 0u);
        if (c.foretold > 0 && c.exact)
            EXPECT_EQ(byAssimp.vertices, foretold);
        else if (c.foretold > 0)
            EXPECT_LE(byAssimp.vertices, foretold);
    }
}

// Which formats may generate their geometry, by extension or, as Assimp finds a format without one, by contents;
// the others keep the budget of what their bytes can hold.
TEST(GeneratedModels, OnlyGeneratingFormatsGetTheFixedAllowance)
{
    struct FormatCase {
        const char* name;
        std::string file;
        const char* extension;
        bool generating;
    };
    const FormatCase cases[] = {
        {"AC3D by extension", "", "ac", true},
        {"AC3D by contents", subdividedAc3dFile(1, 1), "", true},
        {"NFF by extension", nffSpheresFile(1), "nff", true},
        {"NFF without one, which Assimp reads as OBJ", nffSpheresFile(1), "", false},
        {"glTF by extension", "", "gltf", true},
        {"binary glTF by extension", "", "glb", true},
        {"glTF text by contents", " \n{\"asset\":{\"version\":\"2.0\"}}", "", true},
        {"binary glTF by contents", "glTF\x02", "", true},
        {"OBJ", "v 0 0 0\n", "obj", false},
        {"OFF", offFile("4 4 0"), "off", false},
        {"binary DirectX", "xof 0302bin 0032", "x", false},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportLimits limits = ImportLimits::of(c.file.data(), c.file.size(), c.extension);
        EXPECT_EQ(limits.generating(), c.generating);
        EXPECT_EQ(limits.requestBytes(), c.generating ? kGeneratedBytes : kBudgetBytes);
        EXPECT_EQ(limits.mostVertices(),
                  c.generating ? kGeneratedVertices : std::numeric_limits<std::uint64_t>::max());
    }
    // A large file may ask for 256 bytes for each of its own; one of a generating format too, once that is more than
    // the fixed allowance, and without its limit on vertices.
    for (const char* extension : {"obj", "gltf"}) {
        SCOPED_TRACE(extension);
        const std::string large(std::size_t(8) << 20, ' ');
        const ImportLimits limits = ImportLimits::of(large.data(), large.size(), extension);
        EXPECT_FALSE(limits.generating());
        EXPECT_EQ(limits.requestBytes(), std::size_t(2) << 30);
        EXPECT_EQ(limits.mostVertices(), std::numeric_limits<std::uint64_t>::max());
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
