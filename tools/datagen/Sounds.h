#pragma once

#include <string>

#include "audio/SoundTable.h"
#include "tools/datagen/Synth.h"

// What each of the game's sounds is made of (the table in tools/README.md describes the same recipes).
SoundRecipe soundRecipe(SoundId id);

// Renders every sound of the game's table into `folder` as 16-bit mono WAV; false when a file could not be written.
bool writeSounds(const std::string& folder);
