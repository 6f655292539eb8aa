/*
 * Checks that LayoutReader turns JSON layouts into widget trees and refuses bad ones with a
 * message that says where and why. One fixture reads the game's own layout files and makes sure
 * that the names listed here resolve to widgets of the right type. The other reads small fixture
 * files and strings built in the tests, to cover single members, limits and errors. Log lines,
 * MissingAssets, the texture cache and the harness's count of live objects serve as evidence of
 * what a read did besides returning a tree.
 */
#include "engine/ui/LayoutReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FixtureAssets.h"
#include "engine/Log.h"
#include "engine/MissingAssets.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace {

using eng::MissingAssets;
using eng::Size;
using eng::Vec2;
using eng::ui::LayoutReader;
using eng::ui::Widget;

using eng::testing::fixturesDir;
using eng::testing::ResourceRoot;

// Lines the reader wrote; the fixtures must load without a single one.
std::vector<std::string> layoutLines(const eng::LogCapture& log) {
    std::vector<std::string> found;
    for (const auto& line : log.lines()) {
        // Only lines that begin with the prefix count, not ones that mention it further on.
        if (line.rfind("layout:", 0) == 0) found.push_back(line);
    }
    return found;
}

// ---- The game's layout files ------------------------------------------------------

enum class Kind { Image, Button, Text, LoadingBar };

// Tests by dynamic_cast, so a subclass of the expected widget passes as well, and a null pointer
// matches no kind.
bool isKind(Widget* w, Kind kind) {
    switch (kind) {
        case Kind::Image:
            return dynamic_cast<eng::ui::ImageView*>(w) != nullptr;
        case Kind::Button:
            return dynamic_cast<eng::ui::Button*>(w) != nullptr;
        case Kind::Text:
            return dynamic_cast<eng::ui::Text*>(w) != nullptr;
        case Kind::LoadingBar:
            return dynamic_cast<eng::ui::LoadingBar*>(w) != nullptr;
    }
    // Reached only by a value without a case above. A new Kind needs its own case, or its widgets
    // are reported as having the wrong type.
    return false;
}

// One widget the game looks up: the exact name in the file and the type it must have.
struct Named {
    std::string name;
    Kind kind;
};

// "_labelL0" 1..5 -> "_labelL01" .. "_labelL05".
std::vector<Named> numbered(const std::string& prefix, int first, int last, Kind kind) {
    std::vector<Named> out;
    // The last number is included, and a first above the last gives an empty list. The zero
    // belongs to the prefix, so the names come out right for single digits only: 10 would give
    // "_labelL010".
    for (int i = first; i <= last; ++i) out.push_back({prefix + std::to_string(i), kind});
    return out;
}

// What one layout file must provide. Only the listed names are checked; a file may hold more
// widgets than these.
struct FileCase {
    const char* file;
    std::vector<Named> names;
    // The game scales or places the page by its size, so it must have one.
    bool sized;
};

