#pragma once
// The loading screens' tip board: the board picture at the bottom centre of
// the screen, 460 units wide, holding a centred label named "tipTxt" (size
// 35, white, outlined). The home and the battle and visit scenes show the
// same board; which tip it shows only decorates, so it is the cosmetic
// source's pick.

namespace eng {
class Sprite;
}

class TipBoard {
public:
    static constexpr const char* kPicture = "icons3/tip.png";
    static constexpr const char* kLabelName = "tipTxt";

    // The board, empty, or none when the picture is missing (then in the
    // missing assets).
    static eng::Sprite* create();
    // One of SceneHelper::msgTips on the board's label; nothing without tips.
    static void showRandomTip(eng::Sprite* board);
};
