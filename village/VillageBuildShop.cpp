// The build shop: the home's catalogue of building types in four tabs, the
// small info page of a tile, placing a chosen type as a pending building,
// confirming it, and the "new item" flags behind the shop button's badge.
//
// The shop is rebuilt from the current table, office level and building
// list on every opening; a tile keeps the values of the moment the shop was
// opened.

#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "base/Building.h"
#include "base/BuildingFactory.h"
#include "base/StructureManager.h"
#include "base/UpgradeLookup.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "core/TileListPanel.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextMetrics.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "shop";
// A required office level at or above this means "never offered".
constexpr int kNeverOffered = 999;

// The value is compared with the table's "category" text, the title key is looked up through Lang
// for the tab header, and the tab name travels with the header's click event. The order of
// kCategories also orders the panels, the headers and the shopNewItem flags, and openBuildShop
// tests positions 1 and 2 by number, so a reordering must change those tests too.
struct Category {
    const char* value;
    const char* titleKey;
    const char* tabName;
};
// Index 1..4 of the shop; index 0 is a category the shop does not know.
const std::array<Category, 4> kCategories = {{
    {"other", "other_buildings", "OthersTab"},
    {"defense", "defensive_buildings", "DefenseTab"},
    {"small_business", "small_business_buildings", "SmallBusinessTab"},
    {"decoration", "decoration_buildings", "DecorationTab"},
}};

// The answer is the position plus one: "defense" gives 2. Unknown text gives 0, and so does the
// empty text textOf returns for a missing category, so callers test for more than 0 before they
// subtract one to index an array.
int categoryIndex(const std::string& category) {
    for (std::size_t i = 0; i < kCategories.size(); ++i)
        if (category == kCategories[i].value) return static_cast<int>(i) + 1;
    return 0;
}

// A missing member, or an object that is none, gives a shared null value, so lookups can be nested
// without checks between them. The answer is a reference into the table or to that static null,
// not a copy.
const rapidjson::Value& memberOf(const rapidjson::Value& object, const char* name) {
    static const rapidjson::Value null;
    if (!object.IsObject()) return null;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? null : it->value;
}

int intOf(const rapidjson::Value& value) {
    return UpgradeLookup::clampedInt(value);
}

// The table may be the home record's: its titles and descriptions are shown.
std::string textOf(const rapidjson::Value& value) {
    return value.IsString() ? eng::toValidUtf8(std::string_view(value.GetString(), value.GetStringLength()))
                            : std::string();
}

// Without an office the level is 0, so a type that requires level 1 or more counts as out of
// reach.
int officeLevel() {
    Building* office = StructureManager::getOffice();
    return office ? office->level : 0;
}

// Counted afresh on each call, which lets placeNewBuilding test the limit again after the tile's
// own count has been taken.
int builtCount(const std::string& type) {
    return static_cast<int>(StructureManager::getBuildingsByType(type).size());
}

}  // namespace

// Gathers what a tile, its info page and the placement need into one value, so that their handlers
// can keep a copy instead of pointing into the table. openBuildShop and checkNewShopItems both go
// through here and so judge a type by the same numbers.
VillageScene::ShopEntry VillageScene::shopEntryOf(const std::string& type, const rapidjson::Value& entry) {
    ShopEntry item;
    item.type = type;
    // Price, time and required office level are those of upgrade "1", the first level a new
    // building reaches.
    const rapidjson::Value& first = memberOf(memberOf(entry, "upgrades"), "1");
    item.requiredOfficeLevel = intOf(memberOf(first, "office_level"));
    item.officeLevel = officeLevel();
    // The limit depends on the office: at office level 3 it is the number stored under "3" in
    // number_allowed.
    item.allowed =
        intOf(memberOf(memberOf(entry, "number_allowed"), std::to_string(item.officeLevel).c_str()));
    // The language key completes the member name, so a key of "en" would read "title_en". The
    // temporary string behind c_str() lives until the end of the statement, and textOf returns a
    // copy, so nothing refers to it afterwards.
    item.title = textOf(memberOf(entry, ("title_" + Lang::GetLangKey()).c_str()));
    item.price = intOf(memberOf(first, "cost"));
    item.buildTime = intOf(memberOf(first, "time"));
    item.category = categoryIndex(textOf(memberOf(entry, "category")));
    item.description = textOf(memberOf(entry, ("desc_" + Lang::GetLangKey()).c_str()));
    item.built = builtCount(type);
    return item;
}