// Lists are built up first where a page has runs of numbered widgets, then placed in the table. A
// widget renamed or retyped in a layout file has to be changed here too.
std::vector<FileCase> gameLayouts() {
    const Kind T = Kind::Text, I = Kind::Image, B = Kind::Button, L = Kind::LoadingBar;
    std::vector<Named> unitManager = {
        {"_labelFullName", T}, {"_imgPassport", I},  {"_imgUnitFull", I},     {"_imgParticle", I},
        {"_btnUpgrade", B},    {"_labelBtnText", T}, {"_imgUpgradeStamp", I}, {"_imgUnitsListContainer", I}};
    // Six runs add 5 + 5 + 4 + 4 + 4 + 4 = 26 names to the 8 above, 34 in all for this page.
    for (auto group : {numbered("_labelL0", 1, 5, T), numbered("_labelR0", 1, 5, T),
                       numbered("_labelWeapon0", 1, 4, T), numbered("_imgWeapon0", 1, 4, I),
                       numbered("_imgTick0", 1, 4, I), numbered("_imgTickPlace0", 1, 4, I)}) {
        unitManager.insert(unitManager.end(), group.begin(), group.end());
    }
    std::vector<Named> victory = {{"_labelDestruction", T}, {"_labelMoney", T}, {"_labelOil", T},
                                  {"_labelRespect", T},     {"_imgResult", I},  {"_btnReturn", B},
                                  {"_labelOkBtn", T}};
    for (auto& n : numbered("_imgStar0", 1, 3, I)) victory.push_back(n);
    std::vector<Named> achievement = {{"_titleLabel", T},   {"_descriptionLabel", T}, {"_priceLabel", T},
                                      {"_diamondImage", I}, {"_button", B},           {"_bgSprite", I}};
    for (auto& n : numbered("_star0", 1, 3, I)) achievement.push_back(n);

    return {
        {"ShopInfoPage.json", {{"_labelTitle", T}, {"_labelRequireIndo", T}, {"_imgImage", I}}, true},
        {"WeaponInfoPage.json",
         {{"_labelTitle", T},
          {"_labelRequireIndo", T},
          {"_imgImage", I},
          {"dpsl", T},
          {"dpsv", T},
          {"energyl", T},
          {"energyv", T},
          {"rangel", T},
          {"rangev", T}},
         true},
        {"WeaponsOwnersHeader.json", numbered("_label0", 1, 4, T), true},
        {"unit_hospital_box.json",
         {{"imgUnitIcon", I},
          {"lblCost", T},
          {"lblTime", T},
          {"lblName", T},
          {"progressHealth", L},
          {"imgMoneyIcon", I},
          {"imgTimeIcon", I},
          {"Image_21", I},
          {"imgBox", I}},
         true},
        {"UnitManagerPage.json", unitManager, true},
        // Drawn around its own origin at the centre of the screen.
        {"VictoryDefeatPage.json", victory, false},
        {"ReportUnitImg.json", {{"_labelCount", T}, {"_img", I}}, true},
        {"rewards.json", {{"lblRewards", T}, {"lblFund", T}, {"lblOil", T}}, true},
        {"AchievementItem.json", achievement, true},
    };
}

// Walks the whole tree and counts, because LayoutReader::find returns a single widget and cannot
// show that a second one has the same name.
int countNamed(eng::Node* root, const std::string& name) {
    int count = 0;
    root->visitInDrawOrder([&](eng::Node* n) { count += n->name() == name ? 1 : 0; });
    return count;
}

class GameLayoutsTest : public ::testing::Test {
protected:
    // Declared before root_, so it is built first and destroyed last: the resource root is set and
    // put back while the harness is alive.
    eng::testing::Harness harness_;
    // The real resource folder, which the build passes in as a macro. These tests therefore fail
    // when a shipped layout changes, not just when the reader does.
    ResourceRoot root_{DV_RESOURCE_DIR};
};

TEST_F(GameLayoutsTest, EveryFileLoadsAndResolvesEveryNameWithItsType) {
    for (const FileCase& c : gameLayouts()) {
        // A new capture for each file, so a warning is reported against the file that caused it.
        eng::LogCapture log;
        Widget* root = LayoutReader::read(c.file);
        // Ends the whole test, since the lookups below need a tree; the files after this one are
        // then not checked.
        ASSERT_NE(root, nullptr) << c.file;
        for (const Named& n : c.names) {
            Widget* w = LayoutReader::find(root, n.name);
            ASSERT_NE(w, nullptr) << c.file << ": " << n.name;
            EXPECT_TRUE(isKind(w, n.kind)) << c.file << ": " << n.name << " has the wrong type";
            // A second widget of the same name would make the lookup
            // depend on the order of the file.
            EXPECT_EQ(countNamed(root, n.name), 1) << c.file << ": " << n.name;
        }
        if (c.sized) {
            EXPECT_GT(root->contentSize().width, 0) << c.file;
            EXPECT_GT(root->contentSize().height, 0) << c.file;
        }
        // Nothing in this loop clears the list, so a picture missing from one file shows up again
        // for those that follow. The first file reported is the one to look at.
        EXPECT_EQ(MissingAssets::names(), std::vector<std::string>{}) << c.file;
        EXPECT_EQ(layoutLines(log), std::vector<std::string>{}) << c.file;
    }
}

