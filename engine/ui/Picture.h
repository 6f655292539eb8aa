#pragma once
// How a widget puts a named picture on one of its sprites. Shared by every
// widget that shows pictures, so a missing one is handled the same way
// everywhere: the sprite is left empty (0 x 0) and the name is in the missing
// assets, never a crash.

#include <string>

#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace eng {

class Sprite;

namespace ui {

// An empty name empties the sprite without recording anything (the widget
// simply has no such picture). Answers whether a picture is shown.
bool showPicture(Sprite* sprite, const std::string& name, PictureSource source);

// Centres a picture node in a box of `size` (in its parent's space, origin at
// the box's bottom-left) and makes it fill the box: a nine-slice takes the
// size as its own content size at scale 1, a plain picture keeps its natural
// size and is scaled. An empty picture is left at scale 1.
void fitPicture(Sprite* sprite, Size size, bool nineSlice);

}  // namespace ui
}  // namespace eng