// The tiles are made first, the tab headers second and the tabs are joined last, because the
// header callbacks need the finished panels and the turret's tile.
void VillageScene::openBuildShop() {
    if (!sceneManager) return;
    HHelper::ClearAll();
    ModalLayer* window = sceneManager->createModalLayer(false);
    if (!window) return;
    window->setTitle("");
    window->setSize(850, 500);
    // Kept so that placeNewBuilding can close the shop once a chosen type has been placed.
    shopWindow = window;

    TabView* tabs = TabView::create(eng::Size(820, 80), eng::Size(820, 400), 0, 1.0f, 20.0f);
    tabs->SetMainTabImages();
    // One panel for each category, in the order of kCategories, so the same index serves panel,
    // header and flag.
    std::array<TileListPanel*, 4> panels{};
    for (TileListPanel*& panel : panels)
        panel =
            TileListPanel::create(eng::Size(820, 390), 2, -2, TileListPanel::ScrollDirection::Horizontal, 30);
    tabs->setAnchor(eng::Vec2(0, 0));
    tabs->setPosition(0, 8);
    window->addChild(tabs, 10);

    // The map still holds the tiles of the previous opening, and a type that is skipped this time
    // would keep its old entry.
    shopTiles.clear();
    eng::Node* hospitalTile = nullptr;
    eng::Node* turretTile = nullptr;
    eng::Node* roadTile = nullptr;
    eng::Node* weaponryTile = nullptr;
    const rapidjson::Document& table = StructureManager::getStructuresInfo();
    for (auto it = table.MemberBegin(); it != table.MemberEnd(); ++it) {
        const std::string type(it->name.GetString(), it->name.GetStringLength());
        if (type == "office") continue;
        const ShopEntry item = shopEntryOf(type, it->value);
        if (item.requiredOfficeLevel >= kNeverOffered) continue;
        // A type above the office's level still gets its tile; this flag goes to the tile, while
        // wireShopTile makes the tap answer with an error.
        const bool inLevel = item.officeLevel >= item.requiredOfficeLevel;
        eng::ui::Widget* tile =
            TileListPanel::CreateNormalTileItem(item.title, item.built, item.allowed, type + "-icon.png",
                                                item.price, item.buildTime, inLevel, nullptr);
        if (!tile) continue;
        // Categories count from 1 and panels from 0: a "defense" type has category 2 and goes into
        // panels[1].
        if (item.category > 0) panels[static_cast<std::size_t>(item.category - 1)]->PushNewItem(tile);
        shopTiles[type] = tile;
        // These four tiles are handed to the events at the end. A pointer stays null when the
        // table lacks the type or the type is not offered.
        if (type == "hospital") hospitalTile = tile;
        if (type == "turret") turretTile = tile;
        if (type == "road") roadTile = tile;
        if (type == "weaponry") weaponryTile = tile;
        wireShopTile(tile, item);
    }

    const eng::WeakRef<eng::Node> turret(turretTile);
    std::array<TabItem*, 4> headers{};
    for (std::size_t i = 0; i < kCategories.size(); ++i) {
        headers[i] = TabItem::create(static_cast<int>(i), Lang::getString(kCategories[i].titleKey),
                                     eng::Size(188, static_cast<float>(80 / 1.7)), "tabview/SelectedItem.png",
                                     "tabview/SelectedItem.png", nullptr);
        // The flags come from the last checkNewShopItems, so the headers show the state at the
        // moment of opening.
        if (shopNewItem[i]) {
            if (eng::Sprite* badge = eng::Sprite::createWithFrameName("newItem.png")) {
                badge->setAnchor(eng::Vec2(0.5f, 0.5f));
                badge->setPosition(660, 70);
                headers[i]->addChild(badge, 10);
            }
        }
        const std::string tabName = kCategories[i].tabName;
        // Header and panel are held weakly: the callback belongs to the header itself, and a
        // strong reference would make the header keep itself alive.
        const eng::WeakRef<TabItem> header(headers[i]);
        const eng::WeakRef<eng::Node> panel(panels[i]);
        // The event for the defense or small business tab goes out before the general
        // TabHeaderClicked. The downcast of the panel is valid because the reference was made from
        // panels[i], and a null stays null through it.
        headers[i]->SetCallBack([i, tabName, header, panel, turret] {
            if (i == 1)
                EventManager::Raise(EventManager::TabClickOnDefenseToSelectItem,
                                    new NodeNameArg(turret.get(), ""), true);
            if (i == 2)
                EventManager::Raise(EventManager::TabClickOnSmallBusinessToSelectItem1,
                                    new NodeNameArg(header.get(), ""), true);
            EventManager::Raise(EventManager::TabHeaderClicked,
                                new TabScrollerArg(tabName, static_cast<TileListPanel*>(panel.get())), true);
        });
    }
    for (std::size_t i = 0; i < headers.size(); ++i) tabs->addTab(headers[i], panels[i]);

    // Raised once the tabs are complete, so that the nodes in the payloads already have their
    // place in the window. Indexes 1 and 2 are the defense and small business headers.
    EventManager::Raise(EventManager::ShopTabFunctionDefense, new NodeNameArg(headers[1], ""), true);
    EventManager::Raise(EventManager::ShopBtnFunctionSmallBusiness, new NodeNameArg(headers[2], ""), true);
    EventManager::Raise(EventManager::ShopBtnFunctionHospital, new NodeNameArg(hospitalTile, ""), true);
    EventManager::Raise(EventManager::ShopBtnFunctionRoad, new NodeNameArg(roadTile, ""), true);
    EventManager::Raise(EventManager::ShopBtnFunctionWeaponry, new NodeNameArg(weaponryTile, ""), true);
}

