// The World's game rules without a window: cards, key commands, the frame's order, mana, the win rule and
// how fallen units and spent cards are let go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "render/Camera.h"
#include "app/InputSource.h"
#include "base/ScreenSize.h"
#include "app/World.h"
#include "game/ActionCode.h"
#include "game/Card.h"
#include "game/UnitTemplate.h"
#include "game/projectile.h"
#include "game/unit.h"
#include "render/CelShadedGameObject.h"
#include "render/BackfaceCelShader.h"
#include "render/GameObject.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"
#include "ui/BaseInterface.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitKinds.h"

namespace {

// A grid of 0.5 everywhere puts every unit on the ground at 0.5 * 30 - 10.
constexpr float kGroundY = 5.0f;
// Mana tests count on the sum of these steps: 130 frames of 0.016 make 2.08 seconds, just past the
// two seconds after which a mana point is due.
constexpr float kFrame = 0.016f;

// Keys the World reads through the camera controller; a tapped key reads pressed once, then released.
class ScriptedInput : public InputSource {
public:
    // std::set::erase gives the number of keys removed, 0 or 1, so reading a key also uses up its
    // tap. A tap nobody reads stays waiting for a later frame.
    int key(int glfwKey) override { return tapped.erase(glfwKey) > 0 ? GLFW_PRESS : GLFW_RELEASE; }
    void cursor(double& x, double& y) override
    {
        // The middle of the 1280 by 720 screen, the same at each call, so the mouse gives no
        // movement between frames.
        x = 640.0;
        y = 360.0;
    }
    void setCursor(double, double) override {}
    double time() override { return now; }

    std::set<int> tapped;
    // Seconds, moved on by the tests alone. A frame's length is the difference from the time of
    // the frame before, so this must not run backwards.
    double now = 0.0;
};

// Foretells what the code under test will draw: it seeds, notes the values, then seeds again so
// that the same sequence comes once more. Call it directly before the tested step, since one
// further std::rand in between would shift the values by one place.
std::vector<int> nextRandomValues(unsigned seed, int count)
{
    std::srand(seed);
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(std::rand());
    std::srand(seed);
    return values;
}

// Builds a World without loading assets and fills in by hand just the tables the rules look at.
// The World gets plain pointers to the fixture's kinds and textures, so tests that swap a table in
// must keep it alive while the World uses it.
class WorldRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The position in this list is the kind number. Kinds 0 to 3 are the ones cards can carry,
        // matching the four card costs and four pictures, and kind 4 is the ancient, whose name
        // decides the match.
        kinds = {makeKind("melee", 10, 2.0f, 3, 1.0f, &parts), makeKind("ranged", 8, 10.0f, 2, 2.0f, &parts),
                 makeKind("cleric", 6, 4.0f, 2, 1.0f, &parts), makeKind("brute", 20, 2.0f, 5, 1.0f, &parts),
                 makeKind("ancient", 50, 0.0f, 0, 1.0f, &parts)};
        world.unitTemplates = &kinds;
        // Indexed by card kind, like the costs: a dealt card of kind 2 shows the third picture.
        world.cardTextures = {&cardPictures[0], &cardPictures[1], &cardPictures[2], &cardPictures[3]};
        world.redWinsTexture = &redWins;
        world.blueWinsTexture = &blueWins;
        // Flat ground makes a unit's height a marker: units spawn at y 0 and stand at 5 once the
        // movement step has handled them. Tests of the frame's order read it that way.
        world.heightGrid = HeightGrid::Table(256, std::vector<float>(256, 0.5f));
    }

    void TearDown() override
    {
        // The fixture owns the kinds. Shortened tables in the tests copy these pointers and must
        // not delete them, or they would be freed twice.
        for (UnitTemplate* kind : kinds)
            delete kind;
    }

    // Kind, and with it cost, of a card already in a hand.
    void setCardKind(Card* card, int kind)
    {
        // A card stores its own cost, so changing the kind alone would leave the old price in
        // force. The picture keeps the texture it was dealt with.
        card->kind = kind;
        card->cost = world.cardCosts[kind];
    }

    // The leading colons reach the free helper. Without them the lookup would stop at this member,
    // whose parameters do not fit the call.
    unit* placeUnit(int kind, int team, glm::vec3 place) { return ::placeUnit(world.units, kinds, kind, team, place); }

    // Declared before the World, because members are built in this order and the World's
    // constructor takes the screen's address.
    ScreenSize screen{1280, 720};
    World world{&screen, World::NoLoading{}};
    // Four null models shared by the kinds: the rules need the list, but nothing here draws a
    // model.
    std::vector<Model*> parts{nullptr, nullptr, nullptr, nullptr};
    std::vector<UnitTemplate*> kinds;
    Texture cardPictures[4];
    Texture redWins;
    Texture blueWins;
};

// The four costs are indexed by kind, and the play tests rest on them: kind 0 costs 2, kind 1
// costs 3, kinds 2 and 3 cost 4.
TEST_F(WorldRules, StartsIdleWithTheFixedCardCosts)
{
    EXPECT_TRUE(world.redHand.empty());
    EXPECT_TRUE(world.blueHand.empty());
    EXPECT_EQ(world.redMana, 0);
    EXPECT_EQ(world.blueMana, 0);
    EXPECT_TRUE(world.units.empty());
    EXPECT_TRUE(world.projectiles.empty());
    EXPECT_EQ(world.winScreen, nullptr);
    EXPECT_TRUE(world.showOverlay);
    EXPECT_FALSE(world.frustumCulling);
    EXPECT_FALSE(world.godMode);
    EXPECT_FALSE(world.matchRunning);
    EXPECT_EQ(world.overlay, nullptr);
    EXPECT_NE(world.cameraController, nullptr);
    EXPECT_FLOAT_EQ(world.gridScale, 2.0f);
    EXPECT_EQ(world.cardCosts, (std::vector<int>{2, 3, 4, 4}));
}

