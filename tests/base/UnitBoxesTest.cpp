// The unit boxes from the packaged layout: the type's box, one soldier's box
// with its health colours, and the box of a type with a weapon that the
// attack's unit bar, the profile and the duel page build their cells from.

#include <gtest/gtest.h>

#include <string>

#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "core/HHelper.h"
#include "core/SceneManager.h"
#include "engine/FixtureAssets.h"
#include "engine/Layer.h"
#include "engine/MissingAssets.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Harness.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

namespace {

using eng::ui::ImageView;
using eng::ui::LayoutReader;
using eng::ui::Widget;

// The box widgets are built from packaged layouts and frames, so the fixture points the resource
// root at the real resource directory and loads the icon sheet first. The missing-asset list is
// cleared on both sides of a test, so the count one test checks holds nothing left by another.
class UnitBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::MissingAssets::clear();
        // A fatal failure in SetUp keeps the test body from running, so a sheet that fails to load
        // shows up here and not as a row of wrong icon names.
        ASSERT_TRUE(eng::SpriteFrameCache::addFrameList("units/units_icons.plist"));
    }
    void TearDown() override {
        HHelper::ClearAll();
        eng::SpriteFrameCache::clear();
        eng::MissingAssets::clear();
    }

    // A box without the icon child gives a marker string instead of a null access, so the
    // comparison fails with a readable value.
    static std::string iconOf(Widget* box) {
        auto* icon = LayoutReader::findAs<ImageView>(box, UnitFactory::kBoxIcon);
        return icon ? icon->pictureName() : "<no icon>";
    }
    // What the player sees of a text: the mirroring label SetText made.
    static bool textShown(Widget* box, const std::string& name) {
        // Visibility is asked of the label that GetNodeByText returns for the text, not of the
        // text widget itself. A box that has no text of that name counts as not shown.
        auto* text = LayoutReader::findAs<eng::ui::Text>(box, name);
        return text && HHelper::GetNodeByText(text)->isVisible();
    }

    // Members are built in order and destroyed in reverse, so the harness exists before the
    // resource root is set and outlives it.
    eng::testing::Harness harness_;
    eng::testing::ResourceRoot root_{DV_RESOURCE_DIR};
};

TEST_F(UnitBoxesTest, WeaponBoxShowsTheWeaponAndTypeIconOverTheTypeBox) {
    struct Case {
        std::string type, weapon, frame;
    };
    for (const Case& c :
         {Case{"male", "pistol", "pistol_male_icon.png"}, Case{"female", "uzi", "uzi_female_icon.png"},
          Case{"male", "bazooka", "bazooka_male_icon.png"}}) {
        Widget* box = UnitFactory::CreateItemByWeapon(c.type, c.weapon, true, 0);
        ASSERT_NE(box, nullptr) << c.weapon;
        EXPECT_EQ(iconOf(box), c.frame);
        // The unit bar and the profile reach these children of every card.
        EXPECT_NE(LayoutReader::find(box, UnitFactory::kBoxBack), nullptr);
        EXPECT_NE(LayoutReader::find(box, UnitFactory::kBoxFrame), nullptr);
        // The name and the health bar belong to a single soldier's box, so a box made from a type
        // and a weapon must not have them at all, while the cost text and money icon may exist but
        // stay hidden.
        EXPECT_EQ(LayoutReader::find(box, "lblName"), nullptr);
        EXPECT_EQ(LayoutReader::find(box, "progressHealth"), nullptr);
        EXPECT_FALSE(textShown(box, "lblCost"));
        EXPECT_FALSE(LayoutReader::find(box, "imgMoneyIcon")->isVisible());
    }
    // Every frame the packaged weapons give a unit type exists.
    EXPECT_EQ(eng::MissingAssets::count(), 0u) << eng::MissingAssets::names().front();
}

TEST_F(UnitBoxesTest, TypeBoxShowsPriceAndTimeUnlessHidden) {
    Widget* box = UnitFactory::CreateItem("female", false, 250, 90);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(iconOf(box), "unit_female.png");
    EXPECT_TRUE(textShown(box, "lblCost"));
    EXPECT_EQ(LayoutReader::findAs<eng::ui::Text>(box, "lblCost")->string(), "250");
    // The time goes in as seconds: 90 is one minute and 30 seconds.
    EXPECT_EQ(LayoutReader::findAs<eng::ui::Text>(box, "lblTime")->string(), "1m 30s");
    EXPECT_TRUE(LayoutReader::find(box, "imgTimeIcon")->isVisible());
    EXPECT_EQ(iconOf(UnitFactory::CreateItem("male", false, 0, 0)), "unit_male.png");
}

TEST_F(UnitBoxesTest, SoldierBoxColoursItsHealthAndNeverDividesByZero) {
    eng::Layer* layer = eng::Layer::create();
    // The RefPtr takes its own reference, so the creator's one is released at once and the pointer
    // is left as the owner that frees the world.
    eng::RefPtr<SceneManager> world(new SceneManager(nullptr, layer, nullptr, nullptr, nullptr, nullptr));
    world->release();
    struct Case {
        float current, total, percent;
        std::string picture;
    };
    // The bar never goes under 10 percent: 5 of 100 would be 5 but shows 10. A total of 0 takes
    // the same floor and the red fill instead of dividing by zero.
    for (const Case& c : {Case{100, 100, 100, "ui/unit_box/health_fill.png"},
                          Case{50, 100, 50, "progress/hospital_Loading_bar_fill_yellow.png"},
                          Case{5, 100, 10, "progress/hospital_Loading_bar_fill_red.png"},
                          Case{5, 0, 10, "progress/hospital_Loading_bar_fill_red.png"}}) {
        eng::RefPtr<Unit> unit(new Unit(world.get(), 7, "female", "Rana", 1, {3, 3}));
        unit->release();
        unit->SetTotalHealth(c.total);
        // The qualified call runs the base class setter directly, so nothing a unit adds on top of
        // a health change takes part and only the number is set.
        unit->IGameObj::SetCurrentHealth(c.current);
        Widget* box = UnitFactory::CreateItem(unit.get(), true, 0, 0);
        ASSERT_NE(box, nullptr);
        auto* bar = LayoutReader::findAs<eng::ui::LoadingBar>(box, "progressHealth");
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->percent(), c.percent) << c.current << "/" << c.total;
        EXPECT_EQ(bar->pictureName(), c.picture) << c.current << "/" << c.total;
        EXPECT_EQ(LayoutReader::findAs<eng::ui::Text>(box, "lblName")->string(), "Rana");
        // The unit was given no weapon, and its icon is then the pistol picture for its type.
        EXPECT_EQ(iconOf(box), "pistol_female_icon.png");
    }
    // The cast picks the overload that takes a soldier, since a bare nullptr could also be meant
    // for the one that takes a type name.
    EXPECT_EQ(UnitFactory::CreateItem(static_cast<Unit*>(nullptr), true, 0, 0), nullptr);
}

}  // namespace