// Which tutorial step lets a tile react while the tutorial runs.
bool VillageScene::tileReactsInTutorial(const std::string& type) {
    // Outside the tutorial all tiles react. During it a type reacts in its own step, and one not
    // named below does not react at all.
    if (!SceneManager::GetTutorialMode()) return true;
    const std::string state = SceneManager::GetTutorialState();
    if (type == "hospital") return state == "hospital_creation_tutorial";
    if (type == "gasstation") return state == "gas_station_creation_tutorial";
    if (type == "turret") return state == "defense_creation_tutorial";
    if (type == "weaponry") return state == "weaponry_making_tutorial";
    if (type == "road") return state == "road01_creation_tutorial" || state == "road02_creation_tutorial";
    return false;
}

// The outcome of a tap is chosen here, when the shop opens, and not at the tap. The handlers take
// the entry by copy, since the caller's one is gone by the time a finger lands, and the scene
// weakly.
void VillageScene::wireShopTile(eng::ui::Widget* tile, const ShopEntry& item) {
    eng::WeakRef<VillageScene> self(this);
    // Turns a plain action into a touch callback that ignores the other phases of a touch, so that
    // one tap runs the action once.
    auto onEnded = [](std::function<void()> action) {
        return [action](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type == eng::ui::TouchEventType::Ended) action();
        };
    };
    if (auto* info = dynamic_cast<eng::ui::Widget*>(
            eng::ui::LayoutReader::find(tile, TileListPanel::kTileInfoButton))) {
        info->setTouchEnabled(true);
        // Wired ahead of the tutorial test below, so the info page can be opened even for a tile
        // that does not react.
        info->setTouchCallback(onEnded([self, item] {
            if (VillageScene* home = self.get()) home->showShopItemInfo(item);
        }));
    }
    if (!tileReactsInTutorial(item.type)) return;

    std::function<void()> action;
    // The level is tested first, so a tile that fails both tests reports the level. With office
    // level 3, a requirement of 5 gives the level error; with the level met, 2 built of 2 gives
    // the maximum error and 1 of 2 leads to the placement.
    if (item.requiredOfficeLevel > item.officeLevel) {
        action = [] { EventManager::showError(Lang::getString("building_office_level_required")); };
    } else if (item.built >= item.allowed) {
        action = [] { EventManager::showError(Lang::getString("building_maximum_reached")); };
    } else {
        action = [self, item] {
            if (VillageScene* home = self.get()) home->placeNewBuilding(item);
        };
    }
    // The button and the tile's background share one action, so a tap on either does the same.
    for (const char* name : {TileListPanel::kTileOkButton, TileListPanel::kTileBackground}) {
        if (auto* widget = dynamic_cast<eng::ui::Widget*>(eng::ui::LayoutReader::find(tile, name))) {
            widget->setTouchEnabled(true);
            widget->setTouchCallback(onEnded(action));
        }
    }
}

