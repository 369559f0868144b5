#pragma once

#include <string>

// The user's state folder of the game: $XDG_STATE_HOME/kelvoshard, or ~/.local/state/kelvoshard when that is unset
// or not an absolute path. Made (with its parents) on first use; "" with why set when it cannot be.
std::string stateFolder(std::string& why);

// The user's data folder of the game, for what must outlive a cleared state (the player's identity):
// $XDG_DATA_HOME/kelvoshard, or ~/.local/share/kelvoshard when that is unset or not an absolute path. Made (with its
// parents, mode 0700) on first use; "" with why set when it cannot be.
std::string dataFolder(std::string& why);
