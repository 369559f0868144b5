/*
 * Checks how shader stages are loaded, how programs are linked and how uniform locations are
 * cached, against a live GL context. Tests write GLSL text to files in a temporary folder, then
 * load a stage directly or hand the files to the program builder. The results are compared with
 * what the driver reports for the same shader or program object. Loading and linking report their
 * errors on standard output, so tests that care about messages start a capture before the load and
 * end it before the checks. The GLSL constants read the uniforms they declare, because a linker
 * may drop unused ones and their location would then be -1.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <GL/glew.h>

#include "render/BackfaceCelShader.h"
#include "render/HeightMapShaderprogram.h"
#include "render/HeightMapTesselationShader.h"
#include "render/ProgramBuilder.h"
#include "render/ShaderStage.h"
#include "render/Shaderprogram.h"
#include "render/ShadowMappingShader.h"
#include "tests/support/GlContext.h"
#include "tests/support/ShaderSources.h"
#include "tests/support/TempDir.h"

namespace {

// Declares no uniforms and no outputs of its own, so it links with any fragment stage that takes
// no inputs. It also serves as the vertex half of a program that lacks the names being looked up.
const char* const kPassThroughVertex = "#version 330 core\n"
                                      "layout(location = 0) in vec3 position;\n"
                                      "void main() { gl_Position = vec4(position, 1.0); }\n";

// Every name a lit model program looks up, all of them read so none is dropped.
const char* const kLitVertex = "#version 330 core\n"
                              "layout(location = 0) in vec3 position;\n"
                              "layout(location = 1) in vec2 uv;\n"
                              "layout(location = 2) in vec3 normal;\n"
                              "uniform mat4 MVP;\n"
                              "uniform mat4 model;\n"
                              "uniform mat3 invTModel;\n"
                              "out vec2 fragUv;\n"
                              "out vec3 fragNormal;\n"
                              "out vec3 fragPosition;\n"
                              "void main() {\n"
                              "  fragUv = uv;\n"
                              "  fragNormal = invTModel * normal;\n"
                              "  fragPosition = vec3(model * vec4(position, 1.0));\n"
                              "  gl_Position = MVP * vec4(position, 1.0);\n"
                              "}\n";

// Each uniform member feeds the final colour. The shine term multiplies the specular texel by the
// light raised to the shininess and by the distance to viewPos, which keeps all three names
// active. It is not meant as a realistic highlight.
const char* const kLitFragment =
    "#version 330 core\n"
    "struct Material { sampler2D diffuse; sampler2D specular; float shininess; };\n"
    "struct Light { vec3 ambientColor; vec3 position; float fAmbientIntensity; vec3 diffuse; };\n"
    "uniform Material material;\n"
    "uniform Light sunLight;\n"
    "uniform vec3 viewPos;\n"
    "in vec2 fragUv;\n"
    "in vec3 fragNormal;\n"
    "in vec3 fragPosition;\n"
    "out vec4 color;\n"
    "void main() {\n"
    "  vec3 toSun = normalize(sunLight.position - fragPosition);\n"
    "  float lit = max(dot(normalize(fragNormal), toSun), 0.0);\n"
    "  vec3 base = texture(material.diffuse, fragUv).rgb;\n"
    "  vec3 shine = texture(material.specular, fragUv).rgb * pow(lit, material.shininess)\n"
    "      * length(viewPos - fragPosition);\n"
    "  color = vec4(base * (sunLight.ambientColor * sunLight.fAmbientIntensity + sunLight.diffuse * lit)\n"
    "      + shine, 1.0);\n"
    "}\n";

// Passes the corner through without a matrix, because the projection must wait until the
// evaluation stage has added the height.
const char* const kTessVertex = "#version 400 core\n"
                               "layout(location = 0) in vec3 position;\n"
                               "void main() { gl_Position = vec4(position, 1.0); }\n";

// The level formula reads all three uniforms of this stage. With lod_factor 1, a screen width of
// 128 and a camera 127 units from the origin it gives 128 / (1 + 127) = 1. Reading just the x part
// of screen_size is enough to keep the whole vector active.
const char* const kTessControl = "#version 400 core\n"
                                "layout(vertices = 4) out;\n"
                                "uniform float lod_factor;\n"
                                "uniform vec2 screen_size;\n"
                                "uniform vec3 camPosition;\n"
                                "void main() {\n"
                                "  gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
                                "  float level = lod_factor * screen_size.x / (1.0 + length(camPosition));\n"
                                "  gl_TessLevelOuter[0] = level; gl_TessLevelOuter[1] = level;\n"
                                "  gl_TessLevelOuter[2] = level; gl_TessLevelOuter[3] = level;\n"
                                "  gl_TessLevelInner[0] = level; gl_TessLevelInner[1] = level;\n"
                                "}\n";

// The corners are taken in order around the quad: 0 and 1 along the edge where uv.y is 0, then 3
// and 2 along the edge where it is 1. So uv (0, 1) lands on corner 3, and swapping 2 and 3 would
// twist the patch. The height is added before the three matrix results are formed, so they all
// describe the raised point.
const char* const kTessEvaluation = "#version 400 core\n"
                                   "layout(quads) in;\n"
                                   "uniform sampler2D terrain;\n"
                                   "uniform mat4 MVP;\n"
                                   "uniform mat4 modelMatrix;\n"
                                   "uniform mat4 DepthBiasMVP;\n"
                                   "out vec2 uv;\n"
                                   "out vec4 shadowCoord;\n"
                                   "out vec3 worldPosition;\n"
                                   "void main() {\n"
                                   "  uv = gl_TessCoord.xy;\n"
                                   "  vec4 p = mix(mix(gl_in[0].gl_Position, gl_in[1].gl_Position, uv.x),\n"
                                   "               mix(gl_in[3].gl_Position, gl_in[2].gl_Position, uv.x), uv.y);\n"
                                   "  p.y += texture(terrain, uv).r;\n"
                                   "  shadowCoord = DepthBiasMVP * p;\n"
                                   "  worldPosition = vec3(modelMatrix * p);\n"
                                   "  gl_Position = MVP * p;\n"
                                   "}\n";

// The three inputs must keep the names and types the evaluation stage writes, or the program fails
// to link. The shadow result scales the direct sun alone, so ground in full shadow still gets the
// ambient part.
const char* const kTessFragment =
    "#version 400 core\n"
    "struct Sun { vec3 vColor; float fAmbientIntensity; vec3 position; };\n"
    "uniform Sun sunLight;\n"
    "uniform sampler2D gSampler0;\n"
    "uniform sampler2D gSampler1;\n"
    "uniform sampler2D gSampler2;\n"
    "uniform sampler2DShadow shadowMap;\n"
    "in vec2 uv;\n"
    "in vec4 shadowCoord;\n"
    "in vec3 worldPosition;\n"
    "out vec4 color;\n"
    "void main() {\n"
    "  vec4 ground = texture(gSampler0, uv) + texture(gSampler1, uv) + texture(gSampler2, uv);\n"
    "  float light = sunLight.fAmbientIntensity + textureProj(shadowMap, shadowCoord)\n"
    "      * max(dot(normalize(sunLight.position - worldPosition), vec3(0.0, 1.0, 0.0)), 0.0);\n"
    "  color = vec4(ground.rgb * sunLight.vColor * light, 1.0);\n"
    "}\n";

// The untessellated counterpart of the evaluation stage. It takes its normal from the vertex data
// and needs invTModel for it, and its world matrix is called model, not modelMatrix.
const char* const kMeshVertex = "#version 330 core\n"
                               "layout(location = 0) in vec3 position;\n"
                               "layout(location = 1) in vec2 uv;\n"
                               "layout(location = 2) in vec3 normal;\n"
                               "uniform mat4 MVP;\n"
                               "uniform mat4 DepthBiasMVP;\n"
                               "uniform mat4 model;\n"
                               "uniform mat3 invTModel;\n"
                               "out vec2 fragUv;\n"
                               "out vec4 shadowCoord;\n"
                               "out vec3 fragNormal;\n"
                               "out vec3 worldPosition;\n"
                               "void main() {\n"
                               "  fragUv = uv;\n"
                               "  shadowCoord = DepthBiasMVP * vec4(position, 1.0);\n"
                               "  fragNormal = invTModel * normal;\n"
                               "  worldPosition = vec3(model * vec4(position, 1.0));\n"
                               "  gl_Position = MVP * vec4(position, 1.0);\n"
                               "}\n";

// Adding the three ground samplers together keeps them all active, so each has a location of its
// own. That is what lets a test notice when two of them are cached in the wrong order.
const char* const kMeshFragment =
    "#version 330 core\n"
    "struct Sun { vec3 vColor; float fAmbientIntensity; vec3 position; };\n"
    "uniform Sun sunLight;\n"
    "uniform sampler2D gSampler0;\n"
    "uniform sampler2D gSampler1;\n"
    "uniform sampler2D gSampler2;\n"
    "uniform sampler2DShadow shadowMap;\n"
    "in vec2 fragUv;\n"
    "in vec4 shadowCoord;\n"
    "in vec3 fragNormal;\n"
    "in vec3 worldPosition;\n"
    "out vec4 color;\n"
    "void main() {\n"
    "  vec4 ground = texture(gSampler0, fragUv) + texture(gSampler1, fragUv) + texture(gSampler2, fragUv);\n"
    "  float light = sunLight.fAmbientIntensity + textureProj(shadowMap, shadowCoord)\n"
    "      * max(dot(normalize(sunLight.position - worldPosition), normalize(fragNormal)), 0.0);\n"
    "  color = vec4(ground.rgb * sunLight.vColor * light, 1.0);\n"
    "}\n";

// Has depthMVP as its one uniform, the single name looked up for the shadow program.
const char* const kShadowVertex = "#version 330 core\n"
                                 "layout(location = 0) in vec3 position;\n"
                                 "uniform mat4 depthMVP;\n"
                                 "void main() { gl_Position = depthMVP * vec4(position, 1.0); }\n";

// Declares no output. A depth-only pass needs none, since the depth value comes from the
// rasterizer and not from the fragment code.
const char* const kDepthFragment = "#version 330 core\n"
                                  "void main() {}\n";

// Pushes the vertex outwards along its normal before projecting it, which gives a slightly larger
// hull. The normal stays at attribute 2, as in the lit program, and attribute 1 is left out.
const char* const kOutlineVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 2) in vec3 normal;\n"
    "uniform mat4 MVP;\n"
    "uniform float offsetSizeBackface;\n"
    "void main() { gl_Position = MVP * vec4(position + normal * offsetSizeBackface, 1.0); }\n";

// Takes no inputs from the vertex stage, so it links with the plain pass-through stage as well as
// with the outline one.
const char* const kOutlineFragment = "#version 330 core\n"
                                    "uniform vec3 backFaceColor;\n"
                                    "out vec4 color;\n"
                                    "void main() { color = vec4(backFaceColor, 1.0); }\n";

// One stage of a test program before it has been written to disk. The text is borrowed, so it must
// stay valid until build has written it out.
struct StageSource {
    GLenum type;
    const char* text;
};

// The test framework makes a new fixture object for each test, so a test gets its own temporary
// folder object and can reuse file names such as broken.frag. The status helpers ask the driver
// directly instead of relying on the classes under test.
class RenderShaderTest : public GlTest {
protected:
    // Writes each source to a file and builds the program from them.
    void build(BaseShaderprogram& program, const std::vector<StageSource>& sources)
    {
        // Numbering starts at 0 on each call, so a second build in one test writes to stage0.glsl
        // again. That works because the earlier program was already read and linked by then.
        std::vector<ShaderSource> files;
        for (size_t i = 0; i < sources.size(); ++i)
            files.push_back({dir.write("stage" + std::to_string(i) + ".glsl", sources[i].text), sources[i].type});
        // The files keep the order of the sources, and this is also the order in which the stages
        // are loaded and print.
        buildProgram(&program, files);
    }

    // The status starts as GL_FALSE because a query with an invalid id writes nothing. Such an id
    // then reads as a failed compile and not as a random value.
    static GLint compileStatus(GLuint shader)
    {
        GLint status = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        return status;
    }

    // Works like compileStatus: a query that fails leaves GL_FALSE in place and so counts as not
    // linked.
    static GLint linkStatus(GLuint program)
    {
        GLint status = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        return status;
    }

    // Reads back the text the driver holds for a shader. The reported length counts the closing
    // zero and is 0 when there is no source, so the buffer has one extra byte. For "ab" the length
    // is 3 and the buffer 4. For no source the buffer is a single zero and the result is an empty
    // string.
    static std::string sourceOf(GLuint shader)
    {
        GLint length = 0;
        glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
        glGetShaderSource(shader, length, nullptr, text.data());
        return std::string(text.data());
    }

    // Prints from load, link and the driver, as one string.
    static std::string stopCapture()
    {
        // Text may still sit in the C library's buffer, so it is pushed out before the capture is
        // read back. A capture must have been started before this is called.
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    TempDir dir;
};

TEST_F(RenderShaderTest, LastLineWithoutLineEndIsCompiled)
{
    // The text ends right after the closing brace. A reader that dropped an unterminated last line
    // would lose that brace, and the compile check below would fail.
    std::string path =
        dir.write("last.frag", "#version 330 core\nout vec4 color;\nvoid main() {\n  color = vec4(1.0);\n}");
    ShaderStage stage;
    // The capture has to begin before load, because load itself prints the compiler's messages.
    testing::internal::CaptureStdout();
    bool loaded = stage.load(path, GL_FRAGMENT_SHADER);
    std::string printed = stopCapture();

    EXPECT_TRUE(loaded);
    EXPECT_EQ(compileStatus(stage.id), GL_TRUE) << printed;
    // A successful compile must print nothing at all, not even an empty line.
    EXPECT_EQ(printed, "");
    EXPECT_EQ(stage.type, static_cast<GLenum>(GL_FRAGMENT_SHADER));
    // Every line is preceded by a line feed; none follows the last.
    EXPECT_EQ(sourceOf(stage.id), "\n#version 330 core\nout vec4 color;\nvoid main() {\n  color = vec4(1.0);\n}");
    // No builder took part here, so the test deletes the shader object itself.
    glDeleteShader(stage.id);
}

TEST_F(RenderShaderTest, EmptyFilePrintsTheCompilerLogAndStillCountsAsLoaded)
{
    std::string path = dir.write("empty.vert", "");
    ShaderStage stage;
    testing::internal::CaptureStdout();
    bool loaded = stage.load(path, GL_VERTEX_SHADER);
    std::string printed = stopCapture();

    // The return value says whether the file could be read. Whether its text compiled is a
    // separate matter, found through the compile status.
    EXPECT_TRUE(loaded);
    EXPECT_EQ(stage.type, static_cast<GLenum>(GL_VERTEX_SHADER));
    // Line feeds are added per line read. An empty file has no lines, so the source stays empty
    // and does not become a single line feed.
    EXPECT_EQ(sourceOf(stage.id), "");
    GLint logLength = 0;
    glGetShaderiv(stage.id, GL_INFO_LOG_LENGTH, &logLength);
    // The exact comparison below needs a log to compare with, so the test stops here on a driver
    // that gives none.
    ASSERT_GT(logLength, 0) << "this driver gives no log for an empty shader";
    std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
    glGetShaderInfoLog(stage.id, logLength, nullptr, log.data());
    // The wording of a log differs between drivers, so the expected text is fetched from the same
    // shader. The one line feed at the end is added by the loader.
    EXPECT_EQ(printed, std::string(log.data()) + "\n");
    glDeleteShader(stage.id);
}

TEST_F(RenderShaderTest, MissingFilePrintsOneUnterminatedMessageAndKeepsTheShaderObject)
{
    ShaderStage stage;
    testing::internal::CaptureStdout();
    // This name is never written to the folder, so opening it must fail.
    bool loaded = stage.load(dir.path() + "/no such shader.vert", GL_VERTEX_SHADER);
    std::string printed = stopCapture();

    EXPECT_FALSE(loaded);
    // The message is matched letter for letter, with no line end. The link failure test below
    // expects the same text, so a change to the message must be made in both places.
    EXPECT_EQ(printed, "faild to load shader code");
    // A failed load leaves the type at 0, so the type cannot tell afterwards which kind of stage
    // was asked for.
    EXPECT_EQ(stage.type, 0u);
    // The empty shader can still be attached and deleted by the program builder.
    EXPECT_EQ(glIsShader(stage.id), GL_TRUE);
    // No text was handed to the driver, so the source length is 0 and the helper returns an empty
    // string.
    EXPECT_EQ(sourceOf(stage.id), "");
    glDeleteShader(stage.id);
}

TEST_F(RenderShaderTest, BackslashPathsAreOpened)
{
    // The file is written with a forward slash and opened below with backslashes, so both
    // spellings must lead to the same file.
    dir.write("Shader/plain.vert", kPassThroughVertex);
    ShaderStage stage;
    testing::internal::CaptureStdout();
    // On systems where a backslash is an ordinary character in a file name, this path names no
    // file unless load converts it first.
    bool loaded = stage.load(dir.path() + "\\Shader\\plain.vert", GL_VERTEX_SHADER);
    std::string printed = stopCapture();

    EXPECT_TRUE(loaded);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(compileStatus(stage.id), GL_TRUE);
    glDeleteShader(stage.id);
}

TEST_F(RenderShaderTest, CompileErrorPrintsTheLogWithALineEnd)
{
    // The undeclared name is there to be searched for. Drivers word their errors differently but
    // are expected to quote the identifier.
    std::string path = dir.write("broken.frag", "#version 330 core\nvoid main() { undeclaredThing = 1; }\n");
    ShaderStage stage;
    testing::internal::CaptureStdout();
    bool loaded = stage.load(path, GL_FRAGMENT_SHADER);
    std::string printed = stopCapture();

    // A compile error does not turn the result to false. A caller that needs a working stage must
    // look at the compile status as well.
    EXPECT_TRUE(loaded);
    EXPECT_EQ(compileStatus(stage.id), GL_FALSE);
    EXPECT_NE(printed.find("undeclaredThing"), std::string::npos) << printed;
    // Calling back on an empty string is undefined, so the test must end here if nothing was
    // printed.
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back(), '\n');
    glDeleteShader(stage.id);
}

TEST_F(RenderShaderTest, LinkFailurePrintsTheLinkerLogAndKeepsTheProgram)
{
    // The fragment file is missing, so the program links with an empty, uncompiled stage.
    ShaderStage vertex;
    // Both stages are local objects, and attachShader is given their addresses. They stay alive
    // until after the link.
    ShaderStage fragment;
    testing::internal::CaptureStdout();
    vertex.load(dir.write("ok.vert", kPassThroughVertex), GL_VERTEX_SHADER);
    fragment.load(dir.path() + "/missing.frag", GL_FRAGMENT_SHADER);
    Shaderprogram program;
    // The steps of the builder done by hand. The program object has to exist before stages can be
    // attached, and both must be attached before link, which looks at the stages attached at that
    // moment.
    program.create();
    program.attachShader(&vertex);
    program.attachShader(&fragment);
    program.link();
    std::string printed = stopCapture();

    // A failed link still leaves a program object with a non-zero id. This is what allows its log
    // to be read below.
    EXPECT_NE(program.programId(), 0u);
    EXPECT_EQ(program.programId(), program.program);
    EXPECT_EQ(linkStatus(program.program), GL_FALSE);
    GLint logLength = 0;
    glGetProgramiv(program.program, GL_INFO_LOG_LENGTH, &logLength);
    // The expected text is built from this log, so the test cannot go on without one.
    ASSERT_GT(logLength, 0);
    std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
    glGetProgramInfoLog(program.program, logLength, nullptr, log.data());
    // The missing-file message has no line end, so the linker log follows on the same line.
    EXPECT_EQ(printed, "faild to load shader code" + std::string(log.data()) + "\n");
    // Both shaders are still attached, so this only marks them. The driver frees them once no
    // program holds them any more.
    glDeleteShader(vertex.id);
    glDeleteShader(fragment.id);
}

TEST_F(RenderShaderTest, UseMakesTheProgramCurrent)
{
    Shaderprogram program;
    // Neither stage declares anything the other has to supply, so this pair is enough for a
    // program that links.
    build(program, {{GL_VERTEX_SHADER, kPassThroughVertex}, {GL_FRAGMENT_SHADER, kOutlineFragment}});
    ASSERT_EQ(linkStatus(program.program), GL_TRUE);
    program.use();
    // Starts at 0, which is never the id of a program object. A query that failed could therefore
    // not pass the comparison.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), program.program);
    // Unbinds the program so that it is not left current when the test ends.
    glUseProgram(0);
}

using NamedLocations = std::vector<std::pair<const char*, GLint>>;

// Each cached location must be the one the driver gives for its name.
void expectLocations(GLuint program, const NamedLocations& expected)
{
    // Takes pairs of a uniform name and the value a program cached for it, and asks the driver for
    // the same name again.
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.first);
        GLint actual = glGetUniformLocation(program, entry.first);
        // Without this check a name missing from the test shader would pass unnoticed, because the
        // cached value and the driver's answer would both be -1.
        EXPECT_NE(actual, -1) << "the test shader should use this name";
        EXPECT_EQ(entry.second, actual);
    }
}

TEST_F(RenderShaderTest, LitProgramCachesEveryRoleAndLeavesTheUnusedEntries)
{
    Shaderprogram program;
    build(program, {{GL_VERTEX_SHADER, kLitVertex}, {GL_FRAGMENT_SHADER, kLitFragment}});
    ASSERT_EQ(linkStatus(program.program), GL_TRUE);

    // The two textures are the diffuse and the specular map of the material.
    EXPECT_EQ(program.textureCount, 2);
    const GLint* l = program.locations;
    // Plain indices pin the numbering of the roles. If MVP moved from entry 2 to another one, this
    // test would fail even with the enum changed to match.
    expectLocations(program.program,
                    {{"material.diffuse", l[0]},
                     {"material.specular", l[1]},
                     {"MVP", l[2]},
                     {"viewPos", l[5]},
                     {"model", l[6]},
                     {"invTModel", l[7]},
                     {"material.shininess", l[11]},
                     {"sunLight.ambientColor", l[12]},
                     {"sunLight.position", l[13]},
                     {"sunLight.fAmbientIntensity", l[14]},
                     {"sunLight.diffuse", l[15]}});
    // These five and the eleven entries above make up all sixteen. An entry without a name must
    // hold -1, which GL ignores on upload, whereas 0 could be the location of a real uniform.
    for (int unused : {3, 4, 8, 9, 10})
        EXPECT_EQ(l[unused], -1) << "entry " << unused;
}

TEST_F(RenderShaderTest, SetLightAndMaterialUploadsTheSunAndShininess)
{
    Shaderprogram program;
    build(program, {{GL_VERTEX_SHADER, kLitVertex}, {GL_FRAGMENT_SHADER, kLitFragment}});
    ASSERT_EQ(linkStatus(program.program), GL_TRUE);
    // Calls of the glUniform family write to the current program, so the program is made current
    // before the upload.
    program.use();
    program.setLightAndMaterial();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // One uniform to read back. The value has as many numbers as the uniform has components: three
    // for a vec3, one for a float.
    struct Expected {
        int role;
        std::vector<float> value;
    };
    const std::vector<Expected> table = {
        {Shaderprogram::SunAmbientColor, {1.0f, 1.0f, 1.0f}},
        {Shaderprogram::SunDiffuse, {1.0f, 1.0f, 1.0f}},
        {Shaderprogram::SunAmbientIntensity, {0.25f}},
        {Shaderprogram::SunPosition, {60.0f, 80.0f, 60.0f}},
        {Shaderprogram::Shininess, {0.5f}},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.role);
        // Filled with -1, which none of the expected values uses, so a component the driver did
        // not write is noticed. Four floats have room for the largest uniform read here, a vec3.
        float read[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        // The program is named in the call, so this read does not depend on which program is
        // current.
        glGetUniformfv(program.program, program.locations[e.role], read);
        for (size_t i = 0; i < e.value.size(); ++i)
            EXPECT_FLOAT_EQ(read[i], e.value[i]);
    }
    glUseProgram(0);
}

TEST_F(RenderShaderTest, PictureProgramReadsMinusOneForNamesItLacks)
{
    Shaderprogram program;
    build(program, {{GL_VERTEX_SHADER, pictureVertex}, {GL_FRAGMENT_SHADER, pictureFragment}});
    ASSERT_EQ(linkStatus(program.program), GL_TRUE);

    expectLocations(program.program,
                    {{"MVP", program.locations[Shaderprogram::MvpMatrix]},
                     {"material.diffuse", program.locations[Shaderprogram::DiffuseSampler]}});
    // The bound must match the number of entries in the locations array. Two roles are skipped
    // because expectLocations has already checked them.
    for (int role = 0; role < 16; ++role) {
        if (role != Shaderprogram::MvpMatrix && role != Shaderprogram::DiffuseSampler)
            EXPECT_EQ(program.locations[role], -1) << "entry " << role;
    }
    // The drawables still upload the light; on this program that must change nothing and raise no error.
    program.use();
    // GL silently ignores a uniform upload to location -1. This is why entries without a name must
    // hold -1 and why the call needs no test for them.
    program.setLightAndMaterial();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glUseProgram(0);
}

TEST_F(RenderShaderTest, ShadowAndOutlineProgramsCacheTheirNames)
{
    ShadowMappingShader shadow;
    build(shadow, {{GL_VERTEX_SHADER, kShadowVertex}, {GL_FRAGMENT_SHADER, kDepthFragment}});
    ASSERT_EQ(linkStatus(shadow.program), GL_TRUE);
    // The location is compared with the driver's answer and not with a fixed number, since drivers
    // are free to number uniforms as they like.
    expectLocations(shadow.program, {{"depthMVP", shadow.depthMVPLocation}});

    BackfaceCelShader outline;
    build(outline, {{GL_VERTEX_SHADER, kOutlineVertex}, {GL_FRAGMENT_SHADER, kOutlineFragment}});
    ASSERT_EQ(linkStatus(outline.program), GL_TRUE);
    // These names come from two stages: MVP and the offset from the vertex stage, the colour from
    // the fragment stage. One lookup on the linked program finds them all.
    expectLocations(outline.program,
                    {{"MVP", outline.mvpLocation},
                     {"backFaceColor", outline.backFaceColorLocation},
                     {"offsetSizeBackface", outline.offsetSizeBackfaceLocation}});
}

TEST_F(RenderShaderTest, TessellationProgramHoldsThreeSamplersInIndexOrder)
{
    HeightMapTesselationShader program;
    // The output is kept so that a failed link is reported together with the driver's own reason.
    testing::internal::CaptureStdout();
    build(program,
          {{GL_VERTEX_SHADER, kTessVertex},
           {GL_TESS_CONTROL_SHADER, kTessControl},
           {GL_TESS_EVALUATION_SHADER, kTessEvaluation},
           {GL_FRAGMENT_SHADER, kTessFragment}});
    std::string printed = stopCapture();
    ASSERT_EQ(linkStatus(program.program), GL_TRUE) << printed;

    EXPECT_EQ(program.samplerCount, 3);
    // The entries are indexed directly below, so a wrong size must end the test before that.
    ASSERT_EQ(program.samplerLocations.size(), 3u);
    // Entry i has to belong to gSampler i. The three have different locations, so two swapped
    // entries would fail here. The remaining names are spread over three of the four stages.
    expectLocations(program.program,
                    {{"gSampler0", program.samplerLocations[0]},
                     {"gSampler1", program.samplerLocations[1]},
                     {"gSampler2", program.samplerLocations[2]},
                     {"MVP", program.mvpLocation},
                     {"shadowMap", program.shadowMapLocation},
                     {"DepthBiasMVP", program.depthBiasMVPLocation},
                     {"terrain", program.terrainLocation},
                     {"lod_factor", program.lodFactorLocation},
                     {"screen_size", program.screenSizeLocation},
                     {"sunLight.vColor", program.sunColorLocation},
                     {"sunLight.fAmbientIntensity", program.sunAmbientIntensityLocation},
                     {"sunLight.position", program.sunPositionLocation},
                     {"modelMatrix", program.modelMatrixLocation},
                     {"camPosition", program.camPositionLocation}});
}

TEST_F(RenderShaderTest, HeightMapProgramHoldsThreeSamplersInIndexOrder)
{
    HeightMapShaderprogram program;
    build(program, {{GL_VERTEX_SHADER, kMeshVertex}, {GL_FRAGMENT_SHADER, kMeshFragment}});
    ASSERT_EQ(linkStatus(program.program), GL_TRUE);

    EXPECT_EQ(program.samplerCount, 3);
    ASSERT_EQ(program.samplerLocations.size(), 3u);
    // The sun, shadow and sampler names are shared with the tessellation program. This one has
    // model and invTModel, and lacks the terrain, detail level, screen size and camera names.
    expectLocations(program.program,
                    {{"gSampler0", program.samplerLocations[0]},
                     {"gSampler1", program.samplerLocations[1]},
                     {"gSampler2", program.samplerLocations[2]},
                     {"shadowMap", program.shadowMapLocation},
                     {"MVP", program.mvpLocation},
                     {"DepthBiasMVP", program.depthBiasMVPLocation},
                     {"model", program.modelLocation},
                     {"sunLight.vColor", program.sunColorLocation},
                     {"sunLight.fAmbientIntensity", program.sunAmbientIntensityLocation},
                     {"sunLight.position", program.sunPositionLocation},
                     {"invTModel", program.invTModelLocation}});
}

TEST_F(RenderShaderTest, ProgramWithoutTheNamesReadsMinusOneEverywhere)
{
    HeightMapTesselationShader program;
    // The class is normally built from four stages, but the builder takes any list. These two
    // contain none of the names, so every lookup comes back empty.
    build(program, {{GL_VERTEX_SHADER, kPassThroughVertex}, {GL_FRAGMENT_SHADER, kDepthFragment}});
    ASSERT_EQ(linkStatus(program.program), GL_TRUE);

    // The list keeps its three entries even when no sampler exists. Its size does not come from
    // what the driver finds.
    ASSERT_EQ(program.samplerLocations.size(), 3u);
    for (GLint sampler : program.samplerLocations)
        EXPECT_EQ(sampler, -1);
    for (GLint location : {program.mvpLocation, program.shadowMapLocation, program.depthBiasMVPLocation,
                           program.terrainLocation, program.lodFactorLocation, program.screenSizeLocation,
                           program.sunColorLocation, program.sunAmbientIntensityLocation, program.sunPositionLocation,
                           program.modelMatrixLocation, program.camPositionLocation})
        EXPECT_EQ(location, -1);
}

// The one builder of every program: stages load (and print) in the order given, and are deleted after linking
// unless the caller keeps them.
TEST_F(RenderShaderTest, BuilderLoadsTheStagesInTheOrderGiven)
{
    // Each broken file uses an undeclared name of its own, which shows which stage a message
    // belongs to.
    const std::string vertex =
        dir.write("broken.vert", "#version 330 core\nvoid main() { gl_Position = vec4(vertexOops); }\n");
    const std::string fragment =
        dir.write("broken.frag", "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(fragmentOops); }\n");
    // Both orders are tried. A builder that always loaded the vertex stage first would pass the
    // second round but fail the first.
    for (bool fragmentFirst : {true, false}) {
        std::vector<ShaderSource> sources = {{vertex, GL_VERTEX_SHADER}, {fragment, GL_FRAGMENT_SHADER}};
        if (fragmentFirst)
            std::swap(sources[0], sources[1]);
        Shaderprogram program;
        testing::internal::CaptureStdout();
        buildProgram(&program, sources);
        const std::string printed = stopCapture();

        const size_t vertexLog = printed.find("vertexOops");
        const size_t fragmentLog = printed.find("fragmentOops");
        // Both positions must be real before they are compared, because npos is the largest value
        // and would look like a message printed last.
        ASSERT_NE(vertexLog, std::string::npos) << printed;
        ASSERT_NE(fragmentLog, std::string::npos) << printed;
        // With the fragment first, its message must have the smaller position and the comparison
        // gives true. With the vertex first it gives false, so one line covers both rounds.
        EXPECT_EQ(fragmentLog < vertexLog, fragmentFirst) << printed;
        // The program object exists even though neither stage compiled.
        EXPECT_NE(program.program, 0u);
    }
}

TEST_F(RenderShaderTest, BuilderDeletesTheStagesUnlessTheyAreKept)
{
    const std::string vertex = dir.write("picture.vert", pictureVertex);
    const std::string fragment = dir.write("picture.frag", pictureFragment);
    for (StageObjects stages : {StageObjects::Deleted, StageObjects::Kept}) {
        // The program comes back fully built, with its locations already looked up, as the check
        // of the MVP entry below confirms.
        Shaderprogram* program =
            makeProgram<Shaderprogram>({{fragment, GL_FRAGMENT_SHADER}, {vertex, GL_VERTEX_SHADER}}, stages);
        EXPECT_EQ(linkStatus(program->program), GL_TRUE);
        EXPECT_GE(program->locations[Shaderprogram::MvpMatrix], 0);

        GLuint attached[4] = {};
        GLsizei count = 0;
        glGetAttachedShaders(program->program, 4, &count, attached);
        // Two stages are expected in both rounds. Deleting an attached shader only marks it, so it
        // stays listed and can still be queried.
        ASSERT_EQ(count, 2);
        for (GLsizei i = 0; i < count; ++i) {
            GLint deleting = GL_FALSE;
            glGetShaderiv(attached[i], GL_DELETE_STATUS, &deleting);
            // In the first round the mark must be set and in the second it must not. Comparing the
            // two conditions with each other covers both.
            EXPECT_EQ(deleting == GL_TRUE, stages == StageObjects::Deleted);
        }
    }
}

}  // namespace