TEST_F(GameLayoutsTest, ReturnButtonHoldsItsCaption) {
    Widget* page = LayoutReader::read("VictoryDefeatPage.json");
    ASSERT_NE(page, nullptr);
    // Compares the widgets themselves: the caption has to be a direct child of the button, not a
    // sibling placed over it.
    EXPECT_EQ(LayoutReader::find(page, "_labelOkBtn")->parent(), LayoutReader::find(page, "_btnReturn"));
}

TEST_F(GameLayoutsTest, FolderPrefixedNameAlsoWorks) {
    // The other tests here pass the bare file name; a path that already starts with "ui/" must
    // find the same folder.
    EXPECT_NE(LayoutReader::read("ui/rewards.json"), nullptr);
}

TEST_F(GameLayoutsTest, VariantsRemoveNamedWidgets) {
    // The unit box of a unit type has no name and no health bar.
    Widget* box = LayoutReader::read("unit_hospital_box.json");
    ASSERT_NE(box, nullptr);
    // A weak reference does not keep the widget alive, so it can tell at the end whether removal
    // really let the widget go.
    eng::WeakRef<Widget> name(LayoutReader::find(box, "lblName"));
    EXPECT_TRUE(LayoutReader::removeNamed(box, "lblName"));
    EXPECT_TRUE(LayoutReader::removeNamed(box, "progressHealth"));
    EXPECT_EQ(LayoutReader::find(box, "lblName"), nullptr);
    EXPECT_EQ(LayoutReader::find(box, "progressHealth"), nullptr);
    EXPECT_NE(LayoutReader::find(box, "lblCost"), nullptr);
    // The first call already took the widget out, so a second one finds nothing and returns false.
    EXPECT_FALSE(LayoutReader::removeNamed(box, "lblName"));
    // The root is found by name but never removed.
    EXPECT_EQ(LayoutReader::find(box, "unit_hospital_box"), box);
    EXPECT_FALSE(LayoutReader::removeNamed(box, "unit_hospital_box"));
    // Releases the box too, as nobody retained it, so box must not be used after this line.
    eng::AutoreleasePool::drain();
    EXPECT_TRUE(name.expired());
}

TEST_F(GameLayoutsTest, EachReadIsAFreshPooledTreeFromOneParse) {
    // Held weakly because the tree is expected to die at the drain below, while the second is
    // needed only until then.
    eng::WeakRef<Widget> first(LayoutReader::read("ReportUnitImg.json"));
    Widget* second = LayoutReader::read("ReportUnitImg.json");
    ASSERT_TRUE(first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second);
    // Two reads of one file leave one cache entry. The parsed file is shared, but the widgets are
    // built anew, so changing one tree cannot affect the other.
    EXPECT_EQ(LayoutReader::cachedFileCount(), 1u);
    // Nobody kept them: the pool lets them go.
    eng::AutoreleasePool::drain();
    EXPECT_TRUE(first.expired());
    // Only the two pictures stay, in the texture cache.
    EXPECT_EQ(harness_.liveNow(), harness_.liveBaseline() + eng::TextureCache::count());
}

// ---- Members and bad files ---------------------------------------------------------

class LayoutReaderTest : public ::testing::Test {
protected:
    eng::testing::Harness harness_;
    // Names such as "layout/malformed.json" and "pictures/listed.png" are looked up below the
    // fixtures folder, not among the game's resources.
    ResourceRoot root_{fixturesDir()};
};

// Wraps a root value in the header the reader asks for. The root is pasted in unchanged, so tests
// can pass something that is not a widget, or not even valid JSON.
std::string layout(const std::string& root) {
    return R"({"format": "dravolune-layout", "version": 1, "root": )" + root + "}";
}

