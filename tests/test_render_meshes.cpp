/*
 * Checks on a real GL context that vertex data reaches the GPU as given and comes out as the right
 * pixels. Buffers are read back and compared with their source vectors, vertex arrays are queried
 * for the layout they recorded, and small offscreen targets are drawn to and sampled. The fixture
 * writes shader sources to a temporary folder and builds programs from those files. Helpers and
 * tests change the GL bindings as they go, so each bind has to come before the queries or draws
 * that rely on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <GL/glew.h>
#include <IL/il.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/Model.h"
#include "render/QuadMesh.h"
#include "render/ProgramBuilder.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"
#include "tests/support/GlContext.h"
#include "tests/support/ShaderSources.h"
#include "tests/support/TempDir.h"

namespace {

// T has to match the element type the buffer was filled with, because the byte count is count
// times sizeof(T): three vec3 read 36 bytes. The buffer stays bound to GL_ARRAY_BUFFER afterwards.
template <typename T> std::vector<T> readBack(const VertexBuffer* buffer)
{
    std::vector<T> out(static_cast<size_t>(buffer->count));
    glBindBuffer(GL_ARRAY_BUFFER, buffer->id);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(out.size() * sizeof(T)), out.data());
    return out;
}

// What one shader input should read: its location, the buffer behind it and the number of floats
// per vertex.
struct Attribute {
    GLuint location;
    GLuint buffer;
    GLint components;
};

// The bound vertex array must feed each location tightly from its own buffer.
void expectLayout(GLuint vertexArray, const std::vector<Attribute>& attributes)
{
    // Attribute queries answer for the currently bound vertex array, so the bind must come first.
    glBindVertexArray(vertexArray);
    for (const Attribute& a : attributes) {
        SCOPED_TRACE("location " + std::to_string(a.location));
        auto query = [&](GLenum name) {
            // Starts at a value no expected answer has, so a query that fails and writes nothing
            // cannot pass.
            GLint value = -1;
            glGetVertexAttribiv(a.location, name, &value);
            return value;
        };
        EXPECT_EQ(query(GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
        EXPECT_EQ(static_cast<GLuint>(query(GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)), a.buffer);
        EXPECT_EQ(query(GL_VERTEX_ATTRIB_ARRAY_SIZE), a.components);
        EXPECT_EQ(query(GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT);
        EXPECT_EQ(query(GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE);
        // A stride of 0 tells GL the elements follow each other without gaps.
        EXPECT_EQ(query(GL_VERTEX_ATTRIB_ARRAY_STRIDE), 0);
        // Starts non-null for the same reason: the expected offset is null, which an untouched
        // pointer must not imitate.
        void* offset = reinterpret_cast<void*>(1);
        glGetVertexAttribPointerv(a.location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        EXPECT_EQ(offset, nullptr);
    }
    glBindVertexArray(0);
}

// Positions are taken as clip coordinates with no matrix, and the colour is made of u, v and the
// normal's z, so one pixel shows whether all three inputs arrived.
const char* const kFlatVertex = "#version 330 core\n"
                               "layout(location = 0) in vec3 position;\n"
                               "layout(location = 1) in vec2 uv;\n"
                               "layout(location = 2) in vec3 normal;\n"
                               "out vec3 shade;\n"
                               "void main() { shade = vec3(uv, normal.z); gl_Position = vec4(position, 1.0); }\n";

const char* const kFlatFragment = "#version 330 core\n"
                                 "in vec3 shade;\n"
                                 "out vec4 color;\n"
                                 "void main() { color = vec4(shade, 1.0); }\n";

class RenderMeshTest : public GlTest {
protected:
    // The file names are fixed, so a second call in the same test overwrites the first call's
    // sources.
    Shaderprogram* buildProgram(const char* vertexSource, const char* fragmentSource)
    {
        return makeProgram<Shaderprogram>({{dir.write("mesh.vert", vertexSource), GL_VERTEX_SHADER},
                                           {dir.write("mesh.frag", fragmentSource), GL_FRAGMENT_SHADER}});
    }

    TempDir dir;
};

// Covers both constructors: one is given its target, the other takes vec2 data and uses
// GL_ARRAY_BUFFER by itself.
TEST_F(RenderMeshTest, VertexBuffersHoldTheirVectorsTightlyPacked)
{
    std::vector<glm::vec3> points = {{1, 2, 3}, {4, 5, 6}, {-7.5f, 8.25f, 0}};
    VertexBuffer wide(GL_ARRAY_BUFFER, points, GL_STATIC_DRAW);
    EXPECT_EQ(wide.count, 3);
    EXPECT_EQ(wide.target, static_cast<GLenum>(GL_ARRAY_BUFFER));
    EXPECT_EQ(readBack<glm::vec3>(&wide), points);

    std::vector<glm::vec2> flat = {{0.5f, 1}, {2, -3}};
    VertexBuffer narrow(flat, GL_DYNAMIC_DRAW);
    EXPECT_EQ(narrow.count, 2);
    EXPECT_EQ(narrow.target, static_cast<GLenum>(GL_ARRAY_BUFFER));
    EXPECT_EQ(readBack<glm::vec2>(&narrow), flat);

    struct Expected {
        const VertexBuffer* buffer;
        GLint size;
        GLint usage;
    };
    // Sizes are in bytes: 3 * 12 = 36 for the vec3 buffer and 2 * 8 = 16 for the vec2 one; any
    // padding would show here.
    for (const Expected& e : {Expected{&wide, 36, GL_STATIC_DRAW}, Expected{&narrow, 16, GL_DYNAMIC_DRAW}}) {
        glBindBuffer(GL_ARRAY_BUFFER, e.buffer->id);
        GLint size = -1;
        GLint usage = -1;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
        EXPECT_EQ(size, e.size);
        EXPECT_EQ(usage, e.usage);
    }
    GLuint ids[] = {wide.id, narrow.id};
    glDeleteBuffers(2, ids);
}

TEST_F(RenderMeshTest, ModelFeedsPositionsTexcoordsAndNormalsToLocationsZeroOneTwo)
{
    // This triangle reaches past the clip square, whose far corner (1, 1) lies just on its long
    // side x + y = 2, so it covers every pixel.
    VertexBuffer* positions = new VertexBuffer(GL_ARRAY_BUFFER, {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}}, GL_STATIC_DRAW);
    VertexBuffer* texcoords = new VertexBuffer({{1, 0}, {1, 0}, {1, 0}}, GL_STATIC_DRAW);
    VertexBuffer* normals = new VertexBuffer(GL_ARRAY_BUFFER, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, GL_STATIC_DRAW);
    Model model(positions, texcoords, normals);

    EXPECT_EQ(model.positions, positions);
    EXPECT_EQ(model.texcoords, texcoords);
    EXPECT_EQ(model.normals, normals);
    EXPECT_EQ(model.vertexCount(), 3);
    expectLayout(model.vertexArray, {{0, positions->id, 3}, {1, texcoords->id, 2}, {2, normals->id, 3}});

    // One triangle over the whole target, coloured (u, v, normal z) = (1, 0, 1).
    Shaderprogram* program = buildProgram(kFlatVertex, kFlatFragment);
    OffscreenTarget target(16, 16);
    target.bind();
    // Black differs from the expected magenta, so a draw that produces nothing fails the pixel
    // checks.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    program->use();
    model.draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint boundArray = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundArray);
    // Drawing must leave no vertex array bound, or later attribute calls would alter this model's
    // layout.
    EXPECT_EQ(boundArray, 0);
    EXPECT_EQ(target.pixel(0, 0), (std::vector<unsigned char>{255, 0, 255, 255}));
    EXPECT_EQ(target.pixel(15, 15), (std::vector<unsigned char>{255, 0, 255, 255}));
    glUseProgram(0);
}

// Two triangles share the diagonal from (0, 0) to (30, 20). They wind in opposite directions, so
// with face culling on one of them would vanish. Texture coordinates are each corner divided by
// the size, so 30 and 20 both become 1.
TEST_F(RenderMeshTest, RectangleIsSixCornersWithTextureOriginAtTheLowerLeft)
{
    QuadMesh* quad = QuadMesh::rectangle(30.0f, 20.0f);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->positions->count, 6);
    EXPECT_EQ(readBack<glm::vec2>(quad->positions),
              (std::vector<glm::vec2>{{0, 0}, {30, 0}, {30, 20}, {0, 0}, {0, 20}, {30, 20}}));
    EXPECT_EQ(readBack<glm::vec2>(quad->texcoords),
              (std::vector<glm::vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {0, 1}, {1, 1}}));
    expectLayout(quad->vertexArray, {{0, quad->positions->id, 2}, {1, quad->texcoords->id, 2}});
    GLint normalsEnabled = -1;
    // A rectangle has no normals, so location 2 must stay disabled in its vertex array.
    glBindVertexArray(quad->vertexArray);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &normalsEnabled);
    glBindVertexArray(0);
    EXPECT_EQ(normalsEnabled, GL_FALSE);
}

// A 2 by 2 picture saved as a BMP: red and green on top, blue and white below.
std::string quadrantPicture(const TempDir& dir)
{
    // Three bytes per pixel, red, green, blue, with the top row first.
    unsigned char rowsFromTop[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::string path = dir.path() + "/quadrants.bmp";
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(2, 2, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, rowsFromTop);
    // Tells DevIL that the first row is the top one, so the saved picture is not upside down.
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    // Lets ilSave replace a file that already exists.
    ilEnable(IL_FILE_OVERWRITE);
    ilSave(IL_BMP, path.c_str());
    ilDeleteImages(1, &image);
    return path;
}

TEST_F(RenderMeshTest, PictureOnARectangleIsTheRightWayUpAndRepeats)
{
    const int size = 40;
    Texture picture(quadrantPicture(dir));
    ASSERT_NE(picture.id, 0u);
    Shaderprogram* program = buildProgram(pictureVertex, pictureFragment);
    // One unit is one pixel, with the origin at the lower left, so the 40 by 40 rectangle fills
    // the target and each colour covers 20 by 20 pixels.
    glm::mat4 screen = glm::ortho(0.0f, float(size), 0.0f, float(size), -1.0f, 1.0f);

    OffscreenTarget target(size, size);
    target.bind();
    // Uniforms are written to the program in use, so this must precede the two glUniform calls;
    // sampler value 0 refers to texture unit 0, where the picture is bound below.
    program->use();
    glUniformMatrix4fv(program->locations[Shaderprogram::MvpMatrix], 1, GL_FALSE, glm::value_ptr(screen));
    glUniform1i(program->locations[Shaderprogram::DiffuseSampler], 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture.id);

    const std::vector<unsigned char> red = {255, 0, 0, 255};
    const std::vector<unsigned char> green = {0, 255, 0, 255};
    const std::vector<unsigned char> blue = {0, 0, 255, 255};
    const std::vector<unsigned char> white = {255, 255, 255, 255};

    QuadMesh* quad = QuadMesh::rectangle(float(size), float(size));
    glBindVertexArray(quad->vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, quad->positions->count);
    // Row 0 of the target is the bottom one, so blue, the picture's lower left, is expected here.
    // At pixel 2, u is 2.5 / 40 = 0.0625, well within the left texel, which spans 0 to 0.5.
    EXPECT_EQ(target.pixel(2, 2), blue);
    EXPECT_EQ(target.pixel(size - 3, 2), white);
    EXPECT_EQ(target.pixel(2, size - 3), red);
    EXPECT_EQ(target.pixel(size - 3, size - 3), green);

    // Texture coordinates up to 2.5 wrap round: near the right edge u is 2.3, the left column again.
    VertexBuffer* far = new VertexBuffer({{0, 0}, {2.5f, 0}, {2.5f, 1}, {0, 0}, {0, 1}, {2.5f, 1}}, GL_STATIC_DRAW);
    // Shares the first rectangle's position buffer and swaps only the texture coordinates, so it
    // is drawn over exactly the same pixels.
    QuadMesh repeated(quad->positions, far);
    glBindVertexArray(repeated.vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, repeated.positions->count);
    // The right edge showed white and green before; clamped coordinates would keep those colours,
    // while repeating ones bring back blue and red.
    EXPECT_EQ(target.pixel(size - 3, 2), blue);
    EXPECT_EQ(target.pixel(size - 3, size - 3), red);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace
