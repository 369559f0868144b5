#include "app/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "base/ScreenSize.h"
#include "game/ActionCode.h"
#include "game/Card.h"
#include "game/DesignFacts.h"
#include "game/UnitTemplate.h"
#include "game/projectile.h"
#include "game/unit.h"
#include "render/CelShadedGameObject.h"
#include "render/GameObject.h"
#include "ui/BaseInterface.h"
#include "ui/Text.h"

// The rules of the World: commands, cards, mana, the battle's steps and the win.

namespace {

// The Y and U commands play the second card of a hand.
const int kExtraPlayIndex = 1;

const glm::vec3 kRedAncientPlace(design::redAncientPlace.x, 0.0f, design::redAncientPlace.y);
const glm::vec3 kBlueAncientPlace(design::blueAncientPlace.x, 0.0f, design::blueAncientPlace.y);
const char* const kAncientName = "ancient";

// Half-turns per second; one full turn takes 20 seconds.
const double kSpinRate = 0.1;
const float kSpinWrap = 2.0f;
const double kHalfTurn = 3.141592;

// The longest stretch of time units are stepped over at once, and the most slices a stalled frame is cut into
// (two seconds; a longer frame's excess is not stepped at all).
const float kLongestUnitStep = 1.0f / 30.0f;
const int kMostUnitSlices = 60;

// How many equal slices a frame of dt seconds is stepped in.
int unitSlices(float dt)
{
    if (!(dt > kLongestUnitStep))
        return 1;
    const double slices = std::ceil(static_cast<double>(dt) / static_cast<double>(kLongestUnitStep));
    return slices < kMostUnitSlices ? static_cast<int>(slices) : kMostUnitSlices;
}

// A unit's destructor ends its drawable; the drawable's model list belongs to the unit kind.
void reclaimUnit(unit* fallen)
{
    delete fallen;
}

// A spent projectile frees its drawable and the model list it was launched with.
void reclaimProjectile(projectile* spent)
{
    delete spent;
}

}  // namespace

void World::carryOut(int code)
{
    if (code == ClearCode) {
        clearHand(redHand);
        clearHand(blueHand);
        clearBattlefield();
        matchRunning = false;
    } else if (code == StartCode) {
        startMatch();
    } else if (code == NewMatchCode) {
        newMatch();
    } else if (code == RedExtraCode) {
        playRedCard(kExtraPlayIndex);
        dealRedCard();
    } else if (code == BlueExtraCode) {
        playBlueCard(kExtraPlayIndex);
        dealBlueCard();
    } else if (code >= FirstRedCardCode && code <= LastRedCardCode) {
        const int index = code - FirstRedCardCode;
        if (godMode)
            spawnKind(index, design::redTeam);
        else
            playRedCard(index);
    } else if (code >= FirstBlueCardCode && code <= LastBlueCardCode) {
        const int index = code - FirstBlueCardCode;
        if (godMode)
            spawnKind(index, design::blueTeam);
        else
            playBlueCard(index);
    } else if (code == OverlayCode) {
        showOverlay = !showOverlay;
    } else if (code == WireframeCode) {
        toggleWireframe();
    } else if (code == SamplingCode) {
        switchTextureSampling();
    } else if (code == MipmapCode) {
        stepMipmaps();
    } else if (code == GodModeCode) {
        godMode = !godMode;
        if (overlay != nullptr)
            overlay->godModeText = godMode ? "on" : "off";
    } else if (code == SoundCode) {
        soundOn = !soundOn;
        std::printf("sound: %s\n", soundOn ? "on" : "off");
        std::fflush(stdout);
    } else if (code == CullingCode) {
        if (frustumCulling) {
            frustumCulling = false;
            if (overlay != nullptr)
                overlay->frustumCullingText = "off";
        } else {
            // The counts line takes over from the next frame's measurement on.
            frustumCulling = true;
        }
    }
}