// Builds one tree that holds all the widget types and reads the values back. Values differ within
// a widget, such as 2 and 3 for the two scales, so swapped or mixed-up members would show.
TEST_F(LayoutReaderTest, EveryMemberReachesItsWidget) {
    const std::string json = layout(R"(
      {"type": "panel", "name": "page", "size": [400, 300], "anchor": [0.5, 0.5], "position": [10, 20],
       "scale": [2, 3], "rotation": 15, "tag": 7, "opacity": 128, "color": [1, 2, 3], "visible": false,
       "touchEnabled": true, "clipping": true, "backgroundColor": [4, 5, 6, 7],
       "children": [
         {"type": "image", "name": "img", "picture": {"file": "pictures/listed.png"}, "z": 5, "scale": 0.5},
         {"type": "image", "name": "fixed", "picture": {"file": "pictures/listed.png"}, "size": [100, 60],
          "nineSlice": true, "capInsets": [2, 2, 36, 16]},
         {"type": "button", "name": "btn", "normal": {"file": "pictures/listed.png"},
          "pressed": {"file": "modal/frame.png"}, "title": "OK", "titleFont": "fonts/x.ttf",
          "titleFontSize": 22, "titleColor": [9, 8, 7], "enabled": false, "z": -1},
         {"type": "text", "name": "txt", "text": "hello", "font": "fonts/y.ttf", "fontSize": 20,
          "hAlign": "right", "vAlign": "bottom", "textColor": [10, 20, 30, 40], "size": [200, 0]},
         {"type": "loadingBar", "name": "bar", "picture": {"file": "pictures/listed.png"}, "percent": 35,
          "barDirection": "fromRight"},
         {"type": "scrollView", "name": "scroll", "size": [100, 100], "direction": "horizontal",
          "bounce": true, "clipping": true, "innerSize": [300, 50],
          "children": [{"type": "panel", "name": "inScroll", "size": [10, 10]}]},
         {"type": "listView", "name": "list", "size": [100, 100], "itemMargin": 4,
          "children": [{"type": "panel", "name": "item0", "size": [100, 30]},
                       {"type": "panel", "name": "item1", "size": [100, 30]}]}
       ]})");
    // Starts before the read, so a member the reader skipped with a warning fails the check below
    // even if no getter covers it.
    eng::LogCapture log;
    Widget* root = LayoutReader::readFromString(json, "members");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(layoutLines(log), std::vector<std::string>{});

    auto* page = dynamic_cast<eng::ui::Panel*>(root);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->name(), "page");
    EXPECT_EQ(page->contentSize(), Size(400, 300));
    EXPECT_EQ(page->anchor(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(page->position(), Vec2(10, 20));
    EXPECT_EQ(page->scaleX(), 2);
    EXPECT_EQ(page->scaleY(), 3);
    EXPECT_EQ(page->rotation(), 15);
    EXPECT_EQ(page->tag(), 7);
    EXPECT_EQ(page->opacity(), 128);
    EXPECT_EQ(page->color(), eng::Color3B(1, 2, 3));
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(page->isTouchEnabled());
    EXPECT_TRUE(page->isClippingEnabled());
    EXPECT_EQ(page->backgroundColor(), eng::Color4B(4, 5, 6, 7));

    auto* img = LayoutReader::findAs<eng::ui::ImageView>(root, "img");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->localZ(), 5);
    // A single number for "scale" sets both axes, where the page above gave one for each.
    EXPECT_EQ(img->scale(), 0.5f);
    EXPECT_EQ(img->pictureName(), "pictures/listed.png");
    // No "size" was given, so the image takes that of its picture, 40 by 20. The next widget uses
    // the same picture with a size of its own, which then stays fixed.
    EXPECT_EQ(img->contentSize(), Size(40, 20));

    auto* fixed = LayoutReader::findAs<eng::ui::ImageView>(root, "fixed");
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->isSizeFixed());
    EXPECT_EQ(fixed->contentSize(), Size(100, 60));
    EXPECT_TRUE(fixed->isNineSliceEnabled());
    EXPECT_EQ(fixed->capInsets(), eng::Rect(2, 2, 36, 16));

    auto* btn = LayoutReader::findAs<eng::ui::Button>(root, "btn");
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->normalPictureName(), "pictures/listed.png");
    EXPECT_EQ(btn->pressedPictureName(), "modal/frame.png");
    // The button follows its normal picture, the same 40 by 20 file, and not the pressed one.
    EXPECT_EQ(btn->contentSize(), Size(40, 20));
    EXPECT_EQ(btn->titleText(), "OK");
    EXPECT_EQ(btn->titleFontName(), "fonts/x.ttf");
    EXPECT_EQ(btn->titleFontSize(), 22);
    EXPECT_EQ(btn->titleColor(), eng::Color3B(9, 8, 7));
    EXPECT_FALSE(btn->isEnabled());
    // z below 0 draws it under its siblings, whatever the file order.
    EXPECT_EQ(root->childrenInDrawOrder().front(), btn);

    auto* txt = LayoutReader::findAs<eng::ui::Text>(root, "txt");
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->string(), "hello");
    EXPECT_EQ(txt->fontName(), "fonts/y.ttf");
    EXPECT_EQ(txt->fontSize(), 20);
    EXPECT_EQ(txt->horizontalAlignment(), eng::TextHAlign::Right);
    EXPECT_EQ(txt->verticalAlignment(), eng::TextVAlign::Bottom);
    EXPECT_EQ(txt->textColor(), eng::Color4B(10, 20, 30, 40));
    EXPECT_EQ(txt->textAreaSize(), Size(200, 0));

    auto* bar = LayoutReader::findAs<eng::ui::LoadingBar>(root, "bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->percent(), 35);
    EXPECT_EQ(bar->direction(), eng::ui::LoadingBar::Direction::FromRight);
    EXPECT_EQ(bar->pictureName(), "pictures/listed.png");

    auto* scroll = LayoutReader::findAs<eng::ui::ScrollView>(root, "scroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->direction(), eng::ui::ScrollDirection::Horizontal);
    EXPECT_TRUE(scroll->isBounceEnabled());
    EXPECT_TRUE(scroll->isClippingEnabled());
    // The file asks for 300 by 50, but the inner container is not smaller than the view, so its
    // height is raised to 100.
    EXPECT_EQ(scroll->innerContainerSize(), Size(300, 100));
    // Children in the file go into the container that scrolls, not directly under the scroll view.
    EXPECT_EQ(LayoutReader::find(root, "inScroll")->parent(), scroll->innerContainer());

    auto* list = LayoutReader::findAs<eng::ui::ListView>(root, "list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemMargin(), 4);
    ASSERT_EQ(list->itemCount(), 2u);
    EXPECT_EQ(list->item(1)->name(), "item1");
    // Items are stacked down from the top of the 100 high list: the first covers 100 to 70, then
    // comes the margin of 4, so the second has its top edge at 66.
    EXPECT_EQ(list->item(0)->boundingBox().maxY(), 100);
    EXPECT_EQ(list->item(1)->boundingBox().maxY(), 66);

    EXPECT_EQ(MissingAssets::count(), 0u);
}

// The example in the format's documentation is a file the reader takes.
TEST_F(LayoutReaderTest, DocumentedExampleReads) {
    // Found relative to the resource folder, so moving either the resources or the docs breaks
    // this test.
    std::ifstream doc(std::string(DV_RESOURCE_DIR) + "/../docs/format-layout.md");
    ASSERT_TRUE(doc.good());
    std::stringstream text;
    text << doc.rdbuf();
    const std::string all = text.str();
    // Only the first block marked as json is read, and the marker has to be followed directly by a
    // line break.
    const std::size_t start = all.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = all.find("```", start + 8);
    ASSERT_NE(end, std::string::npos);
    eng::LogCapture log;
    // The opening marker is 8 characters long, three fence characters, "json" and the line break,
    // so the text starts at start + 8 and the same 8 come off its length.
    Widget* root = LayoutReader::readFromString(all.substr(start + 8, end - start - 8), "documented example");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(layoutLines(log), std::vector<std::string>{});
    EXPECT_NE(LayoutReader::findAs<eng::ui::Text>(root, "_labelCount"), nullptr);
}

TEST_F(LayoutReaderTest, FramePictureTakesTheFramesOriginalSize) {
    // The frame covers 20 by 18 in its sheet but was 24 by 24 before its empty border was trimmed.
    // The two sizes differ so that the check below can tell which one the image uses.
    eng::SpriteFrameCache::add(eng::SpriteFrame::create("tick.png", "sheet.png", nullptr,
                                                        eng::Rect(0, 0, 20, 18), false, Size(24, 24)));
    Widget* root = LayoutReader::readFromString(
        layout(R"({"type": "image", "picture": {"frame": "tick.png"}})"), "frame");
    auto* image = dynamic_cast<eng::ui::ImageView*>(root);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pictureSource(), eng::ui::PictureSource::Frame);
    EXPECT_EQ(image->pictureSize(), Size(24, 24));
}

// A picture that cannot be found does not fail the layout. The widget stays in the tree under its
// name with size 0 by 0, so lookups still work, and the file name is recorded.
TEST_F(LayoutReaderTest, MissingPictureLeavesAnEmptyImageAndIsRecorded) {
    Widget* root = LayoutReader::readFromString(
        layout(R"({"type": "panel", "children": [{"type": "image", "name": "gone",
                   "picture": {"file": "nope/missing.png"}}]})"),
        "missing picture");
    ASSERT_NE(root, nullptr);
    auto* image = LayoutReader::findAs<eng::ui::ImageView>(root, "gone");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pictureSize(), Size(0, 0));
    EXPECT_EQ(image->contentSize(), Size(0, 0));
    EXPECT_TRUE(MissingAssets::contains("nope/missing.png"));
}

