#pragma once

#include <vector>

class UnitTemplate;
class unit;
struct Card;

// The computer opponent's choice of card, from what a player of one team sees: its hand and mana, every unit on the
// field and the unit kinds. No clock and no randomness: the same sight in the same state gives the same choice.
class ComputerPlayer {
public:
    // The choice when no card is to be played now.
    static constexpr int noCard = -1;

    // The index of the card to play now, or noCard. team is 1 (red) or 2 (blue); only the top `reach` cards of the
    // hand can be played (the team's card keys reach that far).
    int choose(int team, const std::vector<Card*>& hand, int mana, const std::vector<unit*>& units,
               const std::vector<UnitTemplate*>& kinds, int reach);

    // How it weighs the field; the defaults are what the game plays with.
    struct Tuning {
        // Mana gathered before a wave is sent while nothing threatens the ancient.
        float waveMana = 12.0f;
        // Defenders wanted per enemy worth in the home half.
        float defendRatio = 1.2f;
        // Enemies nearer than this share of the way from the own ancient to theirs threaten it.
        float threatLine = 0.35f;
        // Under threat the whole purse is sent at once.
        bool allInDefence = true;
    };

    ComputerPlayer() = default;
    explicit ComputerPlayer(const Tuning& tuning) : tuning(tuning) {}

private:
    Tuning tuning;
    // A wave is being sent: cards follow each other until the mana runs short.
    bool releasing = false;
};