void World::advance(float dt)
{
    // Units fight and move in slices of at most kLongestUnitStep: their drag overshoots on longer steps, which on a
    // slow machine turned fighters away from their targets and flung them off the field. Frames of 30 per second
    // or more are one slice, as before. Time beyond the most slices (a stopped process, a closed lid) is dropped:
    // the battle runs slower than the clock for that one frame. The spinning object and mana keep to whole frames.
    const int slices = unitSlices(dt);
    const float slice = slices > 1 ? std::min(dt / static_cast<float>(slices), kLongestUnitStep) : dt;
    for (int i = 0; i < slices; ++i)
        stepUnits(slice);

    if (spinPhase > kSpinWrap)
        spinPhase -= kSpinWrap;
    spinPhase = static_cast<float>(spinPhase + dt * kSpinRate);
    if (spinningObject != nullptr)
        spinningObject->setRotation(static_cast<float>(spinPhase * kHalfTurn));

    // Time keeps adding up between matches, so a new match grants its first point at once.
    manaTimer += dt;
    if (matchRunning && manaTimer > manaInterval) {
        if (redMana < maxMana)
            redMana += 1;
        if (blueMana < maxMana)
            blueMana += 1;
        manaTimer = 0.0f;
    }
}

void World::stepUnits(float step)
{
    // Whole-list scans and the indexes give the same choices and sums, so the step asks one or the other throughout.
    const bool indexed = usesIndexes();

    // Attacks change velocities and hit points but no position, so one index serves the whole loop.
    if (indexed)
        targetIndex.build(units);
    for (unit* fighter : units) {
        if (indexed && targetIndex.shortlist(*fighter, shortlist))
            fighter->selectTarget(shortlist);
        else
            fighter->selectTarget(units);
        projectile* shot = fighter->attack(step, &events);
        if (shot != nullptr)
            projectiles.push_back(shot);
    }

    // Shots fired this frame are in the list and fly at once.
    if (indexed)
        neighbourGrid.build(units);
    for (projectile* shot : projectiles) {
        shot->fly(step, &events);
        if (indexed && neighbourGrid.usable()) {
            // A shot's point has no body of its own: only the unit's radius reaches it.
            neighbourGrid.around(shot->position(), 0.0f, nearIndices);
            shot->hitTest(unitsAt(nearIndices), &events);
        } else {
            shot->hitTest(units, &events);
        }
    }

    for (unit* fighter : units) {
        if (fighter->dead && fighter->name == kAncientName)
            declareWinner(fighter->team);
    }

    removeFallen();

    // Each unit is pushed by its neighbours where they stand at that moment: those before it in the list have moved.
    if (indexed)
        neighbourGrid.build(units);
    for (size_t i = 0; i < units.size(); ++i) {
        unit* fighter = units[i];
        if (indexed && neighbourGrid.usable()) {
            neighbourGrid.around(fighter->position(), fighter->radius, nearIndices);
            fighter->move(step, unitsAt(nearIndices), heightGrid, gridScale);
            neighbourGrid.moved(static_cast<int>(i), fighter->position());
        } else {
            fighter->move(step, units, heightGrid, gridScale);
        }
        if (posesUnits)
            fighter->updatePose();
    }

    reclaimGraveyard();
}

bool World::usesIndexes() const
{
    return !plainScan && static_cast<int>(units.size()) >= indexedFrom;
}

const std::vector<unit*>& World::unitsAt(const std::vector<int>& indices)
{
    shortlist.clear();
    for (int index : indices)
        shortlist.push_back(units[static_cast<size_t>(index)]);
    return shortlist;
}

void World::declareWinner(int fallenTeam)
{
    Texture* picture = nullptr;
    int victor = 0;
    if (fallenTeam == design::redTeam) {
        picture = blueWinsTexture;
        victor = design::blueTeam;
    } else if (fallenTeam == design::blueTeam) {
        picture = redWinsTexture;
        victor = design::redTeam;
    } else {
        return;
    }
    if (announcesWins) {
        std::fputs(victor == design::blueTeam ? "blue won" : "red won", stdout);
        std::fflush(stdout);
    }
    events.push_back(MatchEvent{MatchEventKind::Victory, victor, -1, glm::vec3(0.0f)});

    clearHand(blueHand);
    clearHand(redHand);
    const glm::mat4 fullScreen = glm::scale(glm::mat4(1.0f), glm::vec3(winScreenScale));
    // Only the latest win is shown; nothing else holds the earlier picture.
    delete winScreen;
    winScreen = nullptr;
    winner = victor;
    // A world without a screen keeps the winner alone.
    if (screen != nullptr)
        winScreen = new BaseInterface(cardQuad, 0.0f, 0.0f, interfaceShader, picture, fullScreen, screen);
}