void VillageScene::showShopItemInfo(const ShopEntry& item) {
    if (!sceneManager) return;
    HHelper::ClearAll();
    ModalLayer* window = sceneManager->createModalLayer(false);
    if (!window) return;
    window->setTitle("");
    window->setSize(300, 420);
    eng::ui::Widget* page = eng::ui::LayoutReader::read("ShopInfoPage.json");
    if (!page) {
        eng::Log::warn(kTag, "the shop's info page layout could not be read");
        return;
    }
    eng::Label* description =
        eng::Label::createWithSystemFont(item.description, Lang::TEXT_FONT, 20, eng::Size(270, 200),
                                         eng::TextHAlign::Left, eng::TextVAlign::Top);
    page->setAnchor(eng::Vec2(0, 0));
    const eng::Size box = page->boundingBox().size;
    // The offset follows the layout's size: a box of 300 by 380 would go to (120, 200).
    page->setPosition(box.width / 2.5f, box.height / 1.9f);
    window->addChild(page);
    const eng::Color4B black(0, 0, 0, 255);
    HHelper::SetText(eng::ui::LayoutReader::find(page, "_labelTitle"), item.title, black);
    HHelper::SetText(eng::ui::LayoutReader::find(page, "_labelRequireIndo"),
                     Lang::getString("office_level") + std::to_string(item.requiredOfficeLevel), black);
    // With this anchor the position is the upper left corner of the text, so the description runs
    // downwards from there.
    description->setAnchor(eng::Vec2(0, 1));
    description->setPosition(-130, -150);
    page->addChild(description);
    description->enableOutline(black, 2);
    if (auto* image = eng::ui::LayoutReader::findAs<eng::ui::ImageView>(page, "_imgImage")) {
        image->loadPicture(item.type + "-icon.png", eng::ui::PictureSource::Frame);
        // Brings the picture to a width of 160. The current scale is a factor because the width is
        // measured on the bounding box: scale 0.5 and a width of 80 give 1. A width of 0 would
        // divide by zero.
        const float width = image->boundingBox().size.width;
        if (width > 0) image->setScale(image->scale() * 160 / width);
    }
}

// Makes the building from a small record, sets it on the map as pending and returns it, or null
// when it was refused. It joins the world's list later, in confirmNewBuilding.
Building* VillageScene::placeNewBuilding(const ShopEntry& item) {
    if (!sceneManager) return nullptr;
    // The limit is the one from the shop's opening, but the count is taken now, so buildings added
    // since then are included.
    if (!(builtCount(item.type) < item.allowed)) {
        EventManager::showError(Lang::getString("build_max_allowed"));
        return nullptr;
    }
    const eng::Vec2 centre = sceneManager->getRelativeScreenCenter();
    int x = static_cast<int>(centre.x);
    int y = static_cast<int>(centre.y);
    rapidjson::Document record(rapidjson::kObjectType);
    auto& a = record.GetAllocator();
    // The allocator makes the record copy the type's text instead of pointing at the entry's
    // string.
    record.AddMember("type", rapidjson::Value(item.type.c_str(), a), a);
    record.AddMember("id", -1, a);
    record.AddMember("level", 0, a);
    record.AddMember("loc_x", x, a);
    record.AddMember("loc_y", y, a);
    record.AddMember("last_fund_release_date_diff", 0, a);
    Building* building = BuildingFactory::newBuilding(sceneManager, record);
    if (!building) {
        eng::Log::warn(kTag, "no building of type \"" + item.type + "\" could be made");
        return nullptr;
    }
    // Remembered until adoptPlacedBuilding moves it to the home's list; set only after the factory
    // has succeeded.
    placedBuilding = building;
    const eng::Vec2 size = building->getSize();
    // Keeps the far edge on the grid: on a grid of 60, a building 3 tiles wide gets an x of at
    // most 60 - 3 - 1 = 56.
    x = std::min(x, SceneManager::kGridSize - static_cast<int>(size.x) - 1);
    y = std::min(y, SceneManager::kGridSize - static_cast<int>(size.y) - 1);
    // The tutorial's fixed tiles replace the position worked out from the screen's centre; a type
    // not listed keeps that position.
    if (SceneManager::GetTutorialMode()) {
        if (item.type == "hospital") {
            x = 14, y = 30;
        } else if (item.type == "road") {
            // Successive roads lie 3 tiles apart: counts of 0 and 1 give x 18 and 21.
            x = 18 + 3 * tutorialRoadCount, y = 30;
            ++tutorialRoadCount;
        } else if (item.type == "gasstation") {
            x = 21, y = 27;
        } else if (item.type == "turret") {
            x = 21, y = 33;
        } else if (item.type == "weaponry") {
            x = 24, y = 30;
        }
    }
    const eng::Vec2 tile(static_cast<float>(x), static_cast<float>(y));
    building->setLocation(tile);
    building->attach(true);
    eng::WeakRef<VillageScene> self(this);
    const eng::WeakRef<Building> placed(building);
    // Run when the player confirms. It answers false when the scene or the building is gone or the
    // confirmation was refused.
    building->enablePending([self, placed] {
        VillageScene* home = self.get();
        Building* b = placed.get();
        return home && b && home->confirmNewBuilding(b);
    });
    sceneManager->selectObject(building, false);
    // Tested at the final tile, after the clamp and the tutorial's override, since the fault shown
    // here is what confirmNewBuilding goes by.
    if (sceneManager->doesFootprintCollide(building, tile)) {
        building->showFault();
        sceneManager->reorder(building, 100000);
    } else {
        building->hideFault();
    }
    // Reached only after a successful placement, so a refusal above leaves the shop open for
    // another choice.
    if (ModalLayer* window = shopWindow.get()) window->close();
    if (item.type == "turret") EventManager::Raise(EventManager::afterClickOnTurretIcon, nullptr, true);
    return building;
}

