// The scrolling tile grid of the catalogue pages and the standard shop tile:
// where each pushed tile lands, how the content grows, and what the shop
// tile shows for a building's count, price, time and level.

#include "core/TileListPanel.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/HHelper.h"
#include "core/JobTimeText.h"
#include "core/Lang.h"
#include "engine/AssetSizes.h"
#include "engine/InputDispatcher.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/MissingAssets.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInjection.h"

namespace {

using eng::Size;
using eng::Vec2;
using Direction = TileListPanel::ScrollDirection;

// Puts a frame with just a name and a size into the cache, which is what the tiles look up when
// they choose and scale a picture.
void cacheFrame(const std::string& name, Size size) {
    eng::SpriteFrameCache::add(
        eng::SpriteFrame::create(name, "sheet.png", nullptr, eng::Rect(Vec2(), size), false, size));
}

// Supplies the pictures a shop tile asks for and a short way to build one. The tests either push
// widgets or tile items into a panel and read where they land, or build a shop tile alone and read
// its named children.
class TileListPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::MissingAssets::clear();
        // The frame cache is shared by the whole program. It is cleared here and again in
        // TearDown, so that a test sees the frames it registered and leaves none behind for
        // others.
        eng::SpriteFrameCache::clear();
        cacheFrame("Tile_Item_back_On.png", Size(340, 200));
        cacheFrame("Tile_Item_back_Off.png", Size(340, 200));
        cacheFrame("Warning_Icon.png", Size(64, 64));
        cacheFrame("oil_icon.png", Size(100, 100));
        cacheFrame("clock_icon.png", Size(40, 40));
        cacheFrame("office-icon.png", Size(200, 180));
        // Weapon pictures are loaded as files instead of frames, so this one is given a size by
        // path and is left out of the frame cache.
        eng::AssetSizes::define("weapons/bazooka/icon.png", Size(125, 90));
        scene = harness.pushEmptyScene();
    }
    void TearDown() override { eng::SpriteFrameCache::clear(); }

    // A tile with a shop building's usual values.
    eng::ui::Widget* shopTile(int generated, int total, bool inRequiredLevel,
                              const std::string& image = "office-icon.png",
                              eng::ui::Widget::TouchCallback listener = nullptr) {
        // A price of 1500 and a build time of 3661 seconds, which is one hour, one minute and one
        // second, so the time text has to decide which units to show.
        return TileListPanel::CreateNormalTileItem("Office", generated, total, image, 1500, 3661,
                                                   inRequiredLevel, std::move(listener));
    }

    // Finds a child by name and casts it, so a child of the wrong type counts as not found. The
    // check is an EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns one; the name in the message tells which child failed.
    template <class T>
    static T* child(eng::Node* tile, const char* name) {
        auto* node = dynamic_cast<T*>(tile->childByName(name));
        EXPECT_NE(node, nullptr) << name;
        return node;
    }

    eng::testing::Harness harness;
    eng::Scene* scene = nullptr;
};

// One row of the layout table: how the panel is made, the tile size it should work out, and where
// the pushed tiles should land. The number of positions is also the number of tiles pushed. A
// negative distance makes neighbours overlap.
struct LayoutCase {
    const char* name;
    Direction direction;
    Size panel;
    int columns;
    int distance;
    Size tile;
    std::vector<Vec2> positions;
    // After the last push.
    Size inner;
};

class TileLayoutTest : public TileListPanelTest, public ::testing::WithParamInterface<LayoutCase> {};