TEST_F(WorldRules, StartMatchDealsBothHandsTopDownAndPlacesTheAncients)
{
    // Twelve draws are expected, eight for the cards and two for each of two ancients. The
    // thirteenth value, random[12], must then be the next one std::rand gives, which proves that
    // nothing else drew.
    const std::vector<int> random = nextRandomValues(7, 13);
    world.startMatch();

    EXPECT_EQ(world.cardSpacing, 120);
    ASSERT_EQ(world.redHand.size(), 4u);
    ASSERT_EQ(world.blueHand.size(), 4u);
    // Slots run downwards from 480 in steps of the card spacing, 120, so card i lies at 480 - 120
    // * i.
    const float slotY[4] = {480.0f, 360.0f, 240.0f, 120.0f};
    for (int i = 0; i < 4; ++i) {
        const Card* red = world.redHand[i];
        const Card* blue = world.blueHand[i];
        EXPECT_FLOAT_EQ(red->x, -90.0f);
        EXPECT_FLOAT_EQ(red->y, slotY[i]);
        EXPECT_FLOAT_EQ(blue->x, 1125.0f);
        EXPECT_FLOAT_EQ(blue->y, slotY[i]);
        // Eight card kinds come first, red top to bottom, then blue.
        EXPECT_EQ(red->kind, random[i] % 4) << "red card " << i;
        EXPECT_EQ(blue->kind, random[4 + i] % 4) << "blue card " << i;
        EXPECT_EQ(red->cost, world.cardCosts[red->kind]);
        ASSERT_NE(red->picture, nullptr);
        EXPECT_FLOAT_EQ(red->picture->x, -90.0f);
        EXPECT_FLOAT_EQ(red->picture->y, slotY[i]);
        EXPECT_EQ(red->picture->texture, world.cardTextures[red->kind]);
        EXPECT_EQ(blue->picture->texture, world.cardTextures[blue->kind]);
    }

    ASSERT_EQ(world.units.size(), 2u);
    EXPECT_EQ(world.units[0]->team, 1);
    EXPECT_EQ(world.units[0]->name, "ancient");
    // The ancients stand at fixed places outside the random spawn areas, although spawning them
    // still uses up two draws each. Dropping those draws would shift the random sequence for
    // everything after the match start.
    EXPECT_EQ(world.units[0]->position(), glm::vec3(70.0f, 0.0f, 40.0f));
    EXPECT_EQ(world.units[1]->team, 2);
    EXPECT_EQ(world.units[1]->position(), glm::vec3(20.0f, 0.0f, 90.0f));
    EXPECT_TRUE(world.matchRunning);
    // Eight card kinds and two draws for each ancient's spawn, nothing more.
    EXPECT_EQ(std::rand(), random[12]);
}

// Starting does not clear what is there: 4 + 4 cards a hand and 2 + 2 ancients. A caller that
// wants a fresh field has to clear it first, as the C command or a new match does.
TEST_F(WorldRules, StartMatchAgainAppendsAnotherHandAndTwoMoreAncients)
{
    world.startMatch();
    world.startMatch();
    EXPECT_EQ(world.redHand.size(), 8u);
    EXPECT_EQ(world.blueHand.size(), 8u);
    EXPECT_EQ(world.units.size(), 4u);
}

// Red plays with keys 1-4, blue with keypad 1-5; both hands behave alike apart from side, team and spawn area.
struct Side {
    const char* name;
    int team;
    // Code of the top card. Adding the card's index gives the others, so red's bottom card is 11 +
    // 3 = 14 and blue's is 24.
    int firstCardCode;
    float cardX;
    // Lowest x of the spawn area. A draw modulo 10 is added, so red units land on whole numbers
    // from 60 to 69, and z works alike from spawnZ.
    float spawnX;
    float spawnZ;
};

const Side kSides[] = {
    {"red", 1, 11, -90.0f, 60.0f, 50.0f},
    {"blue", 2, 21, 1125.0f, 30.0f, 80.0f},
};

// Runs the same checks for red and blue. Team 1 means the red hand and mana, any other value the
// blue ones.
class WorldHands : public WorldRules, public ::testing::WithParamInterface<Side> {
protected:
    // Returned by reference, so a later call shows the hand as it stands after a play, not a copy
    // from before.
    std::vector<Card*>& hand() { return GetParam().team == 1 ? world.redHand : world.blueHand; }
    int& mana() { return GetParam().team == 1 ? world.redMana : world.blueMana; }
};

TEST_P(WorldHands, ACardBeyondTheTeamsManaChangesNothing)
{
    world.startMatch();
    setCardKind(hand()[0], 2);
    // Kind 2 costs 4 and the team has 3, one short of the price. The comparison of card pointers
    // then shows that the card was neither replaced nor moved.
    mana() = 3;
    const std::vector<Card*> before = hand();

    world.carryOut(GetParam().firstCardCode);

    EXPECT_EQ(hand(), before);
    EXPECT_EQ(mana(), 3);
    EXPECT_EQ(world.units.size(), 2u);
}

TEST_P(WorldHands, AnAffordableCardSpawnsItsKindInTheTeamsArea)
{
    world.startMatch();
    setCardKind(hand()[0], 2);
    // Exactly the price of kind 2: having as much as the card costs is enough, and 4 - 4 leaves 0.
    mana() = 4;

    world.carryOut(GetParam().firstCardCode);

    EXPECT_EQ(mana(), 0);
    ASSERT_EQ(world.units.size(), 3u);
    // Index 2, because the two ancients were placed first and new units go to the end of the list.
    const unit* placed = world.units[2];
    EXPECT_EQ(placed->name, "cleric");
    EXPECT_EQ(placed->team, GetParam().team);
    const glm::vec3 at = placed->position();
    // The spawn offsets are whole numbers, so a fractional coordinate would mean the unit had
    // already moved or was placed by another rule.
    EXPECT_EQ(at.x, std::floor(at.x));
    EXPECT_EQ(at.z, std::floor(at.z));
    EXPECT_GE(at.x, GetParam().spawnX);
    EXPECT_LE(at.x, GetParam().spawnX + 9.0f);
    EXPECT_GE(at.z, GetParam().spawnZ);
    EXPECT_LE(at.z, GetParam().spawnZ + 9.0f);
    EXPECT_EQ(hand().size(), 4u);
}