// Extra members are not fatal, unlike a known member with a bad value, which refuses the whole
// layout. The two warnings differ: "colour" is no member at all, while "picture" exists but means
// nothing to a text.
TEST_F(LayoutReaderTest, UnknownOrMisplacedMembersAreSkippedWithAWarning) {
    eng::LogCapture log;
    Widget* root = LayoutReader::readFromString(
        layout(R"({"type": "text", "name": "t", "colour": [1, 2, 3], "picture": {"file": "x.png"},
                   "text": "kept"})"),
        "extras");
    auto* text = dynamic_cast<eng::ui::Text*>(root);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->string(), "kept");
    EXPECT_TRUE(log.contains("unknown member \"colour\" at root; skipped"));
    EXPECT_TRUE(log.contains("member \"picture\" at root is not used by a text; skipped"));
    // A skipped member is not acted on: had the picture been asked for, its name would have been
    // recorded as missing.
    EXPECT_FALSE(MissingAssets::contains("x.png"));
}

// Goes through the stages at which a file can be refused: finding it, parsing it, its header, then
// its widgets. Messages about widgets carry a path such as root/children[1], counted from 0.
TEST_F(LayoutReaderTest, BadFilesGiveNoneAndSayWhy) {
    struct Case {
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        {"layout/missing.json", "not found"},
        {"../layout/unknown_type.json", "not found"},
        {"layout/malformed.json", "is not JSON ("},
        {"layout/wrong_member_type.json", "at root/children[0]: member \"position\" must be [x, y]"},
        {"layout/children_not_array.json", "at root: member \"children\" must be an array of widgets"},
        {"layout/unknown_type.json", "at root/children[1]: unknown widget type \"spinner\""},
        {"layout/no_type.json", "at root/children[0]: widget has no \"type\""},
        {"layout/bad_picture.json", "member \"picture\" must be {\"file\": name} or {\"frame\": name}"},
        {"layout/wrong_format.json", "has no \"format\""},
        {"layout/wrong_version.json", "has \"version\" other than 1"},
        {"layout/deep_nesting.json", "widgets nest deeper than 32 levels"},
    };
    for (const Case& c : cases) {
        // Opened anew for each case, so a message left by an earlier file cannot satisfy the
        // check.
        eng::LogCapture log;
        EXPECT_EQ(LayoutReader::read(c.file), nullptr) << c.file;
        EXPECT_TRUE(log.contains(c.why)) << c.file << " should say: " << c.why;
        // Whatever the reason, the message also has to name the file, in quotes and just as the
        // caller passed it.
        EXPECT_TRUE(log.contains(std::string("layout \"") + c.file + "\"")) << c.file;
    }
    // Nothing was made for a refused file: no picture asked for, no widget.
    EXPECT_EQ(eng::TextureCache::count(), 0u);
    EXPECT_EQ(MissingAssets::count(), 0u);
    // The pool has not been drained here, so a half-built widget waiting in it would still be
    // counted.
    EXPECT_EQ(harness_.liveNow(), harness_.liveBaseline());
    // A refused file leaves no entry in the cache, not even one that parsed as JSON and failed on
    // its widgets.
    EXPECT_EQ(LayoutReader::cachedFileCount(), 0u);
}