// In a horizontal strip the running number fills a column from the top before moving right; in a
// vertical grid it fills a row from the left before moving up. With two columns, tile 2 therefore
// starts the second column or the second row.
TEST_P(TileLayoutTest, PlacesEachTileByItsRunningNumber) {
    const LayoutCase& c = GetParam();
    // The spare of 30 is the same for all rows of the table. It shows up as the y of the lowest
    // strip tile, as the x of the first grid column, and twice in the scrolling length of the
    // content.
    TileListPanel* panel = TileListPanel::create(c.panel, c.columns, c.distance, c.direction, 30);
    ASSERT_NE(panel, nullptr);
    // For the two-column grid the gap between the columns comes off first: (820 - 10) / 2 = 405.
    // With a single column there is no gap to take off, so the tile has the full 400.
    EXPECT_EQ(panel->GetTileItemSize(), c.tile);

    std::vector<eng::ui::Widget*> tiles;
    for (std::size_t k = 0; k < c.positions.size(); ++k) {
        tiles.push_back(eng::ui::Widget::create());
        panel->PushNewItem(tiles.back());
    }
    // Positions are read after the last push and not after each one, so a push that moved earlier
    // tiles would be noticed.
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        // In the overlapping strip a tile of 260 x 165 with distance -2 steps by 258 across and
        // 163 up: the lower row is at y 30 and the upper one at 30 + 163 = 193. In the grid, 405 +
        // 10 puts the second column at 30 + 415 = 445.
        EXPECT_EQ(tiles[k]->position(), c.positions[k]) << "tile " << k;
        // Tiles must hang on the inner container, since that is the node that moves when the view
        // scrolls.
        EXPECT_EQ(tiles[k]->parent(), panel->GetScrollView()->innerContainer());
    }
    EXPECT_EQ(panel->GetCount(), static_cast<int>(tiles.size()));
    // Three strip tiles need two columns just as four do, so both cases give 2 * 258 + 2 * 30 =
    // 576. Two grid rows give 2 * 190 + 2 * 30 = 440. Rounding the column count down would cut off
    // the last tile.
    EXPECT_EQ(panel->GetScrollView()->innerContainerSize(), c.inner);
}

// The rows differ in direction, in whether the last line is full, and in the column count, down to
// the zero that has to act as one.
INSTANTIATE_TEST_SUITE_P(Table, TileLayoutTest,
                         ::testing::Values(
                             // Two rows of overlapping tiles: each column fills from the top.
                             LayoutCase{"StripOfTwoRows",
                                        Direction::Horizontal,
                                        Size(500, 300),
                                        2,
                                        -2,
                                        Size(260, 165),
                                        {Vec2(0, 193), Vec2(0, 30), Vec2(258, 193), Vec2(258, 30)},
                                        Size(576, 326)},
                             // An odd count still gives its last column full room.
                             LayoutCase{"StripOfThreeTiles",
                                        Direction::Horizontal,
                                        Size(500, 300),
                                        2,
                                        -2,
                                        Size(260, 165),
                                        {Vec2(0, 193), Vec2(0, 30), Vec2(258, 193)},
                                        Size(576, 326)},
                             // Rows grow upwards from y 0.
                             LayoutCase{"GridOfTwoColumns",
                                        Direction::Vertical,
                                        Size(820, 300),
                                        2,
                                        10,
                                        Size(405, 180),
                                        {Vec2(30, 0), Vec2(445, 0), Vec2(30, 190)},
                                        Size(830, 440)},
                             // A count below one lays the tiles out in one line rather than
                             // dividing by zero.
                             LayoutCase{"NoColumnsIsOne",
                                        Direction::Vertical,
                                        Size(400, 200),
                                        0,
                                        10,
                                        Size(400, 180),
                                        {Vec2(30, 0), Vec2(30, 190)},
                                        Size(410, 440)}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // The test framework accepts letters, digits and underscores in these
                             // names and wants each to be unique, so the row names are written as
                             // single words.
                             return std::string(info.param.name);
                         });

TEST_F(TileListPanelTest, ThePanelHoldsAClippedBouncingScrollViewOfItsSize) {
    TileListPanel* strip = TileListPanel::create(Size(830, 380), 2, 8, Direction::Horizontal, 30);
    eng::ui::ScrollView* view = strip->GetScrollView();
    EXPECT_EQ(strip->contentSize(), Size(830, 380));
    EXPECT_EQ(view->viewSize(), Size(830, 380));
    EXPECT_EQ(view->direction(), eng::ui::ScrollDirection::Horizontal);
    EXPECT_TRUE(view->isBounceEnabled());
    EXPECT_TRUE(view->isClippingEnabled());
    EXPECT_EQ(view->anchor(), Vec2(0, 0));
    EXPECT_EQ(view->position(), Vec2(0, 0));
    EXPECT_EQ(strip->GetSpare(), 30);
    EXPECT_EQ(strip->GetScrollDirection(), Direction::Horizontal);

    TileListPanel* grid = TileListPanel::create(Size(600, 300), 3, 0, Direction::Vertical, 0);
    EXPECT_EQ(grid->GetScrollView()->direction(), eng::ui::ScrollDirection::Vertical);

    // Resizing has to change both the size the panel remembers and the content size of the node,
    // which are read separately here.
    grid->SetSize(Size(700, 350));
    EXPECT_EQ(grid->GetSize(), Size(700, 350));
    EXPECT_EQ(grid->contentSize(), Size(700, 350));
}

TEST_F(TileListPanelTest, PushingNothingChangesNothing) {
    TileListPanel* panel = TileListPanel::create(Size(500, 300), 2, 0, Direction::Horizontal, 0);
    // The casts are needed because PushNewItem takes a widget or a tile item, and a bare nullptr
    // would fit both equally well.
    panel->PushNewItem(static_cast<eng::ui::Widget*>(nullptr));
    panel->PushNewItem(static_cast<TileItem*>(nullptr));
    EXPECT_EQ(panel->GetCount(), 0);
    EXPECT_EQ(panel->GetScrollView()->childCount(), 0u);

    // A tile that is already placed is not pushed a second time.
    eng::ui::Widget* tile = eng::ui::Widget::create();
    panel->PushNewItem(tile);
    // The capture starts after the first push, so the message found belongs to the repeated one.
    // That push must leave the count at 1, or the next tile would skip a place.
    eng::LogCapture log;
    panel->PushNewItem(tile);
    EXPECT_EQ(panel->GetCount(), 1);
    EXPECT_TRUE(log.contains("tile list"));
}

// A tile that builds a plain widget of the size it is given.
class RecordingTile : public TileItem {
public:
    // In the initialiser the outer name is the member and the inner one the parameter, so the flag
    // is stored correctly although both are spelled the same.
    explicit RecordingTile(bool builds) : TileItem("recording"), builds(builds) {}
    bool MakeDisplayObjects(Size tileSize, int columnCount) override {
        // The request is noted before the refusal below, so a test can tell a tile that was asked
        // and refused from one that was not asked.
        askedSize = tileSize;
        askedColumns = columnCount;
        // A refusal leaves the display and the touch area unset, so the panel must look at the
        // answer before it places anything.
        if (!builds) return false;
        eng::ui::Widget* area = eng::ui::Widget::create();
        area->setContentSize(tileSize);
        // One widget serves as both what is shown and what is touched; a richer tile can point the
        // two at different nodes.
        display_ = area;
        touchArea_ = area;
        return true;
    }
    bool builds;
    Size askedSize;
    // Starts at -1, which is no possible column count here, to mark a tile that has not been asked
    // yet.
    int askedColumns = -1;
};

TEST_F(TileListPanelTest, AnItemBuildsItsDisplayForTheTileSizeAndIsPlacedLikeAWidget) {
    TileListPanel* panel = TileListPanel::create(Size(830, 380), 2, 8, Direction::Horizontal, 30);
    // The refusing tile is pushed between the two good ones to show that a refusal does not use up
    // a place.
    RecordingTile first(true), second(true), refusing(false);
    panel->PushNewItem(&first);
    panel->PushNewItem(&refusing);
    panel->PushNewItem(&second);

    // The strip here is 830 x 380, yet the tile size is the same 260 x 165 as for the 500 x 300
    // strip in the layout table.
    EXPECT_EQ(first.askedSize, Size(260, 165));
    EXPECT_EQ(first.askedColumns, 2);
    EXPECT_EQ(refusing.askedColumns, 2);
    EXPECT_EQ(panel->GetCount(), 2);
    // The upper row is at 30 + 165 + 8 = 203. The second good tile gets the lower place at y 30,
    // right after the first.
    EXPECT_EQ(first.Display()->position(), Vec2(0, 203));
    EXPECT_EQ(second.Display()->position(), Vec2(0, 30));

    EXPECT_EQ(first.GetTitle(), "recording");
    // The base class starts with an empty size, and this tile does not set one.
    EXPECT_EQ(first.GetBoundingBoxSize(), Size());
    ASSERT_NE(first.GetTouchArea(), nullptr);
}

TEST_F(TileListPanelTest, RefreshScrollsToTheBottomOverASecond) {
    TileListPanel* panel = TileListPanel::create(Size(820, 300), 2, 10, Direction::Vertical, 0);
    // The scroll advances with the frames of the running scene, so the panel has to be part of it.
    scene->addChild(panel);
    // Six tiles in two columns make three rows of 190, or 570 in height against a view of 300, so
    // there is something to scroll.
    for (int k = 0; k < 6; ++k) panel->PushNewItem(eng::ui::Widget::create());
    eng::ui::ScrollView* view = panel->GetScrollView();
    // Starts at the opposite end; otherwise the view might already be at the bottom and the scroll
    // would prove nothing.
    view->jumpToTop();
    panel->RefreshView();
    EXPECT_TRUE(view->isAutoScrolling());
    harness.stepSeconds(1.0);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(view->innerContainerPosition(), view->edgePosition(eng::ui::ScrollEdge::Bottom));
}

// Walks the children by index, so the order they are added in is part of what is checked. Later
// children are drawn over earlier ones: the background has to come first, and the labels last to
// stay readable over the button and the icons.
TEST_F(TileListPanelTest, TheShopTileLaysOutItsPictureButtonsAndLabelsInOrder) {
    eng::ui::Widget* tile = shopTile(1, 3, true);
    EXPECT_FLOAT_EQ(tile->scaleX(), 0.95f);
    EXPECT_FLOAT_EQ(tile->scaleY(), 0.8f);
    EXPECT_EQ(tile->contentSize(), Size(321, 165));
    EXPECT_EQ(tile->anchor(), Vec2(-0.5f, -0.5f));

    // The expected name, place and scale of one child. A scale of 0 marks a child whose scale
    // depends on its picture and is checked elsewhere.
    struct Child {
        const char* name;
        Vec2 position;
        float scaleX, scaleY;
    };
    const Child children[] = {
        {"_bgSprite", Vec2(4, -22), 0.9f, 0.81f},
        {"_img", Vec2(9, -20), 0, 0},
        {"_imgInfoButton", Vec2(115, 28), 0.25f, 0.25f},
        {"_okButton", Vec2(7, -101), 0.4f, 0.3f},
        {"_oilIcon", Vec2(-80, -97), 0.1f, 0.1f},
        {"_timeIcon", Vec2(32, -97), 0.3f, 0.3f},
        {"_titleLabel", Vec2(7, 55), 1, 1},
        {"_labelCurrentFromTotal", Vec2(-98, 28), 1, 1},
        {"_monyLabel", Vec2(-30, -100), 1, 1},
        {"_timeLabel", Vec2(81, -100), 1, 1},
    };
    // Stops on a wrong count, because the loop below indexes the tile's children by the length of
    // the table.
    ASSERT_EQ(tile->childCount(), std::size(children));
    for (std::size_t k = 0; k < std::size(children); ++k) {
        eng::Node* node = tile->children()[k];
        EXPECT_EQ(node->name(), children[k].name);
        EXPECT_EQ(node->position(), children[k].position) << children[k].name;
        EXPECT_EQ(node->anchor(), Vec2(0.5f, 0.5f)) << children[k].name;
        if (children[k].scaleX == 0) continue;  // the picture: see its own test
        EXPECT_FLOAT_EQ(node->scaleX(), children[k].scaleX) << children[k].name;
        EXPECT_FLOAT_EQ(node->scaleY(), children[k].scaleY) << children[k].name;
    }

    EXPECT_TRUE(child<eng::ui::ImageView>(tile, "_bgSprite")->isTouchEnabled());
    EXPECT_TRUE(child<eng::ui::ImageView>(tile, "_imgInfoButton")->isTouchEnabled());
    auto* ok = child<eng::ui::Button>(tile, "_okButton");
    EXPECT_EQ(ok->normalPictureName(), "buttons/item_btn_normal.png");
    EXPECT_EQ(ok->pressedPictureName(), "buttons/item_btn_pressed.png");
    // The disabled state reuses the normal picture, so disabling the button alone does not change
    // how it looks.
    EXPECT_EQ(ok->disabledPictureName(), "buttons/item_btn_normal.png");
    EXPECT_EQ(child<eng::ui::ImageView>(tile, "_oilIcon")->pictureName(), "oil_icon.png");
    EXPECT_EQ(child<eng::ui::ImageView>(tile, "_timeIcon")->pictureName(), "clock_icon.png");
    // Shows that each picture the tile asked for was known, either as a frame set up above or
    // through its file path.
    EXPECT_EQ(eng::MissingAssets::count(), 0u);
}