TEST_P(WorldHands, PlayingTheTopCardMovesTheOthersUpAndDealsIntoTheBottomSlot)
{
    world.startMatch();
    setCardKind(hand()[0], 0);
    mana() = 10;
    // Remembers the card objects below the top one. They must be the very same objects afterwards,
    // shifted by one index, and not newly made cards.
    const std::vector<Card*> lower(hand().begin() + 1, hand().end());
    // The unit's two draws come before the new card's kind.
    const std::vector<int> random = nextRandomValues(11, 3);

    world.carryOut(GetParam().firstCardCode);

    ASSERT_EQ(hand().size(), 4u);
    // Each remaining card rises one slot, 360 to 480, 240 to 360 and 120 to 240, and its picture
    // has to move with it since it keeps a position of its own.
    const float expectedY[3] = {480.0f, 360.0f, 240.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hand()[i], lower[i]);
        EXPECT_FLOAT_EQ(hand()[i]->x, GetParam().cardX);
        EXPECT_FLOAT_EQ(hand()[i]->y, expectedY[i]);
        EXPECT_FLOAT_EQ(hand()[i]->picture->x, GetParam().cardX);
        EXPECT_FLOAT_EQ(hand()[i]->picture->y, expectedY[i]);
    }
    const Card* dealt = hand()[3];
    EXPECT_FLOAT_EQ(dealt->x, GetParam().cardX);
    EXPECT_FLOAT_EQ(dealt->y, 120.0f);
    EXPECT_EQ(dealt->kind, random[2] % 4);
    // The order of the draws matters: the first sets z, the second x and the third the new card's
    // kind. With a first draw ending in 3, a red unit stands at z = 50 + 3 = 53.
    EXPECT_FLOAT_EQ(world.units.back()->position().z, GetParam().spawnZ + static_cast<float>(random[0] % 10));
    EXPECT_FLOAT_EQ(world.units.back()->position().x, GetParam().spawnX + static_cast<float>(random[1] % 10));
    // Kind 0 costs 2, so 10 - 2 = 8 remain.
    EXPECT_EQ(mana(), 8);
}

TEST_P(WorldHands, PlayingTheBottomCardMovesNothingAndRefillsTheSameSlot)
{
    world.startMatch();
    setCardKind(hand()[3], 1);
    mana() = 3;
    const std::vector<Card*> upper(hand().begin(), hand().begin() + 3);

    // The first code plus 3 names the fourth card. No card lies below it, so the three above must
    // keep both their index and their height.
    world.carryOut(GetParam().firstCardCode + 3);

    ASSERT_EQ(hand().size(), 4u);
    const float expectedY[3] = {480.0f, 360.0f, 240.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hand()[i], upper[i]);
        EXPECT_FLOAT_EQ(hand()[i]->y, expectedY[i]);
    }
    EXPECT_FLOAT_EQ(hand()[3]->y, 120.0f);
    EXPECT_EQ(world.units.back()->name, "ranged");
}

TEST_P(WorldHands, GodModeSpawnsKindsDirectlyWithoutCardsOrMana)
{
    // Code 36 flips god mode. No match has been started, which is why the hands can be expected to
    // stay empty to the end.
    world.carryOut(36);
    ASSERT_TRUE(world.godMode);
    // Red reaches kinds 0-3, blue 0-4: keypad 5 places an ancient.
    const int kindsReached = GetParam().team == 1 ? 4 : 5;
    // The spawn place is random, so twenty rounds test the area's borders on many draws. Red ends
    // with 20 * 4 = 80 units and blue with 20 * 5 = 100.
    for (int round = 0; round < 20; ++round) {
        for (int kind = 0; kind < kindsReached; ++kind) {
            world.carryOut(GetParam().firstCardCode + kind);
            const unit* placed = world.units.back();
            EXPECT_EQ(placed->name, kinds[kind]->name);
            EXPECT_EQ(placed->team, GetParam().team);
            const glm::vec3 at = placed->position();
            EXPECT_EQ(at.x, std::floor(at.x));
            EXPECT_GE(at.x, GetParam().spawnX);
            EXPECT_LE(at.x, GetParam().spawnX + 9.0f);
            EXPECT_GE(at.z, GetParam().spawnZ);
            EXPECT_LE(at.z, GetParam().spawnZ + 9.0f);
        }
    }
    EXPECT_EQ(world.units.size(), static_cast<size_t>(20 * kindsReached));
    EXPECT_TRUE(world.redHand.empty());
    EXPECT_EQ(mana(), 0);
}

