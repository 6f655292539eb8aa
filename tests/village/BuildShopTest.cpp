// The build shop of a running home, through taps: what the office level
// offers and refuses, placing a chosen type as a pending building, confirming
// and cancelling it, building it with bought oil, and the new-item flags
// behind the badges.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/Building.h"
#include "base/GemManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "core/TileListPanel.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInjection.h"
#include "village/support/RunningHome.h"

namespace {

using villagetests::homeRecord;
using villagetests::RunningHome;

// Each test starts a home from a small record and works the shop through its widgets. The helpers
// build on each other: openShop gives the window, selectTab brings up a category, part finds a
// piece of a tile, and placeFromShop runs all three and returns the building left pending, which
// pendingButton then confirms or cancels.
class BuildShopTest : public RunningHome {
protected:
    // The office at level 2 (the default record) and, when asked, a bank.
    void start(bool withBank = false) {
        // The array stays open here, so that the bank can be added before the closing bracket goes
        // on below.
        std::string structures = R"([{"type": "office", "id": 1, "level": 2, "loc_x": 20, "loc_y": 20})";
        if (withBank) structures += R"(, {"type": "bank", "id": 2, "level": 1, "loc_x": 10, "loc_y": 10})";
        startWith(homeRecord(structures + "]"));
    }

