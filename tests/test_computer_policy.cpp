// The computer opponent on small scripted battlefields: it plays nothing it cannot pay for, defends its ancient at
// once with fighters that answer the attackers, saves for waves that go out slowest first, sends an early wave only
// while the enemy has little on the field and in its purse, and only reaches the cards its team's keys reach. Also the "only:KIND" policies, and the computer against an idle player in the runner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "base/ScreenSize.h"
#include "app/World.h"
#include "game/ActionCode.h"
#include "game/Card.h"
#include "app/PlayerView.h"
#include "game/PolicyRegistry.h"
#include "game/UnitTemplate.h"
#include "policies/ComputerPolicy.h"
#include "game/unit.h"
#include "render/CelShadedGameObject.h"
#include "render/Texture.h"
#include "tests/support/ShippedRules.h"
#include "tests/support/UnitKinds.h"
#include "ui/BaseInterface.h"
#include "sim/MatchRunner.h"
#include "app/RulesData.h"

namespace {

// Card kinds by index, as the shipped file orders them.
const int kMelee = 0;
const int kRanged = 1;
const int kCleric = 2;
const int kBrute = 3;
const int kAncient = 4;

UnitTemplate* makeKind(const std::string& name, int hitPoints, float acceleration, int power, float range,
                       float cooldown, std::vector<Model*>* parts)
{
    UnitTemplate* kind = new UnitTemplate();
    kind->name = name;
    kind->hitPoints = hitPoints;
    kind->acceleration = acceleration;
    kind->power = power;
    kind->range = range;
    kind->cooldown = cooldown;
    kind->mass = 10;
    kind->radius = 0.8f;
    kind->parts = parts;
    return kind;
}

// Red (team 1) is the computer's side unless a test says otherwise; its ancient stands at (70, 40), blue's at (20, 90).
class ComputerSight : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Per mana the brute fights best, then the swordsman and the archer, close enough for the enemy's mix to
        // decide between the roles; the brute is the slowest, the archer slower than the swordsman.
        kinds = {
            makeKind("melee", 10, 16.0f, 3, 2.0f, 1.0f, &parts), makeKind("ranged", 18, 12.0f, 4, 10.0f, 1.0f, &parts),
            makeKind("cleric", 8, 14.0f, 3, 3.0f, 1.0f, &parts), makeKind("melee", 30, 8.0f, 6, 2.0f, 1.0f, &parts),
            makeKind("ancient", 400, 0.0f, 0, 0.0f, 1000.0f, &parts)};
        world.unitTemplates = &kinds;
        world.cardTextures = {&pictures[0], &pictures[1], &pictures[2], &pictures[3]};
        world.heightGrid = HeightGrid::Table(256, std::vector<float>(256, 0.5f));
        world.announcesWins = false;
        world.startMatch();
    }

    void TearDown() override
    {
        world.releaseAll();
        for (UnitTemplate* kind : kinds)
            delete kind;
    }

    // Gives red's hand these kinds, top first, and that much mana.
    void redHand(const std::vector<int>& cardKinds, int mana)
    {
        while (world.redHand.size() < cardKinds.size())
            world.dealRedCard();
        for (std::size_t i = 0; i < cardKinds.size(); ++i) {
            world.redHand[i]->kind = cardKinds[i];
            world.redHand[i]->cost = world.cardCosts[static_cast<std::size_t>(cardKinds[i])];
        }
        world.redMana = mana;
    }

    unit* place(int kind, int team, float x, float z)
    {
        unit* fighter = placeUnit(world.units, kinds, kind, team, glm::vec3(x, 5.0f, z));
        fighter->kind = kind;
        return fighter;
    }

    // The hand index the computer plays for red now, -1 for none.
    int redChoice(ComputerPolicy& computer)
    {
        const int code = computer.choose(PlayerView(world, 1));
        if (code == NoCode)
            return -1;
        EXPECT_GE(code, FirstRedCardCode);
        EXPECT_LE(code, LastRedCardCode);
        return code - FirstRedCardCode;
    }

    ScreenSize screen{1280, 720};
    World world{&screen, World::NoLoading{}};
    std::vector<Model*> parts{nullptr, nullptr, nullptr, nullptr};
    std::vector<UnitTemplate*> kinds;
    Texture pictures[4];
};

TEST_F(ComputerSight, PlaysNothingItCannotPayForOrWithoutCards)
{
    ComputerPolicy computer;
    redHand({kMelee, kRanged, kCleric, kBrute}, 1);
    EXPECT_EQ(redChoice(computer), -1);
    // Even with enemies at the ancient.
    place(kBrute, 2, 68.0f, 45.0f);
    EXPECT_EQ(redChoice(computer), -1);

    world.redMana = 50;
    // An empty hand, freed as the world frees a card: its picture and itself.
    for (Card* card : world.redHand) {
        delete card->picture;
        delete card;
    }
    world.redHand.clear();
    EXPECT_EQ(redChoice(computer), -1);
}

