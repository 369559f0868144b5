#pragma once

#include <string>
#include <vector>

#include "game/Policy.h"

class UnitTemplate;

// "only:KIND": plays only cards of one unit kind, the topmost affordable one, whenever there is one; every other card
// stays in the hand. KIND is a kind's index in the unit configuration (0 to 3 for the cards) or its name, which
// stands for the first kind of that name ("only:melee" is kind 0; the brute, also a "melee", is "only:3").
class OnlyKindPolicy : public Policy {
public:
    // The kind by index.
    explicit OnlyKindPolicy(int kind) : kind(kind) {}
    // The kind by name, looked up in the first view.
    explicit OnlyKindPolicy(const std::string& name) : name(name) {}

    int choose(const PlayerView& view) override;

    // The kind that the argument of "only:" (an index or a name) stands for among kinds; -1 when it names none.
    static int kindFor(const std::string& argument, const std::vector<UnitTemplate*>& kinds);

private:
    // -1 until a name has been found among the view's kinds.
    int kind = -1;
    std::string name;
};
