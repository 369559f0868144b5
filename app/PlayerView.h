#pragma once

#include <vector>

class World;
class UnitTemplate;
class unit;
struct Card;

// What one team's player sees of a match in a frame, for policies: its own hand and mana, the other hand and mana
// (the overlay shows both), the unit kinds and the units on the field. Read it, never change it.
class PlayerView {
public:
    // team 1 is red, 2 blue.
    PlayerView(const World& world, int team);

    int team() const { return side; }
    const std::vector<Card*>& hand() const;
    int mana() const;
    const std::vector<Card*>& otherHand() const;
    int otherMana() const;
    // Live units in the world's order; a unit's team, kind, position and hit points are all a player sees.
    const std::vector<unit*>& units() const;
    // The unit kinds by index (a card's kind, a unit's kind); empty before the unit configuration is read.
    const std::vector<UnitTemplate*>& kinds() const;
    bool matchRunning() const;
    // Whether a team has won (the win picture shows).
    bool matchWon() const;
    // Seconds the world has run, by its clock.
    float time() const;

    // The action code that plays the card at index of this team's hand as the team's key would, or NoCode when no
    // key reaches that index (red's keys reach 0 to 3, blue's 0 to 4).
    int playCode(int index) const;
    // Indices of the cards in hand that the team's mana covers and a key reaches, in hand order.
    std::vector<int> affordable() const;

private:
    const World* world = nullptr;
    int side = 1;
};