TEST_F(ComputerSight, SavesWhileNothingThreatens)
{
    ComputerPolicy computer;
    // Enemies on their own side of the field threaten nothing, and outweigh what the purse would buy.
    for (int i = 0; i < 4; ++i)
        place(kBrute, 2, 30.0f + static_cast<float>(i), 85.0f);
    for (int mana : {2, 4, 12, 20}) {
        redHand({kMelee, kRanged, kCleric, kBrute}, mana);
        EXPECT_EQ(redChoice(computer), -1) << "mana " << mana;
    }
}

// The defender chosen against attackers near the own ancient, from a hand of every kind and mana for any card.
struct ThreatCase {
    const char* name;
    std::vector<int> attackers;
    std::vector<int> hand;
    int mana;
    int expected;
};

class Defence : public ComputerSight, public ::testing::WithParamInterface<ThreatCase> {};

TEST_P(Defence, SendsAFighterThatAnswersTheAttackersAtOnce)
{
    const ThreatCase& threat = GetParam();
    float x = 66.0f;
    for (int kind : threat.attackers) {
        place(kind, 2, x, 48.0f);
        x += 2.0f;
    }
    redHand(threat.hand, threat.mana);
    ComputerPolicy computer;
    EXPECT_EQ(redChoice(computer), threat.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Defence,
    ::testing::Values(
        // Many melee coming: ranged units, then brutes, before swordsmen.
        ThreatCase{"MeleeGetRanged", {kMelee, kMelee, kBrute}, {kMelee, kCleric, kRanged, kBrute}, 4, 2},
        ThreatCase{"MeleeGetABruteWithoutRanged", {kMelee, kMelee}, {kMelee, kCleric, kBrute, kMelee}, 4, 2},
        // Archers coming: front-liners, the brute while the mana covers it, else the swordsman.
        ThreatCase{"RangedGetFrontLiners", {kRanged, kRanged}, {kRanged, kCleric, kBrute, kMelee}, 4, 2},
        ThreatCase{"RangedGetASwordsmanForLess", {kRanged, kRanged}, {kRanged, kCleric, kBrute, kMelee}, 2, 3},
        // A healer defends nothing: the cheaper fighter goes rather than the cleric the mana would cover.
        ThreatCase{"NoHealerAsDefender", {kMelee}, {kCleric, kCleric, kMelee, kCleric}, 4, 2},
        // With healers alone in the hand a healer is better than nothing.
        ThreatCase{"OnlyHealersLeft", {kMelee}, {kCleric, kCleric, kCleric, kCleric}, 4, 0}),
    [](const ::testing::TestParamInfo<ThreatCase>& info) { return std::string(info.param.name); });

// An early wave, before the mana for a full one, goes out only while the enemy has little on the field and little
// mana to answer with: a wave sent while the enemy saves meets a stronger defence.
TEST_F(ComputerSight, AnEarlyWaveWeighsTheEnemysArmyAndMana)
{
    const struct {
        const char* name;
        int enemyBrutes;
        int enemyMana;
        bool sends;
    } cases[] = {{"nothing against it", 0, 0, true},
                 {"the enemy saves", 0, 16, false},
                 {"an army on the field", 2, 0, false},
                 {"a little enemy mana", 0, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (unit* fighter : world.units)
            delete fighter;
        world.units.clear();
        for (int i = 0; i < c.enemyBrutes; ++i)
            place(kBrute, 2, 30.0f + static_cast<float>(i), 85.0f);
        while (world.blueHand.size() < 4)
            world.dealBlueCard();
        for (Card* card : world.blueHand) {
            card->kind = kBrute;
            card->cost = world.cardCosts[kBrute];
        }
        world.blueMana = c.enemyMana;
        redHand({kBrute, kBrute, kBrute, kMelee}, 14);
        ComputerPolicy computer;
        EXPECT_EQ(redChoice(computer) >= 0, c.sends);
        EXPECT_EQ(computer.sendingWave(), c.sends);
    }
}

TEST_F(ComputerSight, EnoughDefendersAreLeftToFightWithoutMore)
{
    place(kMelee, 2, 66.0f, 48.0f);
    // A guard of far greater worth already stands at home.
    for (int i = 0; i < 6; ++i)
        place(kBrute, 1, 64.0f + static_cast<float>(i), 52.0f);
    redHand({kMelee, kRanged, kCleric, kBrute}, 6);
    ComputerPolicy computer;
    EXPECT_EQ(redChoice(computer), -1);
}

TEST_F(ComputerSight, AWaveGoesOutSlowestFirstThenFasterKindsThenHealers)
{
    ComputerPolicy computer;
    world.lastFrameTime = 100.0f;
    redHand({kCleric, kRanged, kMelee, kBrute}, 40);
    // The brute is the slowest front-liner: it leads.
    EXPECT_EQ(redChoice(computer), 3);
    EXPECT_TRUE(computer.sendingWave());
    world.carryOut(FirstRedCardCode + 3);
    redHand({kCleric, kRanged, kMelee, kCleric}, world.redMana);

    // Right after, every faster kind is still held back; the mana is kept for them.
    EXPECT_EQ(redChoice(computer), -1);
    EXPECT_TRUE(computer.sendingWave());

    // Seconds later the swordsman may go (the fastest, but a front-liner), and the healer only after the archer.
    std::vector<int> order;
    for (float t = 100.0f; t < 110.0f && order.size() < 3; t += 0.25f) {
        world.lastFrameTime = t;
        const int index = redChoice(computer);
        if (index < 0)
            continue;
        order.push_back(world.redHand[static_cast<std::size_t>(index)]->kind);
        // Played, the card leaves the hand and the others move up; the new card is a healer too.
        world.carryOut(FirstRedCardCode + index);
        world.redHand.back()->kind = kCleric;
        world.redHand.back()->cost = world.cardCosts[kCleric];
    }
    EXPECT_EQ(order, (std::vector<int>{kMelee, kRanged, kCleric}));
}

TEST_F(ComputerSight, AWaveEndsWhenTheManaRunsShort)
{
    ComputerPolicy computer;
    redHand({kMelee, kMelee, kMelee, kMelee}, 30);
    int played = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const int index = redChoice(computer);
        if (index < 0)
            break;
        world.carryOut(FirstRedCardCode + index);
        world.redHand.back()->kind = kMelee;
        world.redHand.back()->cost = world.cardCosts[kMelee];
        ++played;
    }
    EXPECT_EQ(played, 15);
    EXPECT_EQ(world.redMana, 0);
    EXPECT_FALSE(computer.sendingWave());
    // The next wave waits for its mana again.
    world.redMana = 8;
    EXPECT_EQ(redChoice(computer), -1);
}

TEST_F(ComputerSight, ReachesOnlyTheCardsTheTeamsKeysReach)
{
    ComputerPolicy computer;
    place(kMelee, 2, 66.0f, 48.0f);
    // Red's keys reach four cards: the brute in the fifth place is out of reach, healers are all it may play.
    redHand({kCleric, kCleric, kCleric, kCleric, kBrute}, 4);
    EXPECT_EQ(redChoice(computer), 0);

    // Blue's keypad reaches the fifth card.
    world.units.push_back(kinds[kMelee]->spawn(1));
    world.units.back()->kind = kMelee;
    world.units.back()->getDrawable()->setPosition(glm::vec3(24.0f, 5.0f, 88.0f));
    while (world.blueHand.size() < 5)
        world.dealBlueCard();
    for (std::size_t i = 0; i < 5; ++i) {
        world.blueHand[i]->kind = i < 4 ? kCleric : kBrute;
        world.blueHand[i]->cost = world.cardCosts[world.blueHand[i]->kind];
    }
    world.blueMana = 4;
    ComputerPolicy blue;
    EXPECT_EQ(blue.choose(PlayerView(world, 2)), LastBlueCardCode);
}

TEST_F(ComputerSight, OnlyKindPlaysItsKindByIndexOrName)
{
    redHand({kCleric, kRanged, kMelee, kRanged}, 3);
    const struct {
        const char* name;
        int expected;
    } cases[] = {{"only:1", 1},  {"only:ranged", 1}, {"only:0", 2},       {"only:melee", 2},
                 {"only:3", -1}, {"only:2", -1},     {"only:nobody", -1}, {"only:4", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Policy> only = PolicyRegistry::create(c.name, 1);
        ASSERT_NE(only, nullptr);
        const int code = only->choose(PlayerView(world, 1));
        EXPECT_EQ(code, c.expected < 0 ? NoCode : FirstRedCardCode + c.expected);
    }
    // The brute shares the name "melee" with the swordsman: "only:3" names it, and plays it when it can.
    redHand({kCleric, kBrute, kMelee, kRanged}, 4);
    EXPECT_EQ(PolicyRegistry::create("only:3", 1)->choose(PlayerView(world, 1)), FirstRedCardCode + 1);

    for (const char* wrong : {"only:", "only:a b", "only:1.5", "only:12345"})
        EXPECT_EQ(PolicyRegistry::create(wrong, 1), nullptr) << wrong;
}

TEST(ComputerInTheRunner, BeatsAnIdlePlayerOnEitherSide)
{
    for (int side = 1; side <= 2; ++side) {
        MatchRunner::Settings settings;
        settings.red = side == 1 ? "computer" : "idle";
        settings.blue = side == 1 ? "idle" : "computer";
        settings.limit = 300.0;
        for (const MatchRunner::Result& result : MatchRunner(shippedRules(), settings).playMany(2, 7, 1, nullptr)) {
            EXPECT_EQ(result.winner, side) << "seed " << result.seed;
            const auto& cards = result.cardsPlayed[static_cast<std::size_t>(side - 1)];
            EXPECT_GT(cards[0] + cards[1] + cards[2] + cards[3], 3) << "seed " << result.seed;
        }
    }
}

}  // namespace
