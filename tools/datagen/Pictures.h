#pragma once

#include <string>

#include "tools/datagen/Image.h"

class Font;

enum class CardKind { swordsman, archer, cleric, brute };

// A card of a hand, 250 by 150. Both teams' columns cut part of the card off (red's left 90 pixels,
// blue's right 95), and the card below covers its bottom 30 rows, so the cost gem, the icon and the name
// stand in the column x 90..155 within the top 120 rows; decoration fills the rest.
Image makeCard(CardKind kind, int cost, const std::string& name, const Font& bold);
// The victory picture, 500 by 300, drawn stretched over 1375 by 825 pixels from the window's lower-left
// corner: the message lies inside the part a 1280 by 720 window shows (x < 465, y > 39 from the top).
Image makeWinPicture(bool redWins, const Font& bold, const Font& regular);
// The title band at the top of the screen, 512 by 80.
Image makeBanner(const Font& bold);
// The thin ornamental bar along the bottom of the screen, 1024 by 24.
Image makeFrame();
