#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "render/Model.h"
#include "render/ModelLoader.h"
#include "render/ModelPrefetch.h"
#include "render/VertexBuffer.h"
#include "tests/support/GlContext.h"
#include "tests/support/TempDir.h"

namespace {

// A cube of side 2 around the origin, quads with texture coordinates and one normal per side.
const char* const kCubeObj = "o cube\n"
                            "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                            "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                            "vn 0 0 -1\nvn 0 0 1\nvn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\n"
                            "f 4/4/1 3/3/1 2/2/1 1/1/1\n"
                            "f 5/1/2 6/2/2 7/3/2 8/4/2\n"
                            "f 1/1/3 5/2/3 8/3/3 4/4/3\n"
                            "f 2/1/4 3/2/4 7/3/4 6/4/4\n"
                            "f 1/1/5 2/2/5 6/3/5 5/4/5\n"
                            "f 4/1/6 8/2/6 7/3/6 3/4/6\n";

template <typename T> std::vector<T> readBack(const VertexBuffer* buffer)
{
    std::vector<T> out(static_cast<size_t>(buffer->count));
    glBindBuffer(GL_ARRAY_BUFFER, buffer->id);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(out.size() * sizeof(T)), out.data());
    return out;
}

GLint bufferSize(const VertexBuffer* buffer)
{
    GLint size = -1;
    glBindBuffer(GL_ARRAY_BUFFER, buffer->id);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    return size;
}

float triangleArea(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    return 0.5f * glm::length(glm::cross(b - a, c - a));
}

// OBJ text with one object per entry, each a fan-free row of separate, non-degenerate triangles.
std::string objectsOfTriangles(const std::vector<int>& triangleCounts)
{
    std::string text;
    int vertex = 0;
    for (size_t o = 0; o < triangleCounts.size(); ++o) {
        text += "o part" + std::to_string(o) + "\n";
        std::string faces;
        for (int t = 0; t < triangleCounts[o]; ++t) {
            float x = static_cast<float>(t) * 2.0f;
            float z = static_cast<float>(o) * 2.0f;
            text += "v " + std::to_string(x) + " 0 " + std::to_string(z) + "\n";
            text += "v " + std::to_string(x + 1.0f) + " 0 " + std::to_string(z) + "\n";
            text += "v " + std::to_string(x) + " 1 " + std::to_string(z) + "\n";
            text += "vt 0.25 0.5\nvn 0 0 1\n";
            faces += "f " + std::to_string(vertex + 1) + "/" + std::to_string(t + 1) + "/" + std::to_string(t + 1) +
                " " + std::to_string(vertex + 2) + "/" + std::to_string(t + 1) + "/" + std::to_string(t + 1) + " " +
                std::to_string(vertex + 3) + "/" + std::to_string(t + 1) + "/" + std::to_string(t + 1) + "\n";
            vertex += 3;
        }
        text += faces;
    }
    return text;
}

class RenderModelLoaderTest : public GlTest {
protected:
    // Loads a model, keeping what it printed.
    Model* load(const std::string& path)
    {
        testing::internal::CaptureStdout();
        Model* model = loadModel(path);
        std::fflush(stdout);
        printed = testing::internal::GetCapturedStdout();
        return model;
    }

    static void expectStreamsOf(const Model* model, int vertices)
    {
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->positions, nullptr);
        ASSERT_NE(model->texcoords, nullptr);
        ASSERT_NE(model->normals, nullptr);
        EXPECT_EQ(model->vertexCount(), vertices);
        EXPECT_EQ(model->positions->count, vertices);
        EXPECT_EQ(model->texcoords->count, vertices);
        EXPECT_EQ(model->normals->count, vertices);
        EXPECT_EQ(bufferSize(model->positions), vertices * 12);
        EXPECT_EQ(bufferSize(model->texcoords), vertices * 8);
        EXPECT_EQ(bufferSize(model->normals), vertices * 12);
        EXPECT_NE(model->vertexArray, 0u);
    }

    TempDir dir;
    std::string printed;
};

TEST_F(RenderModelLoaderTest, CubeBecomesThirtySixVerticesOnItsSides)
{
    Model* model = load(dir.write("cube.obj", kCubeObj));
    EXPECT_EQ(printed, "");
    expectStreamsOf(model, 36);

    std::vector<glm::vec3> positions = readBack<glm::vec3>(model->positions);
    std::vector<glm::vec2> texcoords = readBack<glm::vec2>(model->texcoords);
    std::vector<glm::vec3> normals = readBack<glm::vec3>(model->normals);
    float area = 0.0f;
    for (size_t t = 0; t + 2 < positions.size(); t += 3) {
        SCOPED_TRACE("triangle " + std::to_string(t / 3));
        area += triangleArea(positions[t], positions[t + 1], positions[t + 2]);
        // All three corners lie on the side their normal points out of.
        for (size_t k = t; k < t + 3; ++k) {
            EXPECT_FLOAT_EQ(glm::length(normals[k]), 1.0f);
            EXPECT_FLOAT_EQ(glm::dot(positions[k], normals[k]), 1.0f);
            EXPECT_EQ(normals[k], normals[t]);
            for (int axis = 0; axis < 2; ++axis)
                EXPECT_TRUE(texcoords[k][axis] == 0.0f || texcoords[k][axis] == 1.0f);
        }
    }
    EXPECT_NEAR(area, 24.0f, 1e-4f);
}