TEST_F(TileListPanelTest, TheShopTileTextsShowTitleCountPriceAndTime) {
    eng::ui::Widget* tile = shopTile(3, 3, true);

    // The expected look of one label. The kind is listed apart from the font name because a label
    // can carry a font name and still be drawn with the system font, as the title and the time
    // are.
    struct Text {
        const char* name;
        std::string text;
        std::string font;
        float size;
        eng::Label::Kind kind;
        float outline;
    };
    const Text texts[] = {
        {"_titleLabel", "Office", "fonts/BadabomBBFixed.ttf", 30, eng::Label::Kind::SystemFont, 2},
        {"_labelCurrentFromTotal", "3/3", Lang::TEXT_FONT, 20, eng::Label::Kind::TrueType, 1},
        {"_monyLabel", "1500", "fonts/BahianaFixed.ttf", 35, eng::Label::Kind::TrueType, 1},
        {"_timeLabel", "1h 1m", "fonts/BahianaFixed.ttf", 35, eng::Label::Kind::SystemFont, 1},
    };
    for (const Text& t : texts) {
        auto* label = child<eng::Label>(tile, t.name);
        // The lookup has already reported a label it could not find; this keeps the loop from
        // reading through a null pointer.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->string(), t.text) << t.name;
        EXPECT_EQ(label->fontName(), t.font) << t.name;
        EXPECT_EQ(label->fontSize(), t.size) << t.name;
        EXPECT_EQ(label->kind(), t.kind) << t.name;
        EXPECT_EQ(label->horizontalAlignment(), eng::TextHAlign::Center) << t.name;
        EXPECT_EQ(label->textColor(), eng::Color4B(255, 255, 255, 255)) << t.name;
        EXPECT_EQ(label->outlineColor(), eng::Color4B(0, 0, 0, 255)) << t.name;
        EXPECT_EQ(label->outlineWidth(), t.outline) << t.name;
    }
    // Ties the text on the tile to the shared formatter. 3661 seconds are 1 hour, 1 minute and 1
    // second, and the odd second is dropped once there are hours to show.
    EXPECT_EQ(jobTimeText(3661), "1h 1m");
}

// One row: how many are built, how many are allowed, whether the level is reached, and the
// background expected for that.
struct BackgroundCase {
    int generated;
    int total;
    bool inRequiredLevel;
    const char* background;
};

class ShopTileBackgroundTest : public TileListPanelTest,
                               public ::testing::WithParamInterface<BackgroundCase> {};

// The bright background needs both conditions: fewer built than allowed, and the level reached. So
// 2 of 3 is on, 3 of 3 and 4 of 3 are off, and 0 of 3 is off when the level is too low. A count
// above the limit must not turn it on again.
TEST_P(ShopTileBackgroundTest, ReadsOnOnlyWhileMoreMayBeBuiltAtThisLevel) {
    const BackgroundCase& c = GetParam();
    eng::ui::Widget* tile = shopTile(c.generated, c.total, c.inRequiredLevel);
    EXPECT_EQ(child<eng::ui::ImageView>(tile, "_bgSprite")->pictureName(), c.background);

    // The same rule is checked on the second way to make a tile, the item class, so that the two
    // cannot drift apart.
    TileItemShop item("Office", c.generated, c.total, "office-icon.png", "money_icon.png", 1500, "clock.png",
                      60, c.inRequiredLevel);
    // Builds the display directly, without a panel; the size and column count are those a two-row
    // strip would pass.
    ASSERT_TRUE(item.MakeDisplayObjects(Size(260, 165), 2));
    EXPECT_EQ(child<eng::ui::ImageView>(item.Display(), "_bgSprite")->pictureName(), c.background);
}

INSTANTIATE_TEST_SUITE_P(Table, ShopTileBackgroundTest,
                         ::testing::Values(BackgroundCase{2, 3, true, "Tile_Item_back_On.png"},
                                           BackgroundCase{3, 3, true, "Tile_Item_back_Off.png"},
                                           BackgroundCase{4, 3, true, "Tile_Item_back_Off.png"},
                                           BackgroundCase{0, 3, false, "Tile_Item_back_Off.png"}));