// The counterpart of deep_nesting.json above: a tree that goes right up to the limit of 32 levels
// must load in full, down to its last widget.
TEST_F(LayoutReaderTest, DeepestAllowedTreeLoads) {
    Widget* root = LayoutReader::read("layout/deepest_allowed.json");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(LayoutReader::find(root, "level32"), nullptr);
}

// Brackets nested far beyond any stack's depth are read without recursion
// and refused by the parse; nesting within its limit reaches the reader.
TEST_F(LayoutReaderTest, PathologicalNestingIsRefusedWithoutCrashing) {
    const std::size_t depth = 200000;
    // The parser allows 512 levels. The header object and the panel add up to two more, so 502 at
    // most, which parses and leaves the refusal to the reader.
    const std::size_t allowed = 500;
    struct Case {
        const char* name;
        std::string json;
        const char* why;
    };
    // The text in brackets is the parser's own reason, and "Nested" begins its depth error. The
    // unclosed row expects no particular reason, because an object directly inside an object's
    // opening brace is a syntax error already at the second character.
    const Case cases[] = {
        {"root of arrays", layout(std::string(depth, '[') + std::string(depth, ']')), "is not JSON (Nested"},
        {"member of arrays",
         layout(R"({"type": "panel", "position": )" + std::string(depth, '[') + std::string(depth, ']') +
                "}"),
         "is not JSON (Nested"},
        {"unclosed", std::string(depth, '{'), "is not JSON"},
        {"root of arrays within the limit", layout(std::string(allowed, '[') + std::string(allowed, ']')),
         "a widget must be an object"},
        {"member of arrays within the limit",
         layout(R"({"type": "panel", "position": )" + std::string(allowed, '[') + std::string(allowed, ']') +
                "}"),
         "member \"position\" must be [x, y]"},
    };
    for (const Case& c : cases) {
        eng::LogCapture log;
        EXPECT_EQ(LayoutReader::readFromString(c.json, c.name), nullptr) << c.name;
        EXPECT_TRUE(log.contains(c.why)) << c.name;
    }
}

