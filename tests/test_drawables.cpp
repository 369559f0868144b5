/*
 * Checks where GameObject and CelShadedGameObject place their body and two attached pieces, and
 * what their draw calls send to OpenGL. The placement tests build objects on lists of null models
 * and push points through the resulting matrices. The drawing tests share a fixture with programs,
 * a camera and an offscreen target; they count generated primitives, or read uniforms and texture
 * bindings back after a draw. The last tests cover the switch to far models, by drawing and by
 * FarModelChoice alone. Entry 0 of a parts list is the body, so entry 1 uses partMatrices[0] and
 * entry 2 uses partMatrices[1].
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/Camera.h"
#include "render/BackfaceCelShader.h"
#include "render/CelShadedGameObject.h"
#include "render/FarModelChoice.h"
#include "render/GameObject.h"
#include "render/Shaderprogram.h"
#include "tests/support/GlContext.h"
#include "tests/support/NearValues.h"
#include "tests/support/SceneFixtures.h"

using namespace scene_fixtures;

namespace {

// Gives the place where a matrix puts its own zero point, which for these matrices is their
// translation. Rotation and scale do not show here; tests that need them use apply.
glm::vec3 origin(const glm::mat4& m)
{
    const glm::vec4 p = m * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return glm::vec3(p) / p.w;
}

glm::vec3 apply(const glm::mat4& m, glm::vec3 point)
{
    const glm::vec4 p = m * glm::vec4(point, 1.0f);
    return glm::vec3(p) / p.w;
}

// Constructors and poses touch no GL: these tests run without a context, with placeholder models.
std::vector<Model*>* placeholderParts(int count)
{
    // The entries are null, so a constructor or pose method that looked inside a model would crash
    // here. The count must not be negative, since the cast would turn -1 into a huge size.
    return new std::vector<Model*>(static_cast<size_t>(count), nullptr);
}

TEST(DrawableMatrices, GameObjectPiecesRestAtTheirOffsets)
{
    // The body stands away from zero so that each expected place is position plus offset: (10.3,
    // 0.5, 5) is (10, 0, 5) plus (0.3, 0.5, 0), and the second piece's offset is (-1, 0.5, 0).
    GameObject object(placeholderParts(3), glm::vec3(10.0f, 0.0f, 5.0f), nullptr, nullptr, nullptr, glm::mat4(1.0f));
    expectVec3Near(origin(object.model), glm::vec3(10.0f, 0.0f, 5.0f), 1e-5f, "body");
    expectVec3Near(origin(object.partMatrices[0]), glm::vec3(10.3f, 0.5f, 5.0f), 1e-5f, "part 1");
    expectVec3Near(origin(object.partMatrices[1]), glm::vec3(9.0f, 0.5f, 5.0f), 1e-5f, "part 2");
}

TEST(DrawableMatrices, CelShadedPiecesRestAtTheirOffsets)
{
    // The offsets differ from those of GameObject; with the body at zero they can be read off
    // directly.
    CelShadedGameObject object(placeholderParts(3), glm::vec3(0.0f), nullptr, nullptr, nullptr, nullptr,
                               glm::mat4(1.0f));
    expectVec3Near(origin(object.partMatrices[0]), glm::vec3(0.9f, 0.5f, 0.2f), 1e-5f, "part 1");
    expectVec3Near(origin(object.partMatrices[1]), glm::vec3(-0.7f, 0.0f, 0.6f), 1e-5f, "part 2");
}

TEST(DrawableMatrices, TransformActsInEachPiecesOwnSpace)
{
    const glm::mat4 doubled = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    // The transform must act before the offset and the position are added. For part 1 the point
    // (1, 0, 0) doubles to (2, 0, 0) and then moves by (10.3, 0.5, 5) to (12.3, 0.5, 5); if the
    // offset were scaled too, x would be 12.6.
    GameObject object(placeholderParts(3), glm::vec3(10.0f, 0.0f, 5.0f), nullptr, nullptr, nullptr, doubled);
    expectVec3Near(apply(object.model, glm::vec3(1.0f, 0.0f, 0.0f)), glm::vec3(12.0f, 0.0f, 5.0f), 1e-5f, "body");
    expectVec3Near(apply(object.partMatrices[0], glm::vec3(1.0f, 0.0f, 0.0f)), glm::vec3(12.3f, 0.5f, 5.0f), 1e-5f,
                   "part 1");
    expectVec3Near(apply(object.partMatrices[1], glm::vec3(0.0f, 1.0f, 0.0f)), glm::vec3(9.0f, 2.5f, 5.0f), 1e-5f,
                   "part 2");
}

// Only pieces that exist get a matrix; the others stay all zero.
struct PartCountCase {
    // Length of the parts list, body included; -1 means a null list instead of an empty one.
    int parts;
    bool firstSet;
    bool secondSet;
};

class PieceMatrices : public ::testing::TestWithParam<PartCountCase> {};

TEST_P(PieceMatrices, ExistOnlyForPiecesInTheList)
{
    const PartCountCase c = GetParam();
    GameObject plain(c.parts < 0 ? nullptr : placeholderParts(c.parts), glm::vec3(1.0f), nullptr, nullptr, nullptr,
                     glm::mat4(1.0f));
    CelShadedGameObject cel(c.parts < 0 ? nullptr : placeholderParts(c.parts), glm::vec3(1.0f), nullptr, nullptr,
                            nullptr, nullptr, glm::mat4(1.0f));
    // Both classes must follow the same rule. A matrix that was set can never equal the zero
    // matrix, as its bottom right element is 1.
    for (const glm::mat4* matrices : {plain.partMatrices, cel.partMatrices}) {
        EXPECT_EQ(matrices[0] != glm::mat4(0.0f), c.firstSet);
        EXPECT_EQ(matrices[1] != glm::mat4(0.0f), c.secondSet);
    }
}

// The body takes the first entry, so one part sets no piece matrix and two parts set just the
// first. A fourth entry changes nothing.
INSTANTIATE_TEST_SUITE_P(Table, PieceMatrices,
                         ::testing::Values(PartCountCase{-1, false, false}, PartCountCase{0, false, false},
                                           PartCountCase{1, false, false}, PartCountCase{2, true, false},
                                           PartCountCase{3, true, true}, PartCountCase{4, true, true}));

TEST(DrawableMatrices, SetPositionMovesOnlyTheBody)
{
    GameObject object(placeholderParts(3), glm::vec3(10.0f, 0.0f, 5.0f), nullptr, nullptr, nullptr, glm::mat4(1.0f));
    // Copies are taken before the move and compared exactly: setPosition must not rebuild the
    // piece matrices at all, so the pieces stay behind when the body moves.
    const glm::mat4 first = object.partMatrices[0];
    const glm::mat4 second = object.partMatrices[1];
    object.setPosition(glm::vec3(-2.0f, 3.0f, 4.0f));
    EXPECT_EQ(object.position, glm::vec3(-2.0f, 3.0f, 4.0f));
    expectVec3Near(origin(object.model), glm::vec3(-2.0f, 3.0f, 4.0f), 1e-5f, "body");
    EXPECT_EQ(object.partMatrices[0], first);
    EXPECT_EQ(object.partMatrices[1], second);
}

TEST(DrawableMatrices, RotationZeroIsThePlacedBody)
{
    // The uneven scale shows up a rotation path that drops the transform or applies it in another
    // order than setPosition does.
    const glm::mat4 transform = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 3.0f, 4.0f));
    CelShadedGameObject object(placeholderParts(1), glm::vec3(4.0f, 5.0f, 6.0f), nullptr, nullptr, nullptr, nullptr,
                               transform);
    object.setRotation(0.0f);
    // The copy has to come first, because setPosition overwrites model. Setting the position to
    // its present value rebuilds the matrix without a rotation, which gives the reference to
    // compare with.
    const glm::mat4 rotated = object.model;
    object.setPosition(object.position);
    expectMat4Near(rotated, object.model, 1e-4f, "rotation 0");
}

TEST(DrawableMatrices, RotationTurnsAboutTheXAxisInPlace)
{
    GameObject object(placeholderParts(3), glm::vec3(4.0f, 5.0f, 6.0f), nullptr, nullptr, nullptr, glm::mat4(1.0f));
    const glm::mat4 firstPiece = object.partMatrices[0];
    object.setRotation(glm::radians(90.0f));
    // Counter-clockwise looking down +x: up turns to +z.
    expectVec3Near(apply(object.model, glm::vec3(0.0f, 1.0f, 0.0f)), glm::vec3(4.0f, 5.0f, 7.0f), 1e-5f,
                   "turned up vector");
    // The turn has to come before the translation. The other way round, the pivot (4, 5, 6) would
    // itself swing about the x axis to (4, -6, 5).
    expectVec3Near(origin(object.model), glm::vec3(4.0f, 5.0f, 6.0f), 1e-5f, "pivot");
    EXPECT_EQ(object.position, glm::vec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(object.partMatrices[0], firstPiece);
}

TEST(DrawableMatrices, PoseTurnsThePieceWithTheBodysHeading)
{
    CelShadedGameObject object(placeholderParts(3), glm::vec3(10.0f, 0.0f, 5.0f), nullptr, nullptr, nullptr, nullptr,
                               glm::mat4(1.0f));
    // The two turns are about different axes, so applying them in the wrong order or to the wrong
    // part of the chain changes the expected points.
    const glm::mat4 heading = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 tilt = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));

    // A quarter turn about y takes the offset (0.9, 0.5, 0.2) to (0.2, 0.5, -0.9).
    object.setPart1Pose(glm::vec3(0.0f), glm::mat4(1.0f), heading);
    expectVec3Near(origin(object.partMatrices[0]), glm::vec3(10.2f, 0.5f, 4.1f), 1e-5f, "turned rest place");

    // The displacement moves the piece in the body's turned frame; the piece's rotation acts on its own points first.
    object.setPart1Pose(glm::vec3(0.0f, 1.0f, 0.1f), tilt, heading);
    // Offset plus displacement is (0.9, 1.5, 0.3); the heading turns it to (0.3, 1.5, -0.9), and
    // the body's position brings it to (10.3, 1.5, 4.1). The heading replaces the one from the
    // call before: added to it, the piece would be half a turn round.
    expectVec3Near(origin(object.partMatrices[0]), glm::vec3(10.3f, 1.5f, 4.1f), 1e-5f, "displaced");
    // The tilt takes (1, 0, 0) to (0, 1, 0), which the heading about y leaves alone, so the tip
    // lies one unit above the piece's origin. Without the tilt, the heading would send it towards
    // -z.
    expectVec3Near(apply(object.partMatrices[0], glm::vec3(1.0f, 0.0f, 0.0f)), glm::vec3(10.3f, 2.5f, 4.1f), 1e-5f,
                   "tilted tip");

    // The second piece follows the same chain from its own offset: (-0.7, 0, 0.6) turns to (0.6,
    // 0, 0.7).
    object.setPart2Pose(glm::vec3(0.0f), glm::mat4(1.0f), heading);
    expectVec3Near(origin(object.partMatrices[1]), glm::vec3(10.6f, 0.0f, 5.7f), 1e-5f, "second piece");
    expectVec3Near(origin(object.model), glm::vec3(10.0f, 0.0f, 5.0f), 1e-5f, "body unchanged");
}

// Drawing: what reaches the GL, read back from the program and the texture units.
class DrawableDrawing : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before any GL object is made.
        if (IsSkipped())
            return;
        lit = makeProgram<Shaderprogram>({{shaderFile("dirlight.vertexshader"), GL_VERTEX_SHADER},
                                          {shaderFile("dirlight.fragmentshader"), GL_FRAGMENT_SHADER}});
        outline = makeProgram<BackfaceCelShader>({{shaderFile("cellShading.vertexshader"), GL_VERTEX_SHADER},
                                                  {shaderFile("cellShading.fragmentshader"), GL_FRAGMENT_SHADER}});
        camera = new Camera(glm::vec3(1.0f, 2.0f, 8.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f, 1.0f,
                            0.1f, 100.0f);
        diffuse = solidTexture(255, 255, 255);
        specular = solidTexture(10, 10, 10);
        target = new OffscreenTarget(32, 32);
        target->bind();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }

    void TearDown() override
    {
        delete target;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
    }

    // A model of n small triangles, so the primitive count tells which models were drawn.
    static Model* trianglesModel(int n)
    {
        std::vector<glm::vec3> corners;
        // Each triangle lies 0.01 further along z than the one before, wound counter-clockwise as
        // seen from +z to match its normal. With n of 0 the model has no vertices.
        for (int i = 0; i < n; ++i)
            for (const glm::vec3& p : {glm::vec3(0.0f), glm::vec3(0.1f, 0.0f, 0.0f), glm::vec3(0.0f, 0.1f, 0.0f)})
                corners.push_back(p + glm::vec3(0.0f, 0.0f, 0.01f * i));
        return triangleModel(corners, std::vector<glm::vec3>(corners.size(), glm::vec3(0.0f, 0.0f, 1.0f)));
    }

    static GLuint primitivesDrawnBy(BaseGameObject* object, Camera* camera)
    {
        GLuint query = 0;
        glGenQueries(1, &query);
        // This query counts primitives before clipping and face culling, so the result does not
        // depend on whether a triangle is visible or faces the camera.
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        object->draw(camera);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint count = 0;
        // Asking for the result waits until the GL has finished the counted draw, so no separate
        // flush or polling is needed.
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        glDeleteQueries(1, &query);
        return count;
    }

    static glm::mat4 uniformMatrix(GLuint program, GLint location)
    {
        // Starts at zero so that a failed read, for example from location -1, cannot pass for the
        // expected matrix. GL and glm both store columns first, so nothing is transposed.
        glm::mat4 m(0.0f);
        glGetUniformfv(program, location, glm::value_ptr(m));
        return m;
    }

    // Leaves the asked unit active, so later GL texture calls in the same test act on that unit. A
    // result of 0 means no texture is bound there.
    static GLint boundTexture(int unit)
    {
        GLint name = 0;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }

    Shaderprogram* lit = nullptr;
    BackfaceCelShader* outline = nullptr;
    Camera* camera = nullptr;
    Texture* diffuse = nullptr;
    Texture* specular = nullptr;
    OffscreenTarget* target = nullptr;
};

// Models of 1, 2, 4 and 8 triangles: the sum shows exactly which were drawn.
struct DrawCountCase {
    const char* name;
    // Triangle count of each model in list order; 0 makes a model without vertices.
    std::vector<int> models;
    GLuint triangles;
};

class DrawnParts : public DrawableDrawing, public ::testing::WithParamInterface<DrawCountCase> {};

TEST_P(DrawnParts, AreTheFirstThreeModelsWithVertices)
{
    auto* parts = new std::vector<Model*>();
    for (int n : GetParam().models)
        parts->push_back(trianglesModel(n));
    // Both objects are built on the same list and live side by side, so neither may free or change
    // it.
    GameObject plain(parts, glm::vec3(0.0f), lit, diffuse, specular, glm::mat4(1.0f));
    CelShadedGameObject cel(parts, glm::vec3(0.0f), lit, outline, diffuse, specular, glm::mat4(1.0f));
    EXPECT_EQ(primitivesDrawnBy(&plain, camera), GetParam().triangles);
    // The outline pass draws the same parts once more.
    EXPECT_EQ(primitivesDrawnBy(&cel, camera), 2 * GetParam().triangles);
}

// The fourth model's 8 triangles must never show in a sum. In emptyPieceBetween the model without
// vertices is passed over and does not end the list: 1 + 0 + 4 = 5.
INSTANTIATE_TEST_SUITE_P(Table, DrawnParts,
                         ::testing::Values(DrawCountCase{"empty", {}, 0}, DrawCountCase{"body", {1}, 1},
                                           DrawCountCase{"emptyBody", {0}, 0}, DrawCountCase{"three", {1, 2, 4}, 7},
                                           DrawCountCase{"four", {1, 2, 4, 8}, 7},
                                           DrawCountCase{"emptyPieceBetween", {1, 0, 4}, 5}),
                         [](const ::testing::TestParamInfo<DrawCountCase>& info) {
                             // These become part of the test names, so they must be unique and
                             // made of letters and digits, without spaces.
                             return std::string(info.param.name);
                         });

TEST_F(DrawableDrawing, NullPartsListDrawsNothing)
{
    GameObject plain(nullptr, glm::vec3(0.0f), lit, diffuse, specular, glm::mat4(1.0f));
    CelShadedGameObject cel(nullptr, glm::vec3(0.0f), lit, outline, diffuse, specular, glm::mat4(1.0f));
    EXPECT_EQ(primitivesDrawnBy(&plain, camera), 0u);
    EXPECT_EQ(primitivesDrawnBy(&cel, camera), 0u);
}

TEST_F(DrawableDrawing, LitPassUploadsBodyMatricesAndLastPieceMvp)
{
    auto* parts = new std::vector<Model*>{trianglesModel(1), trianglesModel(1), trianglesModel(1)};
    // Uneven scale together with a rotation makes the inverse transpose differ from the model
    // matrix, so uploading the wrong one of the two is noticed.
    const glm::mat4 transform =
        glm::rotate(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 1.0f, 3.0f)), 0.7f, glm::vec3(0.0f, 1.0f, 0.0f));
    GameObject object(parts, glm::vec3(3.0f, -1.0f, 2.0f), lit, diffuse, specular, transform);
    // An unrelated unit is left active so that draw has to select units 0 and 1 itself.
    glActiveTexture(GL_TEXTURE5);
    object.draw(camera);

    const GLuint program = lit->program;
    // Each piece overwrites the MVP uniform, so after the draw it holds the value of the last
    // piece, the third model. The model matrix checked next still belongs to the body.
    expectMat4Near(uniformMatrix(program, lit->locations[Shaderprogram::MvpMatrix]),
                   camera->viewProjection * object.partMatrices[1], 1e-4f, "MVP after the last piece");
    expectMat4Near(uniformMatrix(program, lit->locations[Shaderprogram::ModelMatrix]), object.model, 1e-4f, "model");
    glm::mat3 invTModel(0.0f);
    glGetUniformfv(program, lit->locations[Shaderprogram::InvTModelMatrix], glm::value_ptr(invTModel));
    // Normals need the inverse transpose to stay perpendicular under uneven scale. The translation
    // does not reach the upper 3x3 part, so cutting it out after the 4x4 inverse is correct.
    const glm::mat3 expected = glm::mat3(glm::transpose(glm::inverse(object.model)));
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(invTModel[c][r], expected[c][r], 1e-4f);
    glm::vec3 viewPos(0.0f);
    glGetUniformfv(program, lit->locations[Shaderprogram::ViewPosition], glm::value_ptr(viewPos));
    EXPECT_EQ(viewPos, camera->position);
    float shine = 0.0f;
    glGetUniformfv(program, lit->locations[Shaderprogram::Shininess], &shine);
    EXPECT_FLOAT_EQ(shine, 0.5f);

    GLint diffuseUnit = -1;
    GLint specularUnit = -1;
    glGetUniformiv(program, lit->locations[Shaderprogram::DiffuseSampler], &diffuseUnit);
    // A sampler uniform reads 0 until it is set, so the value 1 here can only come from an upload.
    glGetUniformiv(program, lit->locations[Shaderprogram::SpecularSampler], &specularUnit);
    EXPECT_EQ(diffuseUnit, 0);
    EXPECT_EQ(specularUnit, 1);
    EXPECT_EQ(boundTexture(0), static_cast<GLint>(diffuse->id));
    EXPECT_EQ(boundTexture(1), static_cast<GLint>(specular->id));
}

TEST_F(DrawableDrawing, SingleBodyKeepsItsOwnMvp)
{
    auto* parts = new std::vector<Model*>{trianglesModel(1)};
    // With no pieces to overwrite it, the uniform still holds the body's own MVP.
    GameObject object(parts, glm::vec3(3.0f, -1.0f, 2.0f), lit, diffuse, specular, glm::mat4(1.0f));
    object.draw(camera);
    expectMat4Near(uniformMatrix(lit->program, lit->locations[Shaderprogram::MvpMatrix]),
                   camera->viewProjection * object.model, 1e-4f, "MVP");
}

TEST_F(DrawableDrawing, OutlinePassUploadsColourWidthAndPieceMvp)
{
    auto* parts = new std::vector<Model*>{trianglesModel(1), trianglesModel(1)};
    CelShadedGameObject object(parts, glm::vec3(1.0f, 0.0f, -2.0f), lit, outline, diffuse, specular, glm::mat4(1.0f));
    // The pose lifts the piece off its rest place, so a pass that used the rest offset or the
    // body's matrix would upload a different MVP. Both programs are checked against the same posed
    // matrix.
    object.setPart1Pose(glm::vec3(0.0f, 0.3f, 0.0f), glm::mat4(1.0f), glm::mat4(1.0f));
    object.draw(camera);

    expectMat4Near(uniformMatrix(outline->program, outline->mvpLocation),
                   camera->viewProjection * object.partMatrices[0], 1e-4f, "outline MVP after the piece");
    // Starts at white so that a failed read cannot pass for the expected black.
    glm::vec3 colour(1.0f);
    glGetUniformfv(outline->program, outline->backFaceColorLocation, glm::value_ptr(colour));
    EXPECT_EQ(colour, glm::vec3(0.0f));
    float width = 0.0f;
    glGetUniformfv(outline->program, outline->offsetSizeBackfaceLocation, &width);
    EXPECT_FLOAT_EQ(width, 0.1f);
    expectMat4Near(uniformMatrix(lit->program, lit->locations[Shaderprogram::MvpMatrix]),
                   camera->viewProjection * object.partMatrices[0], 1e-4f, "lit MVP after the piece");
}

TEST_F(DrawableDrawing, MissingTexturesBindNothing)
{
    auto* parts = new std::vector<Model*>{trianglesModel(1)};
    // Covers two ways to have no texture: a null pointer for the diffuse one and a default-built
    // Texture for the specular one.
    CelShadedGameObject object(parts, glm::vec3(0.0f), lit, outline, nullptr, new Texture(), glm::mat4(1.0f));
    glActiveTexture(GL_TEXTURE0);
    // A real texture is bound to unit 0 first, so draw must actively clear the binding; merely
    // skipping the bind would leave this one in place. The geometry is still drawn, one triangle
    // in each of two passes.
    glBindTexture(GL_TEXTURE_2D, diffuse->id);
    EXPECT_EQ(primitivesDrawnBy(&object, camera), 2u);
    EXPECT_EQ(boundTexture(0), 0);
    EXPECT_EQ(boundTexture(1), 0);
}

}  // namespace

TEST_F(DrawableDrawing, SmallUnitsDrawEachPartsFarVersionInBothPasses)
{
    // Parts of 1, 2 and 4 triangles, the first two with far versions of 16 and 32: the count shows which were drawn.
    auto* parts = new std::vector<Model*>();
    for (int n : {1, 2, 4})
        parts->push_back(trianglesModel(n));
    (*parts)[0]->farVersion = trianglesModel(16);
    (*parts)[1]->farVersion = trianglesModel(32);
    CelShadedGameObject cel(parts, glm::vec3(0.0f), lit, outline, diffuse, specular, glm::mat4(1.0f));
    GameObject plain(parts, glm::vec3(0.0f), lit, diffuse, specular, glm::mat4(1.0f));
    // The camera stands about 8.3 from the unit: 0.32 pixels tall per pixel of screen height.
    const struct {
        // With 0 the size is unknown and the near models stay. At 1000 the unit is about 320
        // pixels tall, above the threshold of 56; at 100 it is about 32, below it. The third part
        // has no far version, so it adds its own 4 triangles even then.
        int screenHeight;
        GLuint celTriangles;
    } cases[] = {{0, 2 * 7}, {1000, 2 * 7}, {100, 2 * (16 + 32 + 4)}};
    // The height changes after the objects were built, so the choice has to be made at each draw.
    // The plain object draws the same models right after the other one and must not be affected by
    // that choice.
    for (const auto& c : cases) {
        camera->screenHeight = c.screenHeight;
        EXPECT_EQ(primitivesDrawnBy(&cel, camera), c.celTriangles) << c.screenHeight;
        // Plain objects are scenery and keep their near models.
        EXPECT_EQ(primitivesDrawnBy(&plain, camera), 7u) << c.screenHeight;
    }
}

// The size on screen that turns a unit far: where it lies, that it scales with the screen, and the views that never do.
TEST(FarModelChoiceSize, FarBelowTheThresholdOnly)
{
    // The height in pixels is k times the screen height divided by the distance. Solved for the
    // distance at farBelowPixels, this gives edge, which grows in step with the screen height.
    const float k = FarModelChoice::unitHeight * FarModelChoice::pixelsPerUnitAtUnitDistance;
    for (int screenHeight : {720, 1080, 1440}) {
        // Where the unit spans exactly farBelowPixels pixels.
        const float edge = k * static_cast<float>(screenHeight) / FarModelChoice::farBelowPixels;
        SCOPED_TRACE(screenHeight);
        EXPECT_NEAR(FarModelChoice::pixelsTall(edge, screenHeight), FarModelChoice::farBelowPixels, 1e-3f);
        // The checks stay 0.1 percent to either side of the edge, since at the edge itself
        // rounding would decide.
        EXPECT_FALSE(FarModelChoice::drawsFar(edge * 0.999f, screenHeight));
        EXPECT_TRUE(FarModelChoice::drawsFar(edge * 1.001f, screenHeight));
        EXPECT_FALSE(FarModelChoice::drawsFar(1.0f, screenHeight));
        EXPECT_TRUE(FarModelChoice::drawsFar(1e6f, screenHeight));
    }
    // 720 pixels high: a unit 2.2 tall spans 56 pixels at about 34 from the eye.
    EXPECT_FALSE(FarModelChoice::drawsFar(34.0f, 720));
    // Together with the line above, this pins the edge for 720 pixels between 34.0 and 34.3,
    // whatever the constants are changed to.
    EXPECT_TRUE(FarModelChoice::drawsFar(34.3f, 720));
    // A view without a screen height, and distances that are no distance, keep the near models.
    for (float distance : {0.0f, -50.0f, std::nanf(""), 1e6f})
        EXPECT_FALSE(FarModelChoice::drawsFar(distance, 0)) << distance;
    // A plain "below the threshold" test is not enough: at -50 the formula gives about -38 pixels,
    // which is below 56 and would count as far. The same holds for a negative screen height.
    for (float distance : {0.0f, -50.0f, std::nanf("")})
        EXPECT_FALSE(FarModelChoice::drawsFar(distance, 720)) << distance;
    EXPECT_FALSE(FarModelChoice::drawsFar(1e6f, -720));
    // A null model comes back as null for near and far alike, so pick may be called before the
    // null check.
    EXPECT_EQ(FarModelChoice::pick(nullptr, true), nullptr);
    EXPECT_EQ(FarModelChoice::pick(nullptr, false), nullptr);
}

TEST_F(DrawableDrawing, PickGivesTheFarVersionOnlyWhenFarAndThereIsOne)
{
    Model* plain = trianglesModel(1);
    Model* paired = trianglesModel(1);
    paired->farVersion = trianglesModel(2);
    // A model without a far version stands in for itself at a distance, so pick never turns an
    // existing model into null.
    EXPECT_EQ(FarModelChoice::pick(plain, true), plain);
    EXPECT_EQ(FarModelChoice::pick(plain, false), plain);
    EXPECT_EQ(FarModelChoice::pick(paired, true), paired->farVersion);
    EXPECT_EQ(FarModelChoice::pick(paired, false), paired);
}