// Two steps in one command: playing the second card, which refills the hand to four, and then
// dealing one card more. The second step does not depend on the first having succeeded.
TEST_P(WorldHands, TheExtraCommandPlaysTheSecondCardAndDealsOneMore)
{
    const int extraCode = GetParam().team == 1 ? 5 : 6;
    world.startMatch();
    setCardKind(hand()[1], 0);
    mana() = 2;
    world.carryOut(extraCode);
    ASSERT_EQ(hand().size(), 5u);
    EXPECT_EQ(mana(), 0);
    EXPECT_EQ(world.units.size(), 3u);
    // Both new cards lie in the bottom slot. A deal uses that slot however long the hand already
    // is, so extra cards overlap rather than running on downwards.
    EXPECT_FLOAT_EQ(hand()[3]->y, 120.0f);
    EXPECT_FLOAT_EQ(hand()[4]->y, 120.0f);

    // Without the mana the play does nothing, but the extra card still comes.
    world.carryOut(extraCode);
    EXPECT_EQ(hand().size(), 6u);
    EXPECT_EQ(world.units.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(BothTeams, WorldHands, ::testing::ValuesIn(kSides),
                         [](const ::testing::TestParamInfo<Side>& info) { return std::string(info.param.name); });

// Code 15 is where a fifth red kind would be, 11 + 4. Blue's matching code, 25, places an ancient
// in god mode, but red has no such command.
TEST_F(WorldRules, MainKeyboardFiveDoesNothingEvenInGodMode)
{
    world.godMode = true;
    world.carryOut(15);
    EXPECT_TRUE(world.units.empty());
}

TEST_F(WorldRules, CardKeysThatNameNoCardDoNothing)
{
    // Plenty for any card, so that a play which does nothing cannot be put down to missing mana.
    world.redMana = 50;
    world.blueMana = 50;
    // Before any match the hands are empty.
    for (int code : {11, 12, 13, 14, 21, 22, 23, 24, 25})
        world.carryOut(code);
    EXPECT_TRUE(world.units.empty());

    // Keypad 5 names a fifth card that a four-card hand does not have.
    world.startMatch();
    const std::vector<Card*> blueBefore = world.blueHand;
    world.carryOut(25);
    EXPECT_EQ(world.blueHand, blueBefore);
    EXPECT_EQ(world.blueMana, 50);
    EXPECT_EQ(world.units.size(), 2u);

    // The nearest indices outside a four-card hand, below and above 0 to 3. They are passed
    // straight to the method, which has to check the range itself and take no mana.
    world.playRedCard(-1);
    world.playRedCard(4);
    EXPECT_EQ(world.redMana, 50);
}

TEST_F(WorldRules, GodModeSpawnsOfMissingKindsDoNothing)
{
    world.godMode = true;
    // Holds kinds 0 to 2, so code 24 asks for index 3 and code 25 for index 4, both past the end.
    std::vector<UnitTemplate*> three(kinds.begin(), kinds.begin() + 3);
    world.unitTemplates = &three;
    world.carryOut(24);
    world.carryOut(25);
    EXPECT_TRUE(world.units.empty());

    // No table at all is a separate case from a short one: a lookup has to test the pointer before
    // it asks for the size.
    world.unitTemplates = nullptr;
    world.carryOut(11);
    world.carryOut(21);
    EXPECT_TRUE(world.units.empty());
}

TEST_F(WorldRules, ACardWhoseKindWasNeverReadDoesNothing)
{
    // A table that exists but is empty, as loadUnitConfig leaves it when there is no configuration
    // file.
    std::vector<UnitTemplate*> none;
    world.unitTemplates = &none;
    world.redMana = 20;
    // The extra command deals even before a match; playing that card has no unit to place.
    world.carryOut(5);
    ASSERT_EQ(world.redHand.size(), 1u);
    world.carryOut(11);
    // The kind has to be looked up before anything is paid or removed. Otherwise the player would
    // lose the card and its price and get no unit.
    EXPECT_EQ(world.redHand.size(), 1u);
    EXPECT_EQ(world.redMana, 20);
    EXPECT_TRUE(world.units.empty());
}

// Five are needed because the cards use kinds 0 to 3 and the ancients kind 4. The start is asked
// for twice, and the exact text shows that the second refusal stays silent.
TEST_F(WorldRules, AMatchNeedsFiveUnitKindsAndSaysSoOnce)
{
    std::vector<UnitTemplate*> three(kinds.begin(), kinds.begin() + 3);
    world.unitTemplates = &three;
    const std::vector<int> random = nextRandomValues(3, 1);

    testing::internal::CaptureStdout();
    world.carryOut(1);
    world.carryOut(1);
    fflush(stdout);
    const std::string said = testing::internal::GetCapturedStdout();

    EXPECT_EQ(said, "Cannot start a match: unitconfig.txt gave 3 unit kinds, 5 are needed\n");
    EXPECT_TRUE(world.redHand.empty());
    EXPECT_TRUE(world.blueHand.empty());
    EXPECT_TRUE(world.units.empty());
    EXPECT_FALSE(world.matchRunning);
    // Still 0, so the refusal came before any of the match's set-up. The next check adds that no
    // random number was drawn either.
    EXPECT_EQ(world.cardSpacing, 0);
    EXPECT_EQ(std::rand(), random[0]);
}

TEST_F(WorldRules, AMatchNeedsAPictureForEveryCardKind)
{
    // Two pictures cover kinds 0 and 1 only, and a dealt card may be of any of four kinds. Dealing
    // is therefore refused on all three ways tried here: the match start, a direct deal and blue's
    // extra command.
    world.cardTextures.resize(2);
    testing::internal::CaptureStdout();
    world.startMatch();
    world.dealRedCard();
    world.carryOut(6);
    fflush(stdout);
    const std::string said = testing::internal::GetCapturedStdout();

    EXPECT_EQ(said, "Cannot start a match: assetconfig.txt gave 2 card pictures, 4 are needed\n");
    EXPECT_TRUE(world.redHand.empty());
    EXPECT_TRUE(world.blueHand.empty());
    EXPECT_TRUE(world.units.empty());
    EXPECT_FALSE(world.matchRunning);
}

TEST_F(WorldRules, HoldingCClearsHandsAndUnitsButKeepsManaProjectilesAndTheWinPicture)
{
    world.startMatch();
    world.redMana = 7;
    world.blueMana = 9;
    placeUnit(0, 1, glm::vec3(60.0f, 0.0f, 50.0f));
    std::vector<Model*>* shotModels = new std::vector<Model*>{nullptr};
    world.projectiles.push_back(new projectile(glm::vec3(1.0f, 0.0f, 0.0f), 1, 0, 1, 10.0f, shotModels,
                                               glm::vec3(5.0f, 20.0f, 5.0f), nullptr, nullptr, nullptr, nullptr));
    BaseInterface* shownWin = new BaseInterface(nullptr, 0.0f, 0.0f, nullptr, &blueWins, glm::mat4(1.0f), &screen);
    world.winScreen = shownWin;

    // Code 0 is the clear command. The mana, the shot and the win picture set up above are there
    // to show what it leaves alone.
    world.carryOut(0);

    EXPECT_TRUE(world.redHand.empty());
    EXPECT_TRUE(world.blueHand.empty());
    EXPECT_TRUE(world.units.empty());
    EXPECT_FALSE(world.matchRunning);
    EXPECT_EQ(world.redMana, 7);
    EXPECT_EQ(world.blueMana, 9);
    EXPECT_EQ(world.projectiles.size(), 1u);
    EXPECT_EQ(world.winScreen, shownWin);

    // Nothing on the field can refer to the cleared units any more, so the frame lets them go.
    world.advance(kFrame);
    EXPECT_TRUE(world.graveyard.empty());

    // X after C deals fresh hands and places fresh ancients.
    world.carryOut(1);
    EXPECT_EQ(world.redHand.size(), 4u);
    EXPECT_EQ(world.units.size(), 2u);
    EXPECT_TRUE(world.matchRunning);
}

// The timer runs on while no match is going, but points are given only in a match. Code 5000
// stands for a frame without a command.
TEST_F(WorldRules, ManaGrowsOnlyDuringAMatchAndStopsAtAHundred)
{
    for (int second = 1; second <= 5; ++second)
        world.scriptedFrame(static_cast<float>(second), 5000);
    EXPECT_EQ(world.redMana, 0);
    EXPECT_EQ(world.blueMana, 0);
    EXPECT_FLOAT_EQ(world.manaTimer, 5.0f);

    // The time gathered while idle grants the first point in the very frame the match starts.
    world.scriptedFrame(5.016f, 1);
    EXPECT_EQ(world.redMana, 1);
    EXPECT_EQ(world.blueMana, 1);
    // The timer falls back to zero and does not keep the rest: 5.016 seconds give one point, not
    // two, and the remaining 3.016 are dropped.
    EXPECT_FLOAT_EQ(world.manaTimer, 0.0f);

    // Exactly two seconds is not yet more than two.
    world.manaTimer = 1.0f;
    world.advance(1.0f);
    EXPECT_EQ(world.redMana, 1);
    // Now the timer stands at 2.5, more than two, and the point comes.
    world.advance(0.5f);
    EXPECT_EQ(world.redMana, 2);

    // One team at the limit and one just below it: 100 stays 100, and 99 takes one last point. The
    // second round shows that blue then stops as well.
    world.redMana = 100;
    world.blueMana = 99;
    world.manaTimer = 2.5f;
    world.advance(kFrame);
    EXPECT_EQ(world.redMana, 100);
    EXPECT_EQ(world.blueMana, 100);
    world.manaTimer = 2.5f;
    world.advance(kFrame);
    EXPECT_EQ(world.blueMana, 100);
}

TEST_F(WorldRules, FramesMeasureTheirTimeFromTheLastFrame)
{
    // The first frame counts from the clock's start.
    EXPECT_FLOAT_EQ(world.measureFrame(2.5f), 2.5f);
    world.scriptedFrame(2.5f, 5000);
    EXPECT_FLOAT_EQ(world.lastFrameTime, 2.5f);
    // 2.75 - 2.5 = 0.25, counted from the scripted frame just run.
    EXPECT_FLOAT_EQ(world.measureFrame(2.75f), 0.25f);
}

// The angle is the phase times pi, so a phase of 2 is a whole turn. Five seconds bring it to 0.5,
// a rate of 0.1 a second, which makes twenty seconds for a turn.
TEST_F(WorldRules, TheSpinningObjectTurnsOnceInTwentySecondsAndKeepsItsPhaseSmall)
{
    std::vector<Model*> shard{nullptr};
    GameObject spinner(&shard, glm::vec3(20.0f, 10.0f, 20.0f), nullptr, nullptr, nullptr, glm::mat4(1.0f));
    world.spinningObject = &spinner;

    world.advance(5.0f);
    EXPECT_NEAR(world.spinPhase, 0.5f, 1e-6f);
    // Half of pi, a quarter turn about the x axis. The translation is applied first in the
    // product, so the object turns on its own spot and does not circle the origin.
    const glm::mat4 expected = glm::rotate(glm::translate(glm::mat4(1.0f), spinner.position),
                                           static_cast<float>(0.5 * 3.141592), glm::vec3(1.0f, 0.0f, 0.0f));
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(spinner.model[c][r], expected[c][r], 1e-5f);

    // A hundred seconds in steps of 0.25, about five turns, so the phase has to wrap several
    // times.
    for (int i = 0; i < 400; ++i) {
        world.advance(0.25f);
        // A step adds 0.025, and the phase may pass 2 by at most one such step before it wraps.
        // The last term allows for rounding.
        EXPECT_LE(world.spinPhase, 2.0f + 0.025f + 1e-5f);
        EXPECT_GE(world.spinPhase, 0.0f);
    }
    EXPECT_EQ(world.sceneObjects().back(), &spinner);
    // The spinner lives on this function's stack while the World belongs to the fixture and lives
    // longer, so the pointer must be taken back here.
    world.spinningObject = nullptr;
}

TEST_F(WorldRules, ScriptedFrameRunsTheKeyCommandBeforeTheUnitsActAndMove)
{
    world.startMatch();
    world.redMana = 10;
    setCardKind(world.redHand[1], 0);

    // Code 12 plays red's second card, the one just made kind 0. Half a second is too short for a
    // mana point, so 10 - 2 = 8 is exact.
    world.scriptedFrame(0.5f, 12);

    ASSERT_EQ(world.units.size(), 3u);
    unit* placed = world.units[2];
    EXPECT_EQ(placed->name, "melee");
    // Chose its target and stepped onto the ground in the frame it was played.
    EXPECT_EQ(placed->target, world.units[1]);
    EXPECT_FLOAT_EQ(placed->position().y, kGroundY);
    EXPECT_EQ(world.units[0]->position(), glm::vec3(70.0f, kGroundY, 40.0f));
    EXPECT_EQ(world.units[1]->position(), glm::vec3(20.0f, kGroundY, 90.0f));
    EXPECT_EQ(world.redMana, 8);
}

// Shows the frame's order through its results: units choose targets and fire, shots fly and hit,
// the fallen leave the list, and then the living move. Changing that order would alter the ages,
// heights or lists checked below.
TEST_F(WorldRules, AShotFliesInTheFrameItIsFiredAndTheFallenLeaveBeforeAnyoneMoves)
{
    unit* archer = placeUnit(1, 1, glm::vec3(10.0f, 0.0f, 10.0f));
    unit* victim = placeUnit(0, 2, glm::vec3(15.0f, 0.0f, 10.0f));
    // One point left, so a single hit is enough to fell it.
    victim->hitPoints = 1;
    // An earlier shot already falling onto the victim.
    projectile* falling = new projectile(glm::vec3(1.0f, 0.0f, 0.0f), 1, 0, 1, 0.001f, new std::vector<Model*>{nullptr},
                                         glm::vec3(15.0f, 3.0f, 10.0f), nullptr, nullptr, nullptr, nullptr);
    world.projectiles.push_back(falling);

    world.advance(0.1f);

    EXPECT_TRUE(victim->dead);
    EXPECT_EQ(world.units, std::vector<unit*>{archer});
    // Removed before the movement step: never set on the ground.
    EXPECT_FLOAT_EQ(victim->position().y, 0.0f);
    EXPECT_FLOAT_EQ(archer->position().y, kGroundY);
    // The archer still holds the fallen victim as its target, so it is kept for now.
    EXPECT_EQ(archer->target, victim);
    EXPECT_EQ(world.graveyard, std::vector<unit*>{victim});
    // The spent shot is gone; the new one has already flown one step.
    ASSERT_EQ(world.projectiles.size(), 1u);
    EXPECT_NE(world.projectiles[0], falling);
    // One whole step of 0.1 in the frame of its launch, so shots are fired before the flying step
    // runs. With the order reversed the age would still be 0.
    EXPECT_FLOAT_EQ(world.projectiles[0]->age, 0.1f);
    EXPECT_FALSE(world.projectiles[0]->finished);

    // With no enemy left the archer keeps its old target, and the fallen unit with it.
    world.advance(kFrame);
    EXPECT_EQ(world.graveyard.size(), 1u);
    EXPECT_TRUE(world.graveyard[0]->dead);

    // A new enemy draws the archer's eye; nothing refers to the fallen unit any more.
    placeUnit(3, 2, glm::vec3(30.0f, 0.0f, 30.0f));
    world.advance(kFrame);
    EXPECT_NE(archer->target, nullptr);
    EXPECT_TRUE(world.graveyard.empty());
}

// The first unit is red's ancient, so its fall gives blue the win. The hands are emptied, but the
// surviving ancient stays on the field.
TEST_F(WorldRules, AFallenAncientEndsTheMatchForTheOtherTeam)
{
    world.startMatch();
    world.units[0]->dead = true;

    testing::internal::CaptureStdout();
    world.advance(kFrame);
    fflush(stdout);
    // The message carries no line break. When both ancients fall together the two texts therefore
    // run into each other.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "blue won");

    ASSERT_NE(world.winScreen, nullptr);
    EXPECT_EQ(world.winScreen->texture, &blueWins);
    EXPECT_FLOAT_EQ(world.winScreen->x, 0.0f);
    EXPECT_FLOAT_EQ(world.winScreen->y, 0.0f);
    EXPECT_EQ(world.winScreen->baseTransform, glm::scale(glm::mat4(1.0f), glm::vec3(5.5f)));
    EXPECT_EQ(world.winScreen->mesh, world.cardQuad);
    EXPECT_EQ(world.winScreen->shader, world.interfaceShader);
    EXPECT_TRUE(world.redHand.empty());
    EXPECT_TRUE(world.blueHand.empty());
    EXPECT_EQ(world.units.size(), 1u);
    // With the hands gone and no overlay loaded, the win picture is the one element left to list.
    EXPECT_EQ(world.interfaceElements(), std::vector<InterfaceInterface*>{world.winScreen});
}

TEST_F(WorldRules, BothAncientsFallingTogetherReportBothInListOrderAndTheLaterPictureStays)
{
    world.startMatch();
    world.units[0]->dead = true;
    world.units[1]->dead = true;

    testing::internal::CaptureStdout();
    world.advance(kFrame);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "blue wonred won");
    ASSERT_NE(world.winScreen, nullptr);
    // The red ancient comes first in the list and reports blue's win. The blue one follows, and
    // its picture for red replaces the earlier one.
    EXPECT_EQ(world.winScreen->texture, &redWins);
    EXPECT_TRUE(world.units.empty());

    // The match goes on after a win: keys and units still work.
    world.godMode = true;
    world.carryOut(11);
    EXPECT_EQ(world.units.size(), 1u);
}

TEST_F(WorldRules, OnlyAUnitNamedExactlyAncientEndsTheMatch)
{
    for (const char* name : {"ancient ", "Ancient", "ancients", "ancien", "melee"}) {
        // A copy of the melee kind under another name. It ends with each pass of the loop, before
        // the frame runs, so the unit has to carry its name itself.
        UnitTemplate lookalike = *kinds[0];
        lookalike.name = name;
        unit* fighter = lookalike.spawn(1);
        fighter->dead = true;
        world.units.push_back(fighter);
    }
    testing::internal::CaptureStdout();
    world.advance(kFrame);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(world.winScreen, nullptr);
    EXPECT_TRUE(world.units.empty());
}

TEST_F(WorldRules, InterfaceElementsListRedCardsThenBlueCards)
{
    world.startMatch();
    std::vector<InterfaceInterface*> expected;
    for (Card* card : world.redHand)
        expected.push_back(card->picture);
    for (Card* card : world.blueHand)
        expected.push_back(card->picture);
    // Without an overlay there is nothing to append after the cards.
    EXPECT_EQ(world.interfaceElements(), expected);
}

TEST_F(WorldRules, SceneListsHoldTheDrawablesInListOrder)
{
    unit* first = placeUnit(0, 1, glm::vec3(60.0f, 0.0f, 50.0f));
    unit* second = placeUnit(1, 2, glm::vec3(30.0f, 0.0f, 80.0f));
    // The list follows the order of placement across teams, not team by team. Shots are kept out
    // of it and have a list of their own.
    EXPECT_EQ(world.sceneObjects(), (std::vector<BaseGameObject*>{first->getDrawable(), second->getDrawable()}));

    projectile* shot = new projectile(glm::vec3(1.0f, 0.0f, 0.0f), 1, 0, 1, 10.0f, new std::vector<Model*>{nullptr},
                                      glm::vec3(0.0f), nullptr, nullptr, nullptr, nullptr);
    world.projectiles.push_back(shot);
    EXPECT_EQ(world.projectileObjects(), std::vector<BaseGameObject*>{shot->getDrawable()});
}

TEST_F(WorldRules, SwitchKeysFlipTheirFlags)
{
    world.carryOut(31);
    EXPECT_FALSE(world.showOverlay);
    world.carryOut(31);
    EXPECT_TRUE(world.showOverlay);
    world.carryOut(38);
    EXPECT_TRUE(world.frustumCulling);
    world.carryOut(38);
    EXPECT_FALSE(world.frustumCulling);
    world.carryOut(36);
    EXPECT_TRUE(world.godMode);
    world.carryOut(36);
    EXPECT_FALSE(world.godMode);
    // Codes without an action must fall through without touching the field or the flags, 15 among
    // them even though it lies next to red's card codes.
    for (int nothing : {5000, 15, 32, 39, 2, 7, 99})
        world.carryOut(nothing);
    EXPECT_TRUE(world.units.empty());
    EXPECT_TRUE(world.showOverlay);
}

TEST_F(WorldRules, TheSoundKeySwitchesSoundOffAndOnAndSaysSo)
{
    EXPECT_TRUE(world.soundOn);
    testing::internal::CaptureStdout();
    world.carryOut(40);
    // Kept in a variable and checked after the capture ends, so that a failure report cannot get
    // mixed into the captured text.
    const bool afterFirst = world.soundOn;
    world.carryOut(40);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "sound: off\nsound: on\n");
    EXPECT_FALSE(afterFirst);
    EXPECT_TRUE(world.soundOn);
}

