#pragma once
// The victory or defeat page over a finished battle: the result picture, up
// to three stars, the destruction percent, the money, oil and respect won
// (counting up), and the soldiers lost, grouped by kind, four to a row. Its
// only button returns home, once. A class of statics: no page object is
// made; the open page is its container and its button, both forgotten when
// the scene changes (BeforeSceneChange) or the next page replaces it.

#include <functional>
#include <string>

#include "engine/Ref.h"

namespace eng {
class Node;
namespace ui {
class Button;
}
}  // namespace eng

class SceneManager;

class WinPage {
public:
    static constexpr const char* kLayout = "VictoryDefeatPage.json";
    static constexpr const char* kUnitTileLayout = "ReportUnitImg.json";
    static constexpr int kTilesPerRow = 4;

    // stars 0 is a defeat.
    static void Show(SceneManager* world, int stars, int money, int oil, float percent, int respect,
                     std::function<void()> onReturn);
    static eng::ui::Button* GetReturnButton();
    static eng::Node* GetContainer();
    static void DestroyPage();

private:
    // Weak: a page freed with its scene reads as gone, so nothing here ever
    // touches a freed button.
    static inline eng::WeakRef<eng::Node> _mainContainer;
    static inline eng::WeakRef<eng::ui::Button> _returnBtn;
    static inline bool _canReturn = false;
    static inline std::function<void()> onReturn_;
};
