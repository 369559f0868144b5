/*
 * Turns the argument of "only:" into a policy that holds a kind index or a name, and plays the
 * first payable hand card of that kind. The registry and kindFor both parse through make, so they
 * accept the same arguments. A name becomes an index in the first view that knows it, and the
 * policy keeps that index for later calls.
 */
#include "policies/OnlyKindPolicy.h"

#include <cctype>
#include <cstddef>
#include <vector>

#include "game/ActionCode.h"
#include "game/Card.h"
#include "app/PlayerView.h"
#include "game/PolicyRegistry.h"
#include "game/UnitTemplate.h"

namespace {

// Indices this long are more than any unit configuration holds.
const std::size_t kLongestIndex = 4;

std::unique_ptr<Policy> make(const std::string& argument, std::uint32_t)
{
    bool digits = true;
    bool word = true;
    for (char c : argument) {
        const unsigned char code = static_cast<unsigned char>(c);
        digits = digits && std::isdigit(code) != 0;
        word = word && (std::isalpha(code) != 0 || c == '_' || c == '-');
    }
    // The length limit also keeps std::stoi within int: "9999" passes, "10000" gives no policy.
    if (digits)
        return argument.size() <= kLongestIndex ? std::make_unique<OnlyKindPolicy>(std::stoi(argument)) : nullptr;
    // A mix such as "melee2" is neither all digits nor all word characters and gives no policy.
    if (word)
        return std::make_unique<OnlyKindPolicy>(argument);
    return nullptr;
}

// The index of the first kind of that name; -1 for none.
int firstKindNamed(const std::string& name, const std::vector<UnitTemplate*>& kinds)
{
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != nullptr && kinds[i]->name == name)
            return static_cast<int>(i);
    }
    return -1;
}

const PolicyRegistry::FamilyEntry
    registration("only:", "only:KIND", "plays only cards of one unit kind (its index, or the first kind of that name)",
                 make);

}  // namespace

int OnlyKindPolicy::kindFor(const std::string& argument, const std::vector<UnitTemplate*>& kinds)
{
    const std::unique_ptr<Policy> policy = make(argument, 0);
    const OnlyKindPolicy* only = dynamic_cast<const OnlyKindPolicy*>(policy.get());
    if (only == nullptr)
        return -1;
    // A policy made from a name still has kind -1 here and goes on to the lookup.
    if (only->kind >= 0)
        return only->kind < static_cast<int>(kinds.size()) ? only->kind : -1;
    return firstKindNamed(only->name, kinds);
}

int OnlyKindPolicy::choose(const PlayerView& view)
{
    // The lookup is repeated on each call until the name is found.
    if (kind < 0)
        kind = firstKindNamed(name, view.kinds());
    const std::vector<Card*>& hand = view.hand();
    for (int i = 0; i < static_cast<int>(hand.size()); ++i) {
        const Card* card = hand[static_cast<std::size_t>(i)];
        if (card->kind == kind && card->cost <= view.mana() && view.playCode(i) != NoCode)
            return view.playCode(i);
    }
    return NoCode;
}