TEST_F(WorldRules, ManyMatchesLeaveNoFallenUnitsBehind)
{
    // God mode lets the card codes place units without mana. Every round thus begins with two
    // ancients and eight units, and the even indices struck down later include red's ancient.
    world.godMode = true;
    for (int match = 0; match < 60; ++match) {
        world.carryOut(1);
        for (int code : {11, 12, 13, 14, 21, 22, 23, 24})
            world.carryOut(code);
        for (int frame = 0; frame < 5; ++frame) {
            world.advance(kFrame);
            // A fallen unit is kept only while a live unit targets it, and each targets at most one.
            EXPECT_LE(world.graveyard.size(), world.units.size());
        }
        // Half the field falls, the rest is cleared with C.
        for (size_t i = 0; i < world.units.size(); i += 2)
            world.units[i]->dead = true;
        // Takes the dead units out of the list. Those that a living unit still targets may stay in
        // the graveyard until the clear command removes their last holders as well.
        world.advance(kFrame);
        EXPECT_LE(world.graveyard.size(), world.units.size());
        world.carryOut(0);
        world.advance(kFrame);
        EXPECT_TRUE(world.graveyard.empty());
        EXPECT_TRUE(world.units.empty());
        EXPECT_TRUE(world.redHand.empty());
    }
}