// One row: the picture name, whether it should be read as a file or as a frame, and its width
// before scaling.
struct PictureCase {
    const char* image;
    eng::ui::PictureSource source;
    float naturalWidth;
};

class ShopTilePictureTest : public TileListPanelTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ShopTilePictureTest, WeaponPicturesAreFilesAndAllAreDrawnTheSameWidth) {
    const PictureCase& c = GetParam();
    // A file picture has its size defined in SetUp. Frames are registered here with the width from
    // the row, because the scale is derived from it.
    if (c.source == eng::ui::PictureSource::Frame) cacheFrame(c.image, Size(c.naturalWidth, 80));
    eng::ui::Widget* tile = shopTile(0, 1, true, c.image);
    auto* picture = child<eng::ui::ImageView>(tile, "_img");
    EXPECT_EQ(picture->pictureSource(), c.source);
    // The scale is 50 divided by the width the picture has at scale 0.3. For the 125 wide weapon
    // that is 50 / 37.5 = 1.33, and for the 200 wide office 50 / 60 = 0.83.
    EXPECT_FLOAT_EQ(picture->scale(), 50 / (c.naturalWidth * 0.3f));
    // The natural width cancels out, so each picture ends up 50 / 0.3 = 166.67 wide: 125 * 1.33
    // and 200 * 0.83 give the same. The height follows from the picture's own proportions.
    EXPECT_NEAR(picture->boundingBox().size.width, 50 / 0.3f, 1e-3f);
}

// The names sit close to the rule on purpose: a path that begins with "weapons", a name that has
// the word later on, one that lacks the final letter, and an ordinary building icon.
INSTANTIATE_TEST_SUITE_P(
    Table, ShopTilePictureTest,
    ::testing::Values(PictureCase{"weapons/bazooka/icon.png", eng::ui::PictureSource::File, 125},
                      // "weapons" elsewhere than at the start does not count.
                      PictureCase{"icon_weapons.png", eng::ui::PictureSource::Frame, 90},
                      PictureCase{"weapon", eng::ui::PictureSource::Frame, 60},
                      PictureCase{"office-icon.png", eng::ui::PictureSource::Frame, 200}));

// An unknown picture has no width to divide by, so the tile is still built and its picture stays
// at the starting scale of 0.3.
TEST_F(TileListPanelTest, AShopTileWithAMissingPictureKeepsItsFirstScale) {
    eng::ui::Widget* tile = shopTile(0, 1, true, "no_such_frame.png");
    auto* picture = child<eng::ui::ImageView>(tile, "_img");
    EXPECT_FLOAT_EQ(picture->scale(), 0.3f);
    EXPECT_TRUE(eng::MissingAssets::contains("no_such_frame.png"));
}

TEST_F(TileListPanelTest, TheListenerHearsTheBackgroundAndTheOkButtonButNotTheInfoButton) {
    std::vector<std::string> heard;
    eng::ui::Widget* tile = shopTile(0, 2, true, "office-icon.png",
                                     [&heard](eng::ui::Widget* sender, eng::ui::TouchEventType type) {
                                         // A tap sends more than one event. Recording just the end
                                         // of it gives one entry per tap, and the sender's name
                                         // tells which child was hit.
                                         if (type == eng::ui::TouchEventType::Ended)
                                             heard.push_back(sender->name());
                                     });
    tile->setPosition(400, 300);
    scene->addChild(tile);
    harness.stepFrames(1);

    EXPECT_TRUE(eng::ui::tapWidget(child<eng::ui::Button>(tile, "_okButton")));
    // The info button does take the tap, so the helper answers true, but the listener is not
    // attached to it and the record stays as it was.
    EXPECT_TRUE(eng::ui::tapWidget(child<eng::ui::ImageView>(tile, "_imgInfoButton")));
    EXPECT_EQ(heard, (std::vector<std::string>{"_okButton"}));

    // The background lies under the button; a tap away from the button.
    auto* background = child<eng::ui::ImageView>(tile, "_bgSprite");
    // The point is given in the background's own unscaled coordinates, 340 x 200, so 20, 180 is
    // near one corner. It is converted to scene coordinates, which accounts for the scales of both
    // the background and the tile.
    eng::InputDispatcher::instance().tap(1, background->localToWorld(Vec2(20, 180)));
    EXPECT_EQ(heard, (std::vector<std::string>{"_okButton", "_bgSprite"}));
}

