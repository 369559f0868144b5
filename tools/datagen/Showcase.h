#pragma once

#include <string>

class Terrain;

// Preview renders of the battlefield from the game's cameras, written as PNG files for looking at.
void renderOverview(const Terrain& terrain, const std::string& path);
