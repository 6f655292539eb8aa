// Menus and their items: which presses a menu claims, activation on release
// over the same item, the selected look while pressed, and the item kinds.

#include "engine/Menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WidgetTestScene.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemSprite.h"
#include "engine/MenuItemToggle.h"
#include "engine/MissingAssets.h"
#include "engine/Touch.h"
#include "engine/ui/UiInjection.h"

namespace eng {
namespace {

using testing::Journal;

// Lies under the menu in the scene. An entry from it in the journal proves that a press was not
// swallowed on its way down.
class WorldLayer : public Layer {
public:
    Journal* journal = nullptr;
    void onTouchesBegan(const std::vector<Touch*>&) override { journal->push_back("world began"); }
};

// A menu over the world with two image items: "attack" (box 450..550 x
// 280..320) and "shop" (box 650..750 x 280..320).
class MenuTest : public testing::WidgetTestScene {
public:
    void SetUp() override {
        WidgetTestScene::SetUp();
        journal.clear();
        world = makeObject<WorldLayer>();
        world->journal = &journal;
        // A layer starts with touches off. Without this call the rows that expect "world began"
        // would find an empty journal.
        world->setTouchEnabled(true);
        scene->addChild(world);
        attack = item("attack", Vec2(500, 300));
        shop = item("shop", Vec2(700, 300));
        menu = Menu::create({attack, shop});
        scene->addChild(menu);
    }

    // Builds a 100 x 40 item centred on the position, so (500, 300) gives x 450..550 and y
    // 280..320. The callback holds its own copy of the name, since it runs long after the argument
    // is gone.
    MenuItemImage* item(const std::string& name, Vec2 position) {
        auto* i = MenuItemImage::create("ui/btn_normal.png", "ui/btn_pressed.png", "ui/btn_disabled.png",
                                        [this, name](MenuItem*) { journal.push_back(name); });
        i->setPosition(position);
        return i;
    }

    // Press points in design units. The first two are the centres of their items; kBetween, at x
    // 600, is 50 clear of both boxes, which end at 550 and start at 650.
    static constexpr Vec2 kOnAttack{500, 300};
    static constexpr Vec2 kOnShop{700, 300};
    static constexpr Vec2 kBetween{600, 300};