    // Taps the shop button and lets the window pop in.
    ModalLayer* openShop() {
        EXPECT_TRUE(eng::ui::tapWidget(home->shopButton));
        // Taps on tabs and tiles come after this wait, when the window has finished opening.
        harness.stepSeconds(1.6);
        return home->shopWindow.get();
    }
    // Looks only at the window's direct children and gives null when none is a tab view.
    TabView* tabsOf(ModalLayer* shop) {
        for (eng::Node* child : shop->children())
            if (auto* tabs = dynamic_cast<TabView*>(child)) return tabs;
        return nullptr;
    }
    // The id is a position in the tab row and must be in range: bank is under 0, turret under 1,
    // gasstation under 2 and fountain under 3. The result tells whether the tap landed, not which
    // pane is showing.
    bool selectTab(ModalLayer* shop, int id) {
        TabView* tabs = tabsOf(shop);
        if (!tabs) return false;
        const bool tapped = eng::ui::tapWidget(tabs->GetTabItems()[static_cast<std::size_t>(id)]);
        harness.stepSeconds(1.1);
        return tapped;
    }
    // Null when the type has no tile, or when the tile has no part of that name.
    eng::ui::Widget* part(const std::string& type, const char* name) {
        eng::ui::Widget* tile = home->shopTiles[type].get();
        return tile ? eng::ui::LayoutReader::find(tile, name) : nullptr;
    }
    // The pending building's accept (true) or cancel button.
    static eng::MenuItemSprite* pendingButton(Building* building, bool accept) {
        if (!building || !building->pendingOptionsMenu) return nullptr;
        const auto& items = building->pendingOptionsMenu->children();
        // The two buttons are told apart by position alone, cancel first and accept second, so a
        // menu of any other size gives null rather than a wrong button.
        if (items.size() != 2) return nullptr;
        return dynamic_cast<eng::MenuItemSprite*>(items[accept ? 1 : 0]);
    }
    // Stops with null at the first step that fails. The new building is not handed back by the
    // shop; it is read from the world's selection one frame after the tap, and is still pending
    // then.
    Building* placeFromShop(int tab, const std::string& type) {
        ModalLayer* shop = openShop();
        if (!shop || !selectTab(shop, tab)) return nullptr;
        if (!eng::ui::tapWidget(part(type, TileListPanel::kTileOkButton))) return nullptr;
        harness.stepFrames(1);
        return dynamic_cast<Building*>(world->selectedObject);
    }
};

TEST_F(BuildShopTest, TheShopListsEveryOfferedTypeButTheOfficeInItsCategory) {
    start();
    ModalLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    std::set<std::string> listed;
    for (const auto& [type, tile] : home->shopTiles)
        if (tile.get()) listed.insert(type);
    std::set<std::string> offered;
    const rapidjson::Document& table = StructureManager::getStructuresInfo();
    // The expected set is worked out from the structure table itself, so a type added to the table
    // needs no change here. An office level of 999 or more at level 1 marks a type that is not for
    // sale, as with the bridge.
    for (auto it = table.MemberBegin(); it != table.MemberEnd(); ++it) {
        const std::string type = it->name.GetString();
        if (type != "office" && StructureManager::getLevelValue(type, 1, "office_level") < 999)
            offered.insert(type);
    }
    // Comparing whole sets catches both a missing tile and one too many.
    EXPECT_EQ(listed, offered);
    EXPECT_EQ(listed.count("bridge"), 0u);
    EXPECT_EQ(listed.count("office"), 0u);

    TabView* tabs = tabsOf(shop);
    ASSERT_NE(tabs, nullptr);
    const std::vector<eng::Node*> panes = tabs->GetContents();
    ASSERT_EQ(panes.size(), 4u);
    // Climbs from the tile through its parents until it meets the pane. If the pane is not a tile
    // list, the cast gives null, which no parent equals, so the answer is false.
    const auto inPane = [&](const std::string& type, int pane) {
        auto* panel = dynamic_cast<TileListPanel*>(panes[static_cast<std::size_t>(pane)]);
        eng::ui::Widget* tile = home->shopTiles[type].get();
        for (eng::Node* n = tile; n; n = n->parent())
            if (n == panel) return true;
        return false;
    };
    // One type stands for each of the four categories.
    EXPECT_TRUE(inPane("bank", 0));
    EXPECT_TRUE(inPane("turret", 1));
    EXPECT_TRUE(inPane("gasstation", 2));
    EXPECT_TRUE(inPane("fountain", 3));
}

TEST_F(BuildShopTest, OpeningTheShopSelectsTheFirstTabAndPointsTheTutorialAtItsTiles) {
    start();
    std::vector<std::string> events;
    for (const std::string* name :
         {&EventManager::TabHeaderClicked, &EventManager::ShopTabFunctionDefense,
          &EventManager::ShopBtnFunctionSmallBusiness, &EventManager::ShopBtnFunctionHospital,
          &EventManager::ShopBtnFunctionRoad, &EventManager::ShopBtnFunctionWeaponry}) {
        // The listener keeps its own copy of the name, to label what it records after the loop has
        // moved on.
        const std::string event = *name;
        // A tab event is noted with the tab's name, and a pointing event with whether it carried a
        // node. Other payloads are not recorded.
        EventManager::Listen(event, [&events, event](IArg* payload) {
            if (auto* tab = dynamic_cast<TabScrollerArg*>(payload)) {
                events.push_back(event + " " + tab->tabName);
            } else if (auto* node = dynamic_cast<NodeNameArg*>(payload)) {
                events.push_back(event + (node->node ? " node" : " none"));
            }
        });
    }
    ASSERT_NE(openShop(), nullptr);
    // The order matters too: the tab is selected before the five pointing events, and each of
    // those must carry a real node. Opening the shop raises them all without a further tap.
    EXPECT_EQ(events,
              (std::vector<std::string>{"TabHeaderClicked OthersTab", "ShopTabFunctionDefense node",
                                        "ShopBtnFunctionSmallBusiness node", "ShopBtnFunctionHospital node",
                                        "ShopBtnFunctionRoad node", "ShopBtnFunctionWeaponry node"}));
}

TEST_F(BuildShopTest, APendingBuildingLeftByTheSceneIsReleasedWithIt) {
    start();
    Building* fountain = placeFromShop(3, "fountain");
    ASSERT_NE(fountain, nullptr);
    // Weak references watch both objects without keeping them alive, which a counted reference
    // would do.
    eng::WeakRef<Building> weak(fountain);
    eng::WeakRef<VillageScene> homeWeak(home);
    home->cleanUp();
    SceneLoader::getInstance()->Switch(eng::Scene::create());
    VillageScene::scene = nullptr;
    harness.stepSeconds(5);
    // Checked before the building, because a home that is still alive could rightly be holding it.
    ASSERT_TRUE(homeWeak.expired()) << "the switch must end the home for this test";
    EXPECT_TRUE(weak.expired());
}

TEST_F(BuildShopTest, WithoutAnOfficeTheShopOpensWithEveryTileLocked) {
    startWith(homeRecord("[]"));
    std::vector<std::string>& shown = watchToasts();
    ModalLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(home->shopTiles.empty());
    // The bank asks for office level 1, the lowest there is, and even that is not met without an
    // office. It is in the first tab, so no tab has to be selected.
    EXPECT_TRUE(eng::ui::tapWidget(part("bank", TileListPanel::kTileOkButton)));
    EXPECT_EQ(shown, std::vector<std::string>{Lang::getString("building_office_level_required")});
    EXPECT_FALSE(world->pendingPlacement);
}

TEST_F(BuildShopTest, ATilesInfoButtonShowsTheTitleAndTheOfficeLevelNeeded) {
    start();
    ModalLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(eng::ui::tapWidget(part("bank", TileListPanel::kTileInfoButton)));
    ModalLayer* info = topWindow();
    ASSERT_NE(info, nullptr);
    // If no info window had opened, the shop itself would be the top one and the checks below
    // would look in the wrong place.
    ASSERT_NE(info, shop);
    EXPECT_EQ(info->contentSize(), eng::Size(300, 420));
    auto* title = dynamic_cast<eng::ui::Text*>(eng::ui::LayoutReader::find(info, "_labelTitle"));
    auto* level = dynamic_cast<eng::ui::Text*>(eng::ui::LayoutReader::find(info, "_labelRequireIndo"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(level, nullptr);
    // The words are read from the label that GetNodeByText returns for the layout's text, not from
    // the layout's text itself.
    auto* titleShown = dynamic_cast<eng::Label*>(HHelper::GetNodeByText(title));
    auto* levelShown = dynamic_cast<eng::Label*>(HHelper::GetNodeByText(level));
    ASSERT_NE(titleShown, nullptr);
    ASSERT_NE(levelShown, nullptr);
    // The title is looked up under the current language's key, so the check does not depend on
    // which language the home runs in.
    EXPECT_EQ(titleShown->string(),
              StructureManager::getStructureInfo("bank")["title_" + Lang::GetLangKey()].GetString());
    // The level follows the text directly, with no space added between them.
    EXPECT_EQ(levelShown->string(), Lang::getString("office_level") + "1");
}

TEST_F(BuildShopTest, LockedAndFullTilesSayWhyAndPlaceNothing) {
    start(true);
    std::vector<std::string>& shown = watchToasts();
    ModalLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    // A bank is built and office level 2 allows one.
    EXPECT_TRUE(eng::ui::tapWidget(part("bank", TileListPanel::kTileOkButton)));
    ASSERT_TRUE(selectTab(shop, 2));
    // The hotel needs office level 3.
    EXPECT_TRUE(eng::ui::tapWidget(part("hotel", TileListPanel::kTileOkButton)));
    // Tapping the tile's background is refused with the same text as its button, so the three taps
    // give three texts in this order.
    EXPECT_TRUE(eng::ui::tapWidget(part("hotel", TileListPanel::kTileBackground)));
    EXPECT_EQ(shown, (std::vector<std::string>{Lang::getString("building_maximum_reached"),
                                               Lang::getString("building_office_level_required"),
                                               Lang::getString("building_office_level_required")}));
    EXPECT_FALSE(world->pendingPlacement);
    // A refusal leaves the shop open, while a successful choice closes it.
    EXPECT_NE(home->shopWindow.get(), nullptr);
}

TEST_F(BuildShopTest, AChosenTypeWaitsOnTheMapUntilConfirmedAndThenBuilds) {
    start();
    // Counted before the shop opens, so the one building added at the end can only be the turret.
    const std::size_t owned = home->ownBuildings.size();
    Building* turret = placeFromShop(1, "turret");
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->type, "turret");
    EXPECT_TRUE(turret->pendingMode);
    EXPECT_TRUE(world->pendingPlacement);
    EXPECT_EQ(home->shopWindow.get(), nullptr) << "the shop closes";
    const eng::Vec2 centre = world->getRelativeScreenCenter();
    // The building goes to the middle of the screen, but no further than 38 on either axis: a
    // centre at (45, 20) would put it at (38, 20).
    EXPECT_EQ(turret->getLocation(), eng::Vec2(std::min(centre.x, 38.0f), std::min(centre.y, 38.0f)));

    // The shop button waits while a building is pending.
    EXPECT_TRUE(eng::ui::tapWidget(home->shopButton));
    EXPECT_EQ(home->shopWindow.get(), nullptr);

    // A turret showing the fault would refuse the accept below, and the test would fail for the
    // wrong reason.
    ASSERT_FALSE(turret->faultShown) << "the centre must be free for this test";
    // Read just before the accept, so the difference is exactly what confirming takes.
    const int oil = OilManager::oil;
    eng::MenuItemSprite* accept = pendingButton(turret, true);
    ASSERT_NE(accept, nullptr);
    accept->activate();
    harness.stepSeconds(0.5);
    EXPECT_FALSE(turret->pendingMode);
    EXPECT_FALSE(world->pendingPlacement);
    EXPECT_EQ(OilManager::oil, oil - StructureManager::getLevelValue("turret", 1, "cost"));
    EXPECT_TRUE(sent("ns=StructureManager&m=execCommandOnStructure&op=buildStructure"));
    ASSERT_EQ(home->ownBuildings.size(), owned + 1);
    // The pending object itself becomes the owned building, at the end of the list; it is not
    // replaced by a new one.
    EXPECT_EQ(home->ownBuildings.back().get(), turret);
    EXPECT_TRUE(world->buildings.contains(turret));
}

TEST_F(BuildShopTest, APlacementOnAnotherBuildingCannotBeConfirmed) {
    start();
    std::vector<std::string>& shown = watchToasts();
    Building* turret = placeFromShop(1, "turret");
    ASSERT_NE(turret, nullptr);
    // The fault is set directly instead of moving the turret onto the office, so only the answer
    // to the accept button is tested.
    turret->showFault();
    pendingButton(turret, true)->activate();
    EXPECT_EQ(shown, std::vector<std::string>{Lang::getString("cannot_put_here")});
    // The refusal does not cancel the placement: the turret goes on waiting.
    EXPECT_TRUE(turret->pendingMode);
    EXPECT_TRUE(world->pendingPlacement);
}

TEST_F(BuildShopTest, ACancelledPlacementLeavesNothingBehind) {
    start();
    const std::size_t owned = home->ownBuildings.size();
    Building* fountain = placeFromShop(3, "fountain");
    ASSERT_NE(fountain, nullptr);
    // Placing leaves the turret's counterpart here outside the owned list, so after a cancel no
    // reference to it may remain.
    eng::WeakRef<Building> weak(fountain);
    pendingButton(fountain, false)->activate();
    harness.stepFrames(2);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(world->pendingPlacement);
    EXPECT_EQ(home->ownBuildings.size(), owned);
    // The building is gone by now, so the selection must not still point at it.
    EXPECT_EQ(world->selectedObject, nullptr);
}

TEST_F(BuildShopTest, ABuildShortOfOilIsFinishedWithBoughtOil) {
    start();
    Building* turret = placeFromShop(1, "turret");
    ASSERT_NE(turret, nullptr);
    const int cost = StructureManager::getLevelValue("turret", 1, "cost");
    // Leaves the player exactly 150 short. With a cost of 1000 that would be 850 in hand.
    OilManager::oil = cost - 150;
    pendingButton(turret, true)->activate();
    EXPECT_TRUE(turret->pendingMode) << "waits for the purchase";
    ModalLayer* box = topWindow();
    ASSERT_NE(box, nullptr);
    // Accepting the box buys the oil and also finishes the build, with no second tap on the
    // turret's accept button.
    ASSERT_TRUE(answerBox(box, true));
    EXPECT_EQ(GemManager::gems, 54);
    // The 150 bought fills the gap and the build then takes the full cost: cost - 150 + 150 - cost
    // = 0.
    EXPECT_EQ(OilManager::oil, 0);
    EXPECT_FALSE(turret->pendingMode);
    EXPECT_FALSE(world->pendingPlacement);
    harness.stepSeconds(0.5);
    // The server is told of both steps, the purchase with the missing amount and then the build.
    EXPECT_TRUE(sent("ns=UserManager&m=buyMissingOil&amount=150"));
    EXPECT_TRUE(sent("ns=StructureManager&m=execCommandOnStructure&op=buildStructure"));
    EXPECT_NE(std::find(home->ownBuildings.begin(), home->ownBuildings.end(), turret),
              home->ownBuildings.end());
}

TEST_F(BuildShopTest, TheNewItemFlagsFollowWhatCanStillBeBuilt) {
    start();
    // Office level 2 leaves something to build in every category.
    EXPECT_EQ(home->shopNewItem, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_NE(home->shopBadge, nullptr);
    // With nothing left (a table that offers only the office), the badge goes.
    StructureManager::reset();
    // The road, open from office level 1, and the bridge, at 999, are in the table to show that
    // neither raises a flag.
    ASSERT_TRUE(StructureManager::setStructuresInfoText(
        R"({"office": {"maxLevel": 2, "upgrades": {"1": {"office_level": 1}}},
            "road": {"category": "other", "number_allowed": {"0": 9}, "upgrades": {"1": {"office_level": 1}}},
            "bridge": {"category": "other", "number_allowed": {"0": 9}, "upgrades": {"1": {"office_level": 999}}}})"));
    // The table was changed under a running home, so the flags are worked out again by a direct
    // call.
    home->checkNewShopItems();
    EXPECT_EQ(home->shopNewItem, (std::array<bool, 4>{false, false, false, false}));
    // The badge is removed once all four flags are down, not merely hidden.
    EXPECT_EQ(home->shopBadge, nullptr);
}

}  // namespace
