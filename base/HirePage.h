#pragma once
// The office's hire page: one box per unit type the office's level allows,
// with its price, time and how many the player has against how many are
// allowed. A tap hires one through UnitManager::buildUnit.

#include <string>

class Office;
class ModalLayer;

class HirePage {
public:
    // Rows stand this far apart in the scroll view.
    static constexpr float kRowHeight = 190;

    static ModalLayer* show(Office* office);
    // The tap of a type's box with what the page counted when it was built.
    static void hire(Office* office, ModalLayer* window, const std::string& type, int count, int allowed);
};