TEST_F(TileListPanelTest, AShopItemKeepsItsButtonsAndForwardsItsListener) {
    TileItemShop item("Bank", 1, 2, "office-icon.png", "money_icon.png", 300, "clock.png", 90, true);
    // The buttons do not exist until the display has been built, so code that wants them must call
    // MakeDisplayObjects first or push the item into a panel.
    EXPECT_EQ(item.GetOkButton(), nullptr);
    ASSERT_TRUE(item.MakeDisplayObjects(Size(260, 165), 2));
    ASSERT_NE(item.GetOkButton(), nullptr);
    ASSERT_NE(item.GetInfoIcon(), nullptr);
    // The touch area is the background and not the whole tile, and the item's pointers name the
    // same nodes that hang on its display.
    EXPECT_EQ(item.GetTouchArea(), item.Display()->childByName("_bgSprite"));
    EXPECT_EQ(item.GetOkButton(), item.Display()->childByName("_okButton"));
    EXPECT_EQ(item.GetInfoIcon(), item.Display()->childByName("_imgInfoButton"));
    EXPECT_EQ(dynamic_cast<eng::Label*>(item.Display()->childByName("_monyLabel"))->string(), "300");
    // Below an hour the seconds are shown: 90 seconds are 1 minute and 30 seconds.
    EXPECT_EQ(dynamic_cast<eng::Label*>(item.Display()->childByName("_timeLabel"))->string(), "1m 30s");

    int heard = 0;
    // Added after the display is built, when there are children for the item to pass the listener
    // on to.
    item.addTouchEventListener([&heard](eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::Ended) ++heard;
    });
    item.Display()->setPosition(400, 300);
    scene->addChild(item.Display());
    harness.stepFrames(1);
    EXPECT_TRUE(eng::ui::tapWidget(item.GetOkButton()));
    EXPECT_EQ(heard, 1);

    // The setters are read back through their getters; the labels of the display built earlier are
    // not looked at again here.
    item.SetGeneratedNumber(2);
    item.SetPrice(900);
    EXPECT_EQ(item.GetGeneratedNumber(), 2);
    EXPECT_EQ(item.GetTotalAllowedNumber(), 2);
    EXPECT_EQ(item.GetPrice(), 900);
    EXPECT_EQ(item.GetImageUrl(), "office-icon.png");
    EXPECT_EQ(item.GetMoneyIconUrl(), "money_icon.png");
    EXPECT_EQ(item.GetClockIconUrl(), "clock.png");
    EXPECT_EQ(item.GetBuildTime(), 90);
    EXPECT_TRUE(item.GetIsInRequiredLevel());
}

// Text widgets find their visible label through a link kept by the helper. Building a tile creates
// several labels of its own, and that must not disturb the link of a page that is already open.
TEST_F(TileListPanelTest, MakingATileLeavesTheTextLabelsOfOpenPagesAlone) {
    // An open page's text widget shows its text through a mirror label.
    eng::ui::Text* text = eng::ui::Text::create("old", "fonts/Yekan.ttf", 20);
    scene->addChild(text);
    HHelper::SetText(text, "shown");
    eng::Node* mirror = HHelper::GetNodeByText(text);
    // If the helper gave back the text widget itself there would be no separate label, and the
    // comparisons below would prove nothing.
    ASSERT_NE(mirror, text);
    // The tile itself is not used; it is built for any effect it might have on the helper's links.
    shopTile(0, 1, true);
    // The page still reaches its label, and a new text lands on it.
    EXPECT_EQ(HHelper::GetNodeByText(text), mirror);
    // Setting the text again must reuse the existing label. A second one would leave the old text
    // on the page beside the new.
    HHelper::SetText(text, "again");
    EXPECT_EQ(HHelper::GetNodeByText(text), mirror);
    EXPECT_EQ(static_cast<eng::Label*>(mirror)->string(), "again");
}

}  // namespace