TEST_F(WorldRules, UpdateReadsTheTappedKeyThroughTheCameraController)
{
    Camera camera(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 4.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                  4.0f / 3.0f, 0.1f, 100.0f);
    world.camera = &camera;
    ScriptedInput input;
    input.now = 2.0;
    // F6 arrives as the god mode command, code 36. It has to come a frame before keypad 5, which
    // without god mode would name a fifth card that does not exist.
    input.tapped.insert(GLFW_KEY_F6);
    world.update(input);
    EXPECT_TRUE(world.godMode);
    EXPECT_FLOAT_EQ(world.lastFrameTime, 2.0f);

    input.now = 2.5;
    input.tapped.insert(GLFW_KEY_KP_5);
    world.update(input);
    ASSERT_EQ(world.units.size(), 1u);
    EXPECT_EQ(world.units[0]->name, "ancient");
    EXPECT_EQ(world.units[0]->team, 2);
    // At ground height already, so the unit was placed and moved within one update.
    EXPECT_FLOAT_EQ(world.units[0]->position().y, kGroundY);
}

TEST_F(WorldRules, UnitConfigurationIsReadAgainstTheAssetTables)
{
    TempDir directory;
    // Starting from null shows that loading makes the table itself. With no file in the directory
    // it makes an empty one and prints nothing.
    world.unitTemplates = nullptr;
    testing::internal::CaptureStdout();
    world.loadUnitConfig(directory.path());
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(world.unitTemplates, nullptr);
    EXPECT_TRUE(world.unitTemplates->empty());

    // The configuration names its assets by index into these tables, so they have to be filled
    // before the file is read.
    world.models = {nullptr, nullptr, nullptr};
    world.textures = {&cardPictures[0], &cardPictures[1]};
    Shaderprogram lit;
    BackfaceCelShader outline;
    world.shaders = {&lit, &outline};
    std::string file;
    const char* names[] = {"melee", "ranged", "cleric", "brute", "ancient"};
    for (const char* name : names) {
        // One record: a line of dashes, the name, then one value a line. The five records differ
        // in name alone, so checking the first one's assets speaks for the rest.
        file += std::string("----\n") + name + "\n10\n3.5\n2\n1.5\n1\n0\n1\n1\n0\n1\n2\n0\n0\n1\n0\n1\n0\n1\n";
    }
    directory.write("base/unitconfig.txt", file);
    world.loadUnitConfig(directory.path());
    ASSERT_EQ(world.unitTemplates->size(), 5u);
    EXPECT_EQ((*world.unitTemplates)[4]->name, "ancient");
    EXPECT_EQ((*world.unitTemplates)[0]->parts->size(), 4u);
    EXPECT_EQ((*world.unitTemplates)[0]->blueTexture, &cardPictures[1]);
    EXPECT_EQ((*world.unitTemplates)[0]->shader, &lit);
    EXPECT_EQ((*world.unitTemplates)[0]->outlineShader, &outline);
}

}  // namespace