// The steps run from refusal to commitment: the fault test, then StructureManager's own answer,
// and only then the lists. A refusal at either step leaves both lists as they were.
bool VillageScene::confirmNewBuilding(Building* building) {
    if (!building || !sceneManager) return false;
    if (building->faultShown) {
        EventManager::showError(Lang::getString("cannot_put_here"));
        return false;
    }
    if (!StructureManager::buildStructure(building)) return false;
    // The test keeps the building from being listed twice.
    if (!sceneManager->buildings.contains(building)) sceneManager->buildings.push_back(building);
    adoptPlacedBuilding();
    return true;
}

void VillageScene::adoptPlacedBuilding() {
    Building* building = placedBuilding.get();
    // Still pending, or cancelled (the cancel released it): nothing to take.
    if (!building || building->pendingMode) return;
    // Cleared before the list is touched, so a second call finds nothing to adopt and cannot
    // release the building again.
    placedBuilding = nullptr;
    if (std::find(ownBuildings.begin(), ownBuildings.end(), building) != ownBuildings.end()) return;
    // The list takes the building before the release below; the other way round, the last
    // reference could go first.
    ownBuildings.emplace_back(building);
    // The shop's reference ends here: the home's list holds it now.
    building->release();
}

// Works out the flags from nothing each time, then raises one of two events, which NewItemInShop
// and HideShopNewSign turn into the button's badge.
void VillageScene::checkNewShopItems() {
    const int office = officeLevel();
    shopNewItem.fill(false);
    const rapidjson::Document& table = StructureManager::getStructuresInfo();
    for (auto it = table.MemberBegin(); it != table.MemberEnd(); ++it) {
        const std::string type(it->name.GetString(), it->name.GetStringLength());
        // Roads are sold in the shop but do not count as new, so a road that can still be built
        // does not light the badge.
        if (type == "office" || type == "road") continue;
        const ShopEntry item = shopEntryOf(type, it->value);
        if (item.requiredOfficeLevel >= kNeverOffered) continue;
        // Stricter than the shop's display, which also shows tiles out of reach. With office level
        // 3, a defense type that requires level 2 and has 1 of 2 built sets shopNewItem[1].
        if (item.requiredOfficeLevel <= office && item.built < item.allowed && item.category > 0)
            shopNewItem[static_cast<std::size_t>(item.category - 1)] = true;
    }
    const bool any = std::any_of(shopNewItem.begin(), shopNewItem.end(), [](bool b) { return b; });
    EventManager::Raise(any ? EventManager::AddNewItemInShop : EventManager::RemoveNewShopSign);
}
