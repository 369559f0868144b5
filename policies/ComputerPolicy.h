#pragma once

#include <functional>

#include "game/Policy.h"

class UnitTemplate;

// "computer": the game's computer opponent (F7, F10). It sees what a player sees and plays through the team's card
// keys. While nothing threatens its ancient it gathers mana and then sends a wave: front-liners first, the slowest
// soonest, ranged units and healers behind them, each faster kind held back until the slower ones have the lead it
// would make up on the way, so that the wave arrives together. When enemies come near its ancient it sends
// defenders until they outweigh them ten to one, which is as a rule all it can pay for. It also attacks early when
// its army and purse outweigh by far the enemy's army and what the enemy's mana buys. Between kinds it prefers the most fight per mana, more so against the enemy's mix: front-
// liners against ranged units, ranged units against front-liners. It uses no clock but the world's and no
// randomness: the same match gives the same choices.
class ComputerPolicy : public Policy {
public:
    // How it weighs the field; the defaults are what the game plays with.
    struct Tuning {
        // Mana gathered before a wave goes out while nothing threatens the ancient.
        float waveMana = 30.0f;
        // A wave goes out early, from this much mana on, when the army on the field and what the purse buys
        // outweigh this many times the enemy's army and what the enemy's mana buys from its hand (a wave sent while
        // the enemy saves meets a stronger defence).
        float earlyWaveMana = 10.0f;
        float earlyWaveRatio = 4.0f;
        // Enemies this near the own ancient threaten it; own units this near guard it.
        float threatRadius = 18.0f;
        float guardRadius = 32.0f;
        // Defenders are sent until the guard outweighs the threat this many times: as a rule the whole purse, since
        // defenders sent one by one are beaten one by one.
        float guardRatio = 10.0f;
        // How far a wave's units walk before they meet the enemy: faster kinds wait as long as the slowest needs
        // longer for it.
        float approach = 40.0f;
        // Weights of the roles: a healer's worth as a share of a fighter's, and the factors of each role's score.
        float healerShare = 0.5f;
        float frontBias = 1.3f;
        float rangedBias = 0.8f;
        float healerBias = 0.3f;
        // A healer is worth more when it has this many fighters on the field to follow.
        float fightersPerHealer = 3.0f;
    };

    ComputerPolicy() = default;
    explicit ComputerPolicy(const Tuning& tuning) : tuning(tuning) {}

    int choose(const PlayerView& view) override;

    // Whether a wave is going out now (for tests).
    bool sendingWave() const { return releasing; }

private:
    // What one look at the field tells: worth near the own ancient, on the field, and the enemy's mix.
    struct Sight {
        float threat = 0.0f;
        float guard = 0.0f;
        float ownArmy = 0.0f;
        float enemyArmy = 0.0f;
        float enemyFront = 0.0f;
        float enemyRanged = 0.0f;
        int ownFighters = 0;
        int ownHealers = 0;
    };

    Sight look(const PlayerView& view) const;
    // The score of playing a card of this kind for this cost now.
    float score(const UnitTemplate& kind, int cost, const Sight& sight) const;
    // The playable card that scores best among those whose kind `eligible` accepts, or -1; a tie keeps the earlier.
    int bestPlayable(const PlayerView& view, const Sight& sight,
                     const std::function<bool(const UnitTemplate&)>& eligible) const;
    // The card to play as a defender, or -1.
    int defender(const PlayerView& view, const Sight& sight) const;
    // The next card of the wave, or -1 when none is due yet.
    int waveCard(const PlayerView& view, const Sight& sight) const;
    // What the cards the mana covers now would add to the army, taken from the top of the hand: its own (own), or
    // the other team's.
    float purse(const PlayerView& view, bool own) const;
    void startWave(const PlayerView& view);

    Tuning tuning;
    // A wave is going out: its cards follow each other until the mana runs short.
    bool releasing = false;
    // When the wave began, and the speed of its slowest unit.
    float waveStart = 0.0f;
    float waveSlowest = 0.0f;
};