// A new match (Enter) from each state a player can leave: it prints "new match" and looks as the first X leaves it.
struct NewMatchCase {
    const char* name;
    bool started;
    // Needs started as well, since it fells an ancient that a running match placed.
    bool won;
    bool cleared;
};

class NewMatch : public WorldRules, public ::testing::WithParamInterface<NewMatchCase> {};

TEST_P(NewMatch, StartsAfreshFromAnyState)
{
    const NewMatchCase& state = GetParam();
    if (state.started) {
        world.startMatch();
        // Mana is still 0 right after the start, so the play part does nothing and red just gets a
        // fifth card, one more than a fresh hand holds.
        world.carryOut(RedExtraCode);
        placeUnit(0, 1, glm::vec3(60.0f, 0.0f, 50.0f));
        unit* shooter = placeUnit(1, 2, glm::vec3(30.0f, 0.0f, 80.0f));
        unit* archer = placeUnit(1, 2, glm::vec3(35.0f, 0.0f, 85.0f));
        // Set by hand because no frame has run yet in which the archer could choose, and the shot
        // launched next is made from the archer.
        archer->target = world.units[0];
        world.projectiles.push_back(projectile::launch(*archer));
        shooter->dead = true;
        world.advance(kFrame);
        // Values a fresh match never starts with, so anything not reset will show up in the
        // checks.
        world.redMana = 17;
        world.blueMana = 23;
        world.manaTimer = 1.5f;
    }
    if (state.won) {
        // Still blue's ancient: the ancients were placed first, and the shooter that fell stood
        // behind them in the list.
        world.units[1]->dead = true;
        testing::internal::CaptureStdout();
        world.advance(kFrame);
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "red won");
        ASSERT_NE(world.winScreen, nullptr);
    }
    // Clearing leaves mana and the win picture as they are, so the new match has to reset those
    // itself.
    if (state.cleared)
        world.carryOut(ClearCode);

    testing::internal::CaptureStdout();
    world.carryOut(NewMatchCode);
    fflush(stdout);
    // The exact text also rules out a win message or a refusal during the restart.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "new match\n");

    EXPECT_EQ(world.winScreen, nullptr);
    EXPECT_TRUE(world.projectiles.empty());
    // Checked before another frame runs, so the restart has to empty the graveyard itself and
    // cannot leave it to advance.
    EXPECT_TRUE(world.graveyard.empty());
    EXPECT_EQ(world.redMana, 0);
    EXPECT_EQ(world.blueMana, 0);
    EXPECT_FLOAT_EQ(world.manaTimer, 0.0f);
    EXPECT_TRUE(world.matchRunning);
    ASSERT_EQ(world.redHand.size(), 4u);
    ASSERT_EQ(world.blueHand.size(), 4u);
    const float slotY[4] = {480.0f, 360.0f, 240.0f, 120.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(world.redHand[i]->y, slotY[i]);
        EXPECT_FLOAT_EQ(world.blueHand[i]->y, slotY[i]);
    }
    ASSERT_EQ(world.units.size(), 2u);
    EXPECT_EQ(world.units[0]->name, "ancient");
    EXPECT_EQ(world.units[0]->team, 1);
    EXPECT_EQ(world.units[0]->position(), glm::vec3(70.0f, 0.0f, 40.0f));
    EXPECT_EQ(world.units[1]->team, 2);
    EXPECT_EQ(world.units[1]->position(), glm::vec3(20.0f, 0.0f, 90.0f));
    EXPECT_EQ(world.units[1]->hitPoints, world.units[1]->maxHitPoints);

    // The new match plays on: the cards, the overlay and the mana figures are listed again, and mana grows.
    EXPECT_EQ(world.interfaceElements().size(), 8u);
    // 130 steps of 0.016 make 2.08 seconds, which passes the two-second mark once and gives one
    // point. A timer left at 1.5 would have paid out earlier.
    for (int frame = 0; frame < 130; ++frame)
        world.advance(kFrame);
    EXPECT_EQ(world.redMana, 1);
    EXPECT_EQ(world.blueMana, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, NewMatch,
                         ::testing::Values(NewMatchCase{"BeforeAnyMatch", false, false, false},
                                           NewMatchCase{"DuringAMatch", true, false, false},
                                           NewMatchCase{"AfterAWin", true, true, false},
                                           NewMatchCase{"AfterAWinAndC", true, true, true}),
                         [](const ::testing::TestParamInfo<NewMatchCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WorldRules, ComputerSwitchesSayWhatTheyDoAndTheRulesIgnoreTheirCodes)
{
    testing::internal::CaptureStdout();
    // The command comes back unchanged, so the caller can still carry it out. A second call with
    // the same code switches that computer off again: slot 0 is red's and slot 1 blue's.
    EXPECT_EQ(world.frameCommand(BlueComputerCode), BlueComputerCode);
    EXPECT_EQ(world.frameCommand(RedComputerCode), RedComputerCode);
    EXPECT_EQ(world.frameCommand(BlueComputerCode), BlueComputerCode);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "computer plays blue: on\ncomputer plays red: on\ncomputer plays blue: off\n");
    EXPECT_NE(world.computers[0], nullptr);
    EXPECT_EQ(world.computers[1], nullptr);

    // Carried out by the rules (a replay does that), the switch codes change nothing and say nothing.
    world.startMatch();
    world.redMana = 50;
    testing::internal::CaptureStdout();
    // Red's computer is still on and red has mana, yet no card is played: a scripted frame carries
    // out the code it is given and does not ask the computers. The two frames last 1.1 seconds in
    // all, too short for a mana point.
    world.scriptedFrame(1.0f, BlueComputerCode);
    world.scriptedFrame(1.1f, RedComputerCode);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(world.redMana, 50);
    EXPECT_EQ(world.units.size(), 2u);
}

