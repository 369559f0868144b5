// The health bars drawn for real: a bar over each hurt unit the camera sees, in its team's colour, as long as the share
// of hit points left, on a dark backing; none over unhurt or fallen units, nor over a unit behind the camera.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "base/ScreenSize.h"
#include "game/DesignFacts.h"
#include "render/Camera.h"
#include "tests/support/GlContext.h"
#include "tests/support/NearValues.h"
#include "tests/support/UnitKinds.h"
#include "ui/HealthBars.h"
#include "ui/TeamColours.h"

namespace {

const int kWidth = 200;
const int kHeight = 100;
// A colour read back may be one step of a byte off the one asked for.
const float kByte = 1.5f / 255.0f;
// The bar's backing, which shows where hit points were lost.
const glm::vec3 kBacking(0.08f);

class HealthBarsDraw : public InterfaceTargetTest {
protected:
    HealthBarsDraw() : InterfaceTargetTest(kWidth, kHeight) {}
    void SetUp() override
    {
        InterfaceTargetTest::SetUp();
        // The bars' program is read from the data folder, as the game reads it.
        char here[4096] = {};
        if (getcwd(here, sizeof(here)) != nullptr)
            previous = here;
        ASSERT_EQ(chdir(sourcePath("data").c_str()), 0);
        kinds = {makeKind("fighter", 10, 1.0f, 1, 1.0f, &parts)};
    }
    void TearDown() override
    {
        for (unit* fighter : units)
            delete fighter;
        delete kinds[0];
        if (!previous.empty())
            EXPECT_EQ(chdir(previous.c_str()), 0);
        InterfaceTargetTest::TearDown();
    }

    unit* place(int team, float x, int hitPoints)
    {
        unit* fighter = placeUnit(units, kinds, 0, team, glm::vec3(x, 0.0f, 0.0f));
        fighter->hitPoints = hitPoints;
        return fighter;
    }

    // The window pixel (x from the left, y from the bottom) of a point in normalised device coordinates.
    static glm::ivec2 pixelOf(glm::vec2 device)
    {
        return glm::ivec2(static_cast<int>((device.x + 1.0f) * 0.5f * kWidth),
                          static_cast<int>((device.y + 1.0f) * 0.5f * kHeight));
    }

    // The colour (0..1) at a share of the way along the bar centred there.
    glm::vec3 colourAt(glm::vec2 device, float alongBar)
    {
        const glm::ivec2 at = pixelOf(device);
        const std::vector<unsigned char> rgba =
            target->pixel(at.x + static_cast<int>((alongBar - 0.5f) * HealthBars::width), at.y);
        return glm::vec3(rgba[0], rgba[1], rgba[2]) / 255.0f;
    }

    std::string previous;
    std::vector<Model*> parts;
    std::vector<UnitTemplate*> kinds;
    std::vector<unit*> units;
    ScreenSize screen{kWidth, kHeight};
    // Looking down -z at the units from 12 units away.
    Camera camera{glm::vec3(0.0f, 1.0f, 12.0f),
                  glm::vec3(0.0f, 1.0f, 0.0f),
                  glm::vec3(0.0f, 1.0f, 0.0f),
                  45.0f,
                  2.0f,
                  0.1f,
                  100.0f};
};

TEST_F(HealthBarsDraw, EachHurtUnitHasABarOfItsTeamAsLongAsItsShareLeft)
{
    const unit* halfRed = place(design::redTeam, -6.0f, 5);
    const unit* mostlyBlue = place(design::blueTeam, 6.0f, 9);
    const unit* unhurt = place(design::redTeam, 0.0f, 10);
    unit* fallen = place(design::blueTeam, 3.0f, 2);
    fallen->dead = true;
    camera.updateViewProjection();

    HealthBars bars(&screen);
    bars.draw(units, camera);
    EXPECT_EQ(bars.drawn(), 2);

    glm::vec2 centre(0.0f);
    ASSERT_TRUE(HealthBars::place(halfRed->position(), camera, centre));
    expectVec3Near(colourAt(centre, 0.25f), teamColour(design::redTeam), kByte, "the hit points left, in red:");
    expectVec3Near(colourAt(centre, 0.75f), kBacking, kByte, "the hit points lost show the backing:");

    ASSERT_TRUE(HealthBars::place(mostlyBlue->position(), camera, centre));
    expectVec3Near(colourAt(centre, 0.8f), teamColour(design::blueTeam), kByte, "nine tenths left, in blue:");
    expectVec3Near(colourAt(centre, 0.97f), kBacking, kByte, "the tenth lost:");

    for (const unit* none : {unhurt, static_cast<const unit*>(fallen)}) {
        ASSERT_TRUE(HealthBars::place(none->position(), camera, centre));
        expectVec3Near(colourAt(centre, 0.5f), glm::vec3(0.0f), kByte, "no bar over an unhurt or fallen unit:");
    }
}

TEST_F(HealthBarsDraw, NothingIsDrawnOrLoadedWithoutAHurtUnitInSight)
{
    place(design::redTeam, 0.0f, 4)->getDrawable()->setPosition(glm::vec3(0.0f, 0.0f, 30.0f));
    place(design::blueTeam, 2.0f, 10);
    camera.updateViewProjection();
    HealthBars bars(&screen);
    testing::internal::CaptureStdout();
    bars.draw(units, camera);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(bars.drawn(), 0) << "the hurt unit is behind the camera";
    const std::vector<unsigned char> all = target->readAll();
    for (std::size_t i = 0; i < all.size(); i += 4)
        ASSERT_EQ(all[i] + all[i + 1] + all[i + 2], 0) << "pixel " << i / 4;
}

}  // namespace