    Journal journal;
    WorldLayer* world = nullptr;
    Menu* menu = nullptr;
    MenuItemImage* attack = nullptr;
    MenuItemImage* shop = nullptr;
};

// Each row gives a name, an optional change to the fixture, the points of one gesture and the
// journal it must leave. The rows count on a fresh fixture each time: an attack item left disabled
// by one row would let the press of the later row without a callback fall through to the world.
TEST_F(MenuTest, MenuTouchTable) {
    const testing::TouchRow<MenuTest> rows[] = {
        {"a tap activates the item and the world hears nothing", {}, {kOnAttack}, {"attack"}},
        {"a release over the same item after sliding off and back",
         {},
         {kOnAttack, kBetween, kOnAttack},
         {"attack"}},
        {"a release over another item activates neither", {}, {kOnAttack, kOnShop}, {}},
        {"a release between the items activates nothing", {}, {kOnAttack, kBetween}, {}},
        {"a press between the items is not claimed", {}, {kBetween}, {"world began"}},
        {"a disabled item is not claimed",
         [](MenuTest& t) { t.attack->setEnabled(false); },
         {kOnAttack},
         {"world began"}},
        {"a hidden item is not claimed",
         [](MenuTest& t) { t.attack->setVisible(false); },
         {kOnAttack},
         {"world began"}},
        {"a disabled menu claims nothing",
         [](MenuTest& t) { t.menu->setEnabled(false); },
         {kOnAttack},
         {"world began"}},
        {"a hidden menu claims nothing",
         [](MenuTest& t) { t.menu->setVisible(false); },
         {kOnAttack},
         {"world began"}},
        {"a paused menu claims nothing", [](MenuTest& t) { t.menu->pause(); }, {kOnAttack}, {"world began"}},
        {"an item without a callback still swallows the press",
         [](MenuTest& t) { t.attack->setCallback({}); },
         {kOnAttack},
         {}},
        {"a moved menu moves its items",
         [](MenuTest& t) { t.menu->setPosition(200, 0); },
         {kOnAttack},
         {"world began"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing::playTouchRow<MenuTest>(*this, row);
        EXPECT_EQ(journal, row.expected);
        // However the gesture ended, the menu must hold no press afterwards and the item must have
        // dropped its selected look.
        EXPECT_FALSE(attack->isSelected());
        EXPECT_EQ(menu->pressedItem(), nullptr);
    }
}

// With the anchor ignored, position (0, 0) is the menu's lower-left corner, so item positions
// inside the menu are also screen positions. The touch points of the other tests rely on this.
TEST_F(MenuTest, CoversTheScreenFromTheOrigin) {
    EXPECT_EQ(menu->contentSize(), Director::instance().visibleSize());
    EXPECT_TRUE(menu->isAnchorIgnored());
    EXPECT_EQ(menu->position(), Vec2(0, 0));
    EXPECT_EQ(menu->itemAt(kOnShop), shop);
    EXPECT_EQ(menu->itemAt(kBetween), nullptr);
}

TEST_F(MenuTest, TheSelectedLookShowsWhilePressed) {
    input().touchDown(1, kOnAttack);
    EXPECT_TRUE(attack->isSelected());
    EXPECT_EQ(attack->shownImage(), attack->selectedImage());
    EXPECT_FALSE(attack->normalImage()->isVisible());
    // Sliding off gives back the normal picture but does not end the press. It still belongs to
    // attack, which is why returning to attack below selects it again.
    input().touchMove(1, kBetween);
    EXPECT_EQ(attack->shownImage(), attack->normalImage());
    input().touchMove(1, kOnShop);
    EXPECT_FALSE(shop->isSelected()) << "the press does not move to another item";
    input().touchMove(1, kOnAttack);
    EXPECT_TRUE(attack->isSelected());
    input().touchUp(1, kOnAttack);
    EXPECT_EQ(attack->shownImage(), attack->normalImage());

    // Being disabled changes the picture at once, with no touch involved, and adds nothing to the
    // journal.
    attack->setEnabled(false);
    EXPECT_EQ(attack->shownImage(), attack->disabledImage());
    EXPECT_EQ(journal, (Journal{"attack"}));
}

TEST_F(MenuTest, ImageItemPicturesAndMissingOnes) {
    EXPECT_EQ(attack->contentSize(), Size(100, 40));
    EXPECT_EQ(attack->normalPictureName(), "ui/btn_normal.png");
    // With one picture name there is no selected image at all, so selecting the item has to fall
    // back on the normal one.
    auto* onlyNormal = MenuItemImage::create("ui/icon.png");
    EXPECT_EQ(onlyNormal->selectedImage(), nullptr);
    onlyNormal->select();
    EXPECT_EQ(onlyNormal->shownImage(), onlyNormal->normalImage()) << "no selected picture: normal shows";

    // A picture that cannot be found still yields an item. Its size is zero, as the size comes
    // from the normal picture, and the name is recorded in MissingAssets.
    auto* missing = MenuItemImage::create("ui/none.png", "ui/btn_pressed.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->contentSize(), Size(0, 0));
    EXPECT_TRUE(MissingAssets::contains("ui/none.png"));
}

TEST_F(MenuTest, SpriteItemTakesAnyNodesAndItsChildrenRideAlong) {
    auto* normal = Sprite::create("ui/icon.png");
    auto* selected = Sprite::create("ui/big_icon.png");
    auto* sprite =
        MenuItemSprite::create(normal, selected, nullptr, [this](MenuItem*) { journal.push_back("sprite"); });
    sprite->setPosition(300, 100);  // box 268..332 x 76..124
    auto* badge = Label::createWithSystemFont("3", "", 10);
    sprite->addChild(badge);
    menu->addChild(sprite);
    // The item adopts the nodes it is given as children, which is how they move with it. Its size
    // is that of the normal node; the badge does not change it.
    EXPECT_EQ(normal->parent(), sprite);
    EXPECT_EQ(sprite->contentSize(), Size(64, 48));
    EXPECT_TRUE(ui::tapMenuItem(sprite));
    EXPECT_EQ(journal, (Journal{"sprite"}));

    // The normal node is required: without one there is no item.
    EXPECT_EQ(MenuItemSprite::create(nullptr), nullptr);
}

TEST_F(MenuTest, LabelItemGrowsWhilePressedAndGreysWhenDisabled) {
    auto* label = Label::createWithSystemFont("Play", "", 20);  // 40 x 24
    label->setColor(Color3B(255, 255, 0));
    auto* play = MenuItemLabel::create(label, [this](MenuItem*) { journal.push_back("play"); });
    play->setPosition(200, 200);
    play->setScale(0.5f);
    menu->addChild(play);
    EXPECT_EQ(play->contentSize(), Size(40, 24));

    input().touchDown(1, Vec2(200, 200));
    // The pressed scale multiplies the item's own scale instead of replacing it, so an item at 0.5
    // must return to exactly 0.5 on release.
    EXPECT_FLOAT_EQ(play->scale(), 0.5f * MenuItemLabel::kPressedScale);
    input().touchUp(1, Vec2(200, 200));
    EXPECT_FLOAT_EQ(play->scale(), 0.5f);
    EXPECT_EQ(journal, (Journal{"play"}));

    // The item's size follows its text. At font size 20 a character is 10 wide here, so 4
    // characters give 40 and these 10 give 100.
    play->setString("Play again");
    EXPECT_EQ(play->contentSize(), Size(100, 24));
    play->setEnabled(false);
    // Disabling replaces the label's colour. The yellow set before the item was made must be
    // remembered, as enabling brings it back.
    EXPECT_EQ(label->color(), play->disabledColor());
    play->setEnabled(true);
    EXPECT_EQ(label->color(), Color3B(255, 255, 0));
}

TEST_F(MenuTest, ToggleAdvancesThenCallsBack) {
    auto* on = MenuItemLabel::create(Label::createWithSystemFont("On", "", 20));
    auto* off = MenuItemLabel::create(Label::createWithSystemFont("Off!", "", 20));
    std::vector<std::size_t> seen;
    auto* sound = MenuItemToggle::create(
        [&seen](MenuItem* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->selectedIndex()); },
        {on, off});
    ASSERT_NE(sound, nullptr);
    sound->setPosition(800, 100);
    menu->addChild(sound);
    EXPECT_EQ(sound->selectedIndex(), 0u);
    EXPECT_EQ(sound->contentSize(), Size(20, 24));
    EXPECT_TRUE(on->isVisible());
    EXPECT_FALSE(off->isVisible());

    // The index advances before the callback runs, so the first tap reports 1. The second goes
    // past the last of two sub-items, wraps and reports 0. The toggle takes the size of the
    // sub-item shown: 20 wide for "On", 40 for "Off!".
    EXPECT_TRUE(ui::tapMenuItem(sound));
    EXPECT_EQ(sound->selectedItem(), off);
    EXPECT_EQ(sound->contentSize(), Size(40, 24));
    EXPECT_TRUE(ui::tapMenuItem(sound));
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 0})) << "the callback reads the advanced index, wrapping";