void World::removeFallen()
{
    // Compacted in place, keeping the order of those that stay.
    size_t standing = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        unit* fighter = units[i];
        // A fallen unit may still be another's target, which must go on seeing its dead flag.
        if (fighter->dead)
            graveyard.push_back(fighter);
        else
            units[standing++] = fighter;
    }
    units.resize(standing);

    size_t flying = 0;
    for (size_t i = 0; i < projectiles.size(); ++i) {
        projectile* shot = projectiles[i];
        // Nothing but this list refers to a projectile.
        if (shot->finished)
            reclaimProjectile(shot);
        else
            projectiles[flying++] = shot;
    }
    projectiles.resize(flying);
}

void World::reclaimGraveyard()
{
    // Only live units are ever stepped, so only their targets are read again; a buried unit's own target never is.
    // Compacted in place, keeping the order of those still targeted.
    size_t stillTargeted = 0;
    for (size_t i = 0; i < graveyard.size(); ++i) {
        unit* fallen = graveyard[i];
        bool targeted = false;
        for (unit* fighter : units) {
            if (fighter->target == fallen) {
                targeted = true;
                break;
            }
        }
        if (targeted)
            graveyard[stillTargeted++] = fallen;
        else
            reclaimUnit(fallen);
    }
    graveyard.resize(stillTargeted);
}

void World::clearBattlefield()
{
    for (unit* fighter : units)
        graveyard.push_back(fighter);
    units.clear();
}

void World::clearHand(std::vector<Card*>& hand)
{
    // A card belongs to one hand only, so leaving it ends the card and its picture.
    for (Card* card : hand) {
        delete card->picture;
        delete card;
    }
    hand.clear();
}

void World::clearMatchPieces()
{
    clearHand(redHand);
    clearHand(blueHand);
    for (unit* fighter : units)
        reclaimUnit(fighter);
    units.clear();
    for (unit* fallen : graveyard)
        reclaimUnit(fallen);
    graveyard.clear();
    for (projectile* shot : projectiles)
        reclaimProjectile(shot);
    projectiles.clear();
    delete winScreen;
    winScreen = nullptr;
    winner = 0;
}

int World::templateCount() const
{
    return unitTemplates != nullptr ? static_cast<int>(unitTemplates->size()) : 0;
}

std::string World::matchRefusal() const
{
    if (templateCount() <= ancientKind)
        return "unitconfig.txt gave " + std::to_string(templateCount()) + " unit kinds, " +
            std::to_string(ancientKind + 1) + " are needed";
    if (static_cast<int>(cardTextures.size()) < cardKinds)
        return "assetconfig.txt gave " + std::to_string(static_cast<int>(cardTextures.size())) + " card pictures, " +
            std::to_string(cardKinds) + " are needed";
    return std::string();
}

bool World::matchCanStart()
{
    const std::string reason = matchRefusal();
    if (reason.empty())
        return true;
    if (!matchRefusalReported) {
        std::printf("Cannot start a match: %s\n", reason.c_str());
        std::fflush(stdout);
        matchRefusalReported = true;
    }
    return false;
}