// Each row sets one member of a text widget to a value of the wrong type, length or range, and the
// whole layout must be refused with a message that tells what is allowed.
TEST_F(LayoutReaderTest, WrongTypesAndRangesTable) {
    struct Case {
        const char* member;
        // Raw JSON, pasted in as it stands, so a string value needs its own quotes.
        const char* value;
        const char* why;
    };
    // "color" is there twice, for a missing component and for one above 255. The rotation 1e300 is
    // valid JSON and fits a double, but it is far beyond what a float can hold.
    const Case cases[] = {
        {"name", "7", "\"name\" must be a string"},
        {"tag", "1.5", "\"tag\" must be an integer"},
        {"z", "\"front\"", "\"z\" must be an integer"},
        {"anchor", "[0.5]", "\"anchor\" must be [x, y]"},
        {"scale", "\"big\"", "\"scale\" must be a number or [x, y]"},
        {"size", "[-1, 5]", "\"size\" must be [width, height], neither below 0"},
        {"visible", "1", "\"visible\" must be true or false"},
        {"opacity", "300", "\"opacity\" must be an integer from 0 to 255"},
        {"color", "[1, 2]", "\"color\" must be [r, g, b]"},
        {"color", "[1, 2, 256]", "\"color\" must be [r, g, b]"},
        {"fontSize", "0", "\"fontSize\" must be a number above 0"},
        {"hAlign", "\"middle\"", "\"hAlign\" must be \"left\", \"center\" or \"right\""},
        {"textColor", "[1, 2, 3]", "\"textColor\" must be [r, g, b, a]"},
        {"rotation", "1e300", "\"rotation\" must be a number of degrees"},
    };
    for (const Case& c : cases) {
        // The row for "opacity" becomes {"type": "text", "opacity": 300}. The type has to be text:
        // "fontSize", "hAlign" and "textColor" belong to it, and a member that a widget does not
        // use is skipped with a warning instead of being refused.
        const std::string json =
            layout(std::string(R"({"type": "text", ")") + c.member + "\": " + c.value + "}");
        eng::LogCapture log;
        EXPECT_EQ(LayoutReader::readFromString(json, "table"), nullptr) << c.member << " = " << c.value;
        EXPECT_TRUE(log.contains(c.why)) << c.member << " = " << c.value;
    }
}

}  // namespace