    sound->setSelectedIndex(1);
    EXPECT_EQ(sound->selectedIndex(), 1u);
    sound->setSelectedIndex(2);
    EXPECT_EQ(sound->selectedIndex(), 1u) << "out of range is refused";
    EXPECT_EQ(seen.size(), 2u) << "setting the index calls nothing";

    // While pressed, the shown sub-item wears the selected look.
    input().touchDown(1, Vec2(800, 100));
    // The index is 1 by now, so "Off!" is the sub-item shown and the one to change its look.
    EXPECT_TRUE(off->isSelected());
    input().touchCancel(1);
    EXPECT_FALSE(off->isSelected());

    EXPECT_EQ(MenuItemToggle::create({}, {}), nullptr);
}

TEST_F(MenuTest, FrontMostItemWinsWhereItemsOverlap) {
    // This box spans x 470..570 and attack's 450..550, so the tap at x 500 is inside both and only
    // the z order decides which item gets it.
    auto* cover = item("cover", Vec2(520, 300));
    menu->addChild(cover, 1);
    input().tap(1, kOnAttack);
    attack->setLocalZ(2);
    input().tap(1, kOnAttack);
    EXPECT_EQ(journal, (Journal{"cover", "attack"}));
}

TEST_F(MenuTest, AnInputResetIsSurvivedByReenteringTheStage) {
    input().reset();
    // Removal gives up the parent's reference. This one keeps the menu alive until it is added
    // again.
    RefPtr<Menu> keep(menu);
    // Leaving and re-entering the running scene runs the menu's exit and enter hooks. The tap that
    // follows must reach it even though the dispatcher was reset.
    menu->removeFromParent(false);
    scene->addChild(menu);
    input().tap(1, kOnShop);
    EXPECT_EQ(journal, (Journal{"shop"}));
}

TEST_F(MenuTest, ACallbackMayRemoveItsMenu) {
    // The menu is removed in the middle of handling its own touch, so menu and item must outlast
    // the callback. The fixture's raw pointers are cleared because the removal may destroy what
    // they point to.
    attack->setCallback([this](MenuItem*) {
        journal.push_back("close");
        menu->removeFromParent();
        menu = nullptr;
        attack = nullptr;
        shop = nullptr;
    });
    input().tap(1, kOnAttack);
    // The menu is gone by the second tap, so the same point now reaches the world.
    input().tap(1, kOnAttack);
    EXPECT_EQ(journal, (Journal{"close", "world began"}));
}

}  // namespace
}  // namespace eng