void World::startMatch()
{
    if (!matchCanStart())
        return;

    // The slots' distance on the screen; a world without one draws no cards.
    if (screen != nullptr)
        cardSpacing = screen->height() / cardRowsPerScreen;
    // Top card first: slots handSize down to 1.
    for (int slot = handSize; slot >= 1; --slot) {
        const int kind = random->next() % cardKinds;
        redHand.push_back(makeCard(kind, slot, design::redTeam));
    }
    for (int slot = handSize; slot >= 1; --slot) {
        const int kind = random->next() % cardKinds;
        blueHand.push_back(makeCard(kind, slot, design::blueTeam));
    }

    // The ancients' random spawn places are drawn and then overwritten by their fixed places.
    unit* redAncient = deploy(ancientKind, design::redTeam);
    redAncient->getDrawable()->setPosition(kRedAncientPlace);
    units.push_back(redAncient);
    unit* blueAncient = deploy(ancientKind, design::blueTeam);
    blueAncient->getDrawable()->setPosition(kBlueAncientPlace);
    units.push_back(blueAncient);

    matchRunning = true;
}

void World::restart()
{
    clearMatchPieces();
    events.clear();
    redMana = 0;
    blueMana = 0;
    manaTimer = 0.0f;
    lastFrameTime = 0.0f;
    spinPhase = 0.0f;
    matchRunning = false;
    godMode = false;
    if (overlay != nullptr)
        overlay->godModeText = "off";
    computerFirst = 0;
}

void World::newMatch()
{
    // Nothing outlives the match: no live unit is left to target the fallen, and no shot is left to fly.
    clearMatchPieces();
    redMana = 0;
    blueMana = 0;
    manaTimer = 0.0f;
    matchRunning = false;
    if (announcesWins) {
        std::puts("new match");
        std::fflush(stdout);
    }
    startMatch();
}

Card* World::makeCard(int kind, int slot, int team)
{
    Card* card = new Card();
    card->kind = kind;
    card->cost = cardCosts[kind];
    card->slot = slot;
    placeCard(*card, team);
    return card;
}

void World::dealCard(std::vector<Card*>& hand, int team)
{
    // Without a picture for every kind no card can be shown.
    if (static_cast<int>(cardTextures.size()) < cardKinds || static_cast<int>(cardCosts.size()) < cardKinds)
        return;
    const int kind = random->next() % cardKinds;
    hand.push_back(makeCard(kind, 1, team));
}

void World::dealRedCard()
{
    dealCard(redHand, design::redTeam);
}

void World::dealBlueCard()
{
    dealCard(blueHand, design::blueTeam);
}

void World::playCard(std::vector<Card*>& hand, int& mana, int team, int index)
{
    if (index < 0 || index >= static_cast<int>(hand.size()))
        return;
    Card* card = hand[index];
    if (card->kind < 0 || card->kind >= templateCount() || (*unitTemplates)[card->kind] == nullptr)
        return;
    if (mana < card->cost) {
        events.push_back(MatchEvent{MatchEventKind::CardDenied, team, card->kind, glm::vec3(0.0f)});
        return;
    }

    mana -= card->cost;
    unit* fighter = deploy(card->kind, team);
    units.push_back(fighter);
    events.push_back(MatchEvent{MatchEventKind::CardPlayed, team, card->kind, fighter->position()});
    hand.erase(hand.begin() + index);
    // The cards below move up into the freed slot.
    for (size_t below = static_cast<size_t>(index); below < hand.size(); ++below) {
        Card* moved = hand[below];
        ++moved->slot;
        placeCard(*moved, team);
    }
    delete card->picture;
    delete card;
}

void World::playRedCard(int index)
{
    const size_t before = redHand.size();
    playCard(redHand, redMana, design::redTeam, index);
    if (redHand.size() < before)
        dealRedCard();
}

void World::playBlueCard(int index)
{
    const size_t before = blueHand.size();
    playCard(blueHand, blueMana, design::blueTeam, index);
    if (blueHand.size() < before)
        dealBlueCard();
}

void World::spawnKind(int kind, int team)
{
    if (kind < 0 || kind >= templateCount() || (*unitTemplates)[kind] == nullptr)
        return;
    unit* fighter = deploy(kind, team);
    units.push_back(fighter);
    events.push_back(MatchEvent{MatchEventKind::Spawned, team, kind, fighter->position()});
}

unit* World::deploy(int kind, int team)
{
    unit* fighter = (*unitTemplates)[kind]->spawn(team, *random);
    fighter->kind = kind;
    return fighter;
}