struct MeshCase {
    std::vector<int> triangles;
    int vertices;
};

void PrintTo(const MeshCase& c, std::ostream* out)
{
    *out << c.vertices << " vertices";
}

class RenderMeshSizes : public RenderModelLoaderTest, public ::testing::WithParamInterface<MeshCase> {};

TEST_P(RenderMeshSizes, MeshesOfThreeFacesOrFewerAreSkipped)
{
    const MeshCase& c = GetParam();
    Model* model = load(dir.write("parts.obj", objectsOfTriangles(c.triangles)));
    EXPECT_EQ(printed, "");
    expectStreamsOf(model, c.vertices);

    // What is kept comes from the big meshes only: the skipped ones lie at other z values.
    std::vector<glm::vec3> positions = readBack<glm::vec3>(model->positions);
    std::vector<glm::vec2> texcoords = readBack<glm::vec2>(model->texcoords);
    for (size_t i = 0; i < positions.size(); ++i) {
        int part = static_cast<int>(std::lround(positions[i].z / 2.0f));
        ASSERT_LT(static_cast<size_t>(part), c.triangles.size());
        EXPECT_GT(c.triangles[static_cast<size_t>(part)], 3);
        EXPECT_EQ(texcoords[i], glm::vec2(0.25f, 0.5f));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RenderMeshSizes,
                         ::testing::Values(MeshCase{{10, 2}, 30}, MeshCase{{4}, 12}, MeshCase{{3}, 0},
                                           MeshCase{{2, 5, 1}, 15}, MeshCase{{4, 4}, 24}),
                         [](const ::testing::TestParamInfo<MeshCase>& info) {
                             std::string name = "Triangles";
                             for (int count : info.param.triangles)
                                 name += "_" + std::to_string(count);
                             return name;
                         });

TEST_F(RenderModelLoaderTest, QuadFacesAreSplitIntoTriangles)
{
    Model* model = load(dir.write("quads.obj",
                                  "o floor\n"
                                  "v 0 0 0\nv 2 0 0\nv 2 0 2\nv 0 0 2\nv 4 0 0\nv 4 0 2\n"
                                  "vt 0 0\nvn 0 1 0\n"
                                  "f 1/1/1 4/1/1 3/1/1 2/1/1\n"
                                  "f 2/1/1 3/1/1 6/1/1 5/1/1\n"));
    EXPECT_EQ(printed, "");
    expectStreamsOf(model, 12);
    std::vector<glm::vec3> positions = readBack<glm::vec3>(model->positions);
    float area = 0.0f;
    for (size_t t = 0; t + 2 < positions.size(); t += 3)
        area += triangleArea(positions[t], positions[t + 1], positions[t + 2]);
    EXPECT_NEAR(area, 8.0f, 1e-5f);
}

TEST_F(RenderModelLoaderTest, MissingNormalsAndTextureCoordinatesGetDefaults)
{
    Model* model = load(dir.write("bare.obj",
                                  "o bare\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                  "f 1 2 3\nf 2 4 3\nf 1 3 2\nf 2 3 4\n"));
    EXPECT_EQ(printed, "");
    expectStreamsOf(model, 12);
    for (const glm::vec3& normal : readBack<glm::vec3>(model->normals))
        EXPECT_EQ(normal, glm::vec3(1.0f, 1.0f, 1.0f));
    for (const glm::vec2& uv : readBack<glm::vec2>(model->texcoords))
        EXPECT_EQ(uv, glm::vec2(0.0f, 0.0f));
}

TEST_F(RenderModelLoaderTest, PointsAndLinesAreLeftOut)
{
    Model* model = load(dir.write("mixed.obj",
                                  objectsOfTriangles({4}) +
                                      "l 1 2\nl 2 3\nl 3 4\nl 4 5\nl 5 6\n"
                                      "p 1\np 2\np 3\np 4\np 5\n"));
    EXPECT_EQ(printed, "");
    expectStreamsOf(model, 12);
}

TEST_F(RenderModelLoaderTest, BackslashPathsAreOpened)
{
    dir.write("Models/cube.obj", kCubeObj);
    Model* model = load(dir.path() + "\\Models\\cube.obj");
    EXPECT_EQ(printed, "");
    expectStreamsOf(model, 36);
}

// An OFF file whose header promises more faces than it holds: Assimp leaves the missing faces empty, and its
// triangulation step asserts on them, ending the whole process, unless the structure is validated first.
const char* const kOffPromisingMoreFaces = "OFF\n3 1000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

TEST_F(RenderModelLoaderTest, UnreadableFileGivesAnEmptyModelThatDrawsNothing)
{
    for (const std::string& path : {dir.path() + "/missing.obj", dir.write("noise.xyz", "\x01\x02 not a model"),
                                    dir.write("promises.off", kOffPromisingMoreFaces)}) {
        SCOPED_TRACE(path);
        Model* model = load(path);
        EXPECT_EQ(printed, "Couldn't load model ");
        expectStreamsOf(model, 0);

        OffscreenTarget target(8, 8);
        target.bind();
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        model->draw();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(target.pixel(4, 4), (std::vector<unsigned char>{51, 102, 153, 255}));
    }
}

// A PLY pyramid of four triangles; Assimp reads its header up to the "end_header" line.
std::string plyPyramid(const std::string& headerEnd, const std::string& lastFace = "3 3 0 4\n",
                       const std::string& magic = "ply")
{
    return magic +
        "\nformat ascii 1.0\ncomment made by hand\nelement vertex 5\nproperty float x\nproperty float y\n"
        "property float z\nelement face 4\nproperty list uchar int vertex_indices\n" +
        headerEnd + "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 1\n3 0 1 4\n3 1 2 4\n3 2 3 4\n" + lastFace;
}

// What the model fuzzer found hanging the import: a "plY" file whose header words are all glued to what follows.
const char kPlyGluedHeaderEnd[] =
    "plY\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
    "property float nx\nproperty float ny\nproperty float nz\ner1s\nend_header\xff\xff\xff"
    "1 0 0 0 1\nend_header0.5 0.5 1 0 0 1\n3 0 1 4\n3 1 2 4\n30 0 1\n3 0 1 0 0 1\n";

// Assimp never stops reading a PLY header that has no "end_header" line, nor an element that claims far more items
// than the file holds; such files are refused up front, and so are faces without corners.
TEST(ModelReader, PlyFilesAreReadOnlyWithAnEndOfHeaderAndCornersToEveryFace)
{
    TempDir dir;
    const struct {
        std::string text;
        bool read;
    } cases[] = {
        {plyPyramid("end_header\n"), true},
        {plyPyramid("  end_header  \r\n"), true},
        {plyPyramid(""), false},
        {plyPyramid("comment end_header\n"), false},
        {plyPyramid("end_headers\n"), false},
        {plyPyramid("END_HEADER\n"), false},
        // A face of no corners passes Assimp's validation, and its triangulation asserts on it.
        {plyPyramid("end_header\n", "0\n"), false},
        {"PLY\nformat ascii 1.0\n", false},
        {"ply", false},
        // Assimp takes the magic word in any mix of cases, and a form feed as the end of a word.
        {plyPyramid("end_header\n", "3 3 0 4\n", "Ply"), true},
        {plyPyramid("end_header\f\n"), true},
        {plyPyramid("", "3 3 0 4\n", "plY"), false},
        {plyPyramid("end_header:\n", "3 3 0 4\n", "pLY"), false},
        {kPlyGluedHeaderEnd, false},
        // The header's last line needs its line break.
        {"ply\nformat ascii 1.0\nelement vertex 0\nend_header", false},
        {"ply\nformat ascii 1.0\neenltem ve\x8e\x8b 5\nproperty float x\nend_header", false},
        // Assimp reads as many items as an element claims; a claim larger than the bytes after the header is refused.
        {plyPyramid("end_header\n").replace(plyPyramid("end_header\n").find("face 4"), 6, "face 422222222222222222"),
         false},
        {plyPyramid("end_header\n").replace(plyPyramid("end_header\n").find("vertex 5"), 8, "vertex 99999"), false},
        // Five vertices of three coordinates need at least 15 bytes, four faces at least 4; two vertices are too few.
        {plyPyramid("end_header\n", "").substr(0, plyPyramid("end_header\n", "").find("end_header\n") + 23), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ModelTriangles fromFile;
        ModelTriangles fromMemory;
        EXPECT_EQ(readModelFile(dir.write("model.ply", c.text), fromFile), c.read);
        EXPECT_EQ(readModelMemory(c.text.data(), c.text.size(), "ply", fromMemory), c.read);
        EXPECT_EQ(fromFile.positions.size(), c.read ? 12u : 0u);
        EXPECT_EQ(fromMemory.positions, fromFile.positions);
    }
}

TEST(ModelReader, InconsistentDataIsRefusedFromFileAndMemoryAlike)
{
    TempDir dir;
    ModelTriangles triangles;
    triangles.positions.resize(3);
    EXPECT_FALSE(readModelFile(dir.write("promises.off", kOffPromisingMoreFaces), triangles));
    EXPECT_TRUE(triangles.positions.empty());
    const std::string text = kOffPromisingMoreFaces;
    triangles.positions.resize(3);
    EXPECT_FALSE(readModelMemory(text.data(), text.size(), "off", triangles));
    EXPECT_TRUE(triangles.positions.empty());
    EXPECT_FALSE(readModelMemory(text.data(), 0, "off", triangles));
}

// What the fuzz target reads from memory is what the game reads from a file.
TEST(ModelReader, MemoryGivesTheTrianglesOfTheFile)
{
    TempDir dir;
    for (const std::string& text : {std::string(kCubeObj), objectsOfTriangles({10, 2, 5}),
                                    std::string("OFF\n5 4 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 1\n"
                                                "3 0 1 4\n3 1 2 4\n3 2 3 4\n3 3 0 4\n")}) {
        const std::string format = text.compare(0, 3, "OFF") == 0 ? "off" : "obj";
        SCOPED_TRACE(format + ": " + text.substr(0, 20));
        ModelTriangles fromFile;
        ModelTriangles fromMemory;
        ASSERT_TRUE(readModelFile(dir.write("model." + format, text), fromFile));
        ASSERT_TRUE(readModelMemory(text.data(), text.size(), format.c_str(), fromMemory));
        EXPECT_EQ(fromMemory.positions, fromFile.positions);
        EXPECT_EQ(fromMemory.texcoords, fromFile.texcoords);
        EXPECT_EQ(fromMemory.normals, fromFile.normals);
        EXPECT_EQ(fromFile.positions.size(), fromFile.normals.size());
        EXPECT_EQ(fromFile.positions.size(), fromFile.texcoords.size());
        EXPECT_FALSE(fromFile.positions.empty());
        EXPECT_EQ(fromFile.positions.size() % 3, 0u);
    }
}

// A prefetched file reads as importing it then would: the same outcome and the same triangles, bit for bit, as often
// as it was queued; after that, or for a file never queued, the loader imports the file itself.
TEST(ModelPrefetch, GivesWhatImportingTheFileGives)
{
    TempDir dir;
    const std::vector<std::string> files = {
        dir.write("cube.obj", kCubeObj),
        dir.write("parts.obj", objectsOfTriangles({10, 2, 5})),
        dir.write("broken.off", "OFF\n5 4 0\n0 0 0\n"),
        dir.path() + "/missing.obj",
    };
    // The cube is loaded twice, as the scene and the asset file both load the footie's pieces.
    std::vector<std::string> queue = files;
    queue.push_back(files[0]);
    ModelPrefetch::start(queue);
    // The direct imports below wait for the worker, as the loader does: two imports at once race inside Assimp.
    ModelPrefetch::finish();
    for (const std::string& file : queue) {
        SCOPED_TRACE(file);
        ModelTriangles direct;
        const bool directReadable = importModelFile(file, direct);
        ModelTriangles taken;
        bool takenReadable = !directReadable;
        ASSERT_TRUE(ModelPrefetch::take(file, takenReadable, taken));
        EXPECT_EQ(takenReadable, directReadable);
        EXPECT_EQ(taken.positions, direct.positions);
        EXPECT_EQ(taken.texcoords, direct.texcoords);
        EXPECT_EQ(taken.normals, direct.normals);
    }
    bool readable = false;
    ModelTriangles none;
    EXPECT_FALSE(ModelPrefetch::take(files[1], readable, none));
    EXPECT_FALSE(ModelPrefetch::take(dir.path() + "/never queued.obj", readable, none));
    EXPECT_TRUE(none.positions.empty());
    ModelPrefetch::stop();
}

// A file rewritten after the worker read it is read again, so the loader never hands out stale triangles.
TEST(ModelPrefetch, FileChangedSinceItsImportIsReadAgain)
{
    TempDir dir;
    const std::string file = dir.write("model.obj", kCubeObj);
    ModelPrefetch::start({file, file});
    ModelTriangles first;
    ASSERT_TRUE(readModelFile(file, first));
    EXPECT_EQ(first.positions.size(), 36u);

    dir.write("model.obj", objectsOfTriangles({10, 2, 5}));
    // The same size and time would hide the change; a later time marks it as a rewrite.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    bool readable = false;
    ModelTriangles stale;
    EXPECT_FALSE(ModelPrefetch::take(file, readable, stale));
    ModelTriangles second;
    ASSERT_TRUE(readModelFile(file, second));
    ModelTriangles direct;
    ASSERT_TRUE(importModelFile(file, direct));
    EXPECT_EQ(second.positions, direct.positions);
    EXPECT_NE(second.positions.size(), first.positions.size());
    ModelPrefetch::stop();
}

}  // namespace