// The computer plays a team's cards through that team's card keys, one card in a frame at most, and never in a
// frame in which a person gave a command.
class ComputerFrames : public WorldRules {
protected:
    void SetUp() override
    {
        // Has to come first, because starting the match below needs the kinds and pictures it sets
        // up.
        WorldRules::SetUp();
        camera = new Camera(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 4.0f), glm::vec3(0.0f, 1.0f, 0.0f),
                            45.0f, 4.0f / 3.0f, 0.1f, 100.0f);
        world.camera = camera;
        world.startMatch();
    }
    void TearDown() override
    {
        delete camera;
        WorldRules::TearDown();
    }

    // One frame a quarter second after the last; the command it carried out.
    void frame()
    {
        input.now += 0.25;
        world.update(input);
    }

    // Looks at the events of the last frame alone, since the list starts anew with each frame. To
    // count over several frames, add up the results frame by frame.
    int cardsPlayed(int team) const
    {
        int played = 0;
        for (const MatchEvent& event : world.events)
            played += event.kind == MatchEventKind::CardPlayed && event.team == team;
        return played;
    }

    Camera* camera = nullptr;
    ScriptedInput input;
};

TEST_F(ComputerFrames, WaitsWhileAPersonGivesACommandAndPlaysInTheNextFrame)
{
    // The first frame thus lasts 2.25 seconds, pays out a mana point and sets the timer back to
    // zero. The three frames after it add 0.75 seconds, so the 60 set below is not disturbed by
    // growth.
    input.now = 2.0;
    input.tapped.insert(GLFW_KEY_F7);
    testing::internal::CaptureStdout();
    frame();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "computer plays blue: on\n");
    EXPECT_EQ(cardsPlayed(2), 0) << "the switch's own frame is a person's";

    // Enough for any card on both sides, so when nothing is played the reason is the person's
    // command and not the price.
    world.blueMana = 60;
    world.redMana = 60;
    input.tapped.insert(GLFW_KEY_F1);
    frame();
    EXPECT_FALSE(world.showOverlay);
    EXPECT_EQ(cardsPlayed(2), 0);
    EXPECT_EQ(world.blueMana, 60);

    // A person's card key for blue takes the frame too.
    input.tapped.insert(GLFW_KEY_KP_1);
    frame();
    EXPECT_EQ(cardsPlayed(2), 1);
    // Noted rather than worked out, because the price depends on which card was dealt. The
    // computer's play is then seen as a further drop.
    const int afterPerson = world.blueMana;

    frame();
    EXPECT_EQ(cardsPlayed(2), 1) << "the computer plays its card in the next frame";
    EXPECT_LT(world.blueMana, afterPerson);
    EXPECT_EQ(cardsPlayed(1), 0) << "red is a person's";
    EXPECT_EQ(world.redMana, 60);
}

TEST_F(ComputerFrames, BothComputersTakeTurnsOneCardAFrame)
{
    // Cards cost 4 at most, so four plays take no more than 16 of the 60 and neither side has to
    // wait for mana.
    world.redMana = 60;
    world.blueMana = 60;
    testing::internal::CaptureStdout();
    world.frameCommand(RedComputerCode);
    world.frameCommand(BlueComputerCode);
    // Ends the capture and drops the switch messages, which another test checks.
    testing::internal::GetCapturedStdout();
    int red = 0;
    int blue = 0;
    for (int i = 0; i < 8; ++i) {
        frame();
        EXPECT_LE(cardsPlayed(1) + cardsPlayed(2), 1);
        red += cardsPlayed(1);
        blue += cardsPlayed(2);
    }
    // Eight frames with at most one card in each, shared evenly: neither computer may take a frame
    // that is the other's turn.
    EXPECT_EQ(red, 4);
    EXPECT_EQ(blue, 4);
}

TEST_F(ComputerFrames, WaitsInGodModeWhereCardKeysSpawnForNothing)
{
    // Here a card key would place a unit without using a card or mana, so the computer has to hold
    // back. The two units counted below are the ancients from the match start.
    world.godMode = true;
    world.blueMana = 60;
    testing::internal::CaptureStdout();
    world.frameCommand(BlueComputerCode);
    testing::internal::GetCapturedStdout();
    frame();
    frame();
    EXPECT_EQ(world.units.size(), 2u);
    EXPECT_EQ(world.blueMana, 60);
}
