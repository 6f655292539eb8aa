/*
 * Builds the weapon window and starts weapon builds from it. show collects one TypeFacts for each
 * offered type and feeds both tabs from that list: the tiles to build from and the rows of owned,
 * equipped and allowed counts. A touch on a tile ends in an error message or in build, and its
 * info button leads to showInfo. build makes the weapon through WeaponFactory, hands it to
 * WeaponManager::buildWeapon and puts it in the player's list when the job ends. The facts are a
 * snapshot, so an open window does not follow later changes.
 */
#include "base/WeaponryPage.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "base/KindLooks.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/Weapon.h"
#include "base/WeaponFactory.h"
#include "base/WeaponManager.h"
#include "base/Weaponry.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "core/TileListPanel.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

namespace {

constexpr const char* kTag = "WeaponryPage";
const eng::Color4B kBlack(0, 0, 0, 255);

// Holds copies and no pointers into the table, so a tile's action can keep its own TypeFacts after
// the list it came from is gone.
struct TypeFacts {
    std::string type;
    std::string title;
    std::string description;
    // Cost, seconds, requiredLevel and dps are those of the weapon's level 1; energy and range
    // belong to the type as a whole.
    int cost = 0;
    int seconds = 0;
    int requiredLevel = 0;
    // How many of the type the weaponry's present level permits.
    int allowed = 0;
    // Weapons in the player's list; one that is still being built is not in it and does not count.
    int count = 0;
    int dps = 0;
    int energy = 0;
    int range = 0;
};

const rapidjson::Value& levelOne(const rapidjson::Value& entry) {
    return KindLooks::member(KindLooks::member(entry, "upgrades"), "1");
}

// The shown types in table order, with what the tiles capture.
std::vector<TypeFacts> shownTypes(int weaponryLevel) {
    std::vector<TypeFacts> facts;
    const rapidjson::Document& table = WeaponManager::getWeaponsInfo();
    // Walking the members needs a JSON object. Without one the window still opens, with no tiles
    // and no rows.
    if (!table.IsObject()) return facts;
    const std::string levelKey = std::to_string(weaponryLevel);
    for (auto it = table.MemberBegin(); it != table.MemberEnd(); ++it) {
        TypeFacts f;
        f.type = it->name.GetString();
        const rapidjson::Value& first = levelOne(it->value);
        f.requiredLevel = KindLooks::intMember(first, "weaponry_level_required");
        // Types above this limit are left out altogether. Types that merely need a higher weaponry
        // than the present one stay in the list, and show gives them a tile that answers with an
        // error.
        if (f.requiredLevel > WeaponryPage::kHiddenRequirement) continue;
        f.title = WeaponryPage::titleOf(f.type);
        const rapidjson::Value& desc = KindLooks::member(it->value, "desc");
        if (desc.IsString()) f.description = desc.GetString();
        f.cost = KindLooks::intMember(first, "cost");
        f.seconds = KindLooks::intMember(first, "time");
        f.dps = KindLooks::intMember(first, "dps");
        f.energy = KindLooks::intMember(it->value, "energy");
        f.range = KindLooks::intMember(it->value, "range");
        // Read under the weaponry level as text, so level 3 reads the member "3". A level that is
        // not listed gives 0, and the tile then says that the maximum is reached.
        f.allowed = KindLooks::intMember(KindLooks::member(it->value, "number_allowed"), levelKey.c_str());
        f.count = static_cast<int>(WeaponManager::getWeaponsByType(f.type).size());
        facts.push_back(std::move(f));
    }
    return facts;
}

TileListPanel::TouchCallback onEnded(std::function<void()> action) {
    return [action](eng::ui::Widget*, eng::ui::TouchEventType type) {
        // The other phases of a touch are dropped, so one tap runs the action once.
        if (type == eng::ui::TouchEventType::Ended) action();
    };
}

eng::ui::Text* rowLabel(eng::ui::Widget* row, const char* name, const std::string& text, eng::Vec2 anchor,
                        eng::Vec2 at) {
    eng::ui::Text* label = eng::ui::Text::create(text, Lang::TEXT_FONT, 60);
    label->setName(name);
    label->setAnchor(anchor);
    label->setPosition(at);
    label->setTextColor(kBlack);
    row->addChild(label);
    return label;
}

// A row of the weapon-manager tab: background, icon, title and the three
// counts.
eng::ui::Widget* managerRow(const TypeFacts& f, int equipped) {
    // The row is laid out large and managerTab scales it to a width of 805. That is a factor of
    // about 0.38, which brings the labels' font size of 60 down to about 23.
    eng::ui::Panel* row = eng::ui::Panel::create(eng::Size(2100, 140));
    row->setAnchor(eng::Vec2(0, 0));
    // A missing background or icon only leaves its place empty; the texts are added all the same.
    if (eng::ui::ImageView* back = eng::ui::ImageView::create("4_Back.png", eng::ui::PictureSource::Frame)) {
        back->setName("_imgBackground");
        back->setAnchor(eng::Vec2(0.5f, 0.5f));
        back->setScaleX(2.15f);
        back->setScaleY(2.05f);
        back->setPosition(1039, 71);
        row->addChild(back);
    }
    eng::ui::ImageView* icon = eng::ui::ImageView::create("weapons/" + f.type + "/icon.png");
    if (icon) {
        icon->setName("_imgImage");
        icon->setAnchor(eng::Vec2(0.5f, 0.5f));
        icon->setScale(0.2f);
        icon->setPosition(85, 67);
        row->addChild(icon);
    }
    eng::ui::Text* title = rowLabel(row, "_labelTitle", f.title, eng::Vec2(0, 0.5f), eng::Vec2(250, 67));
    title->setTextColor(eng::Color4B(65, 40, 27, 255));
    // The x positions of the three counts are columns: scaled, they fall at about 458, 600 and 735
    // within the row. They have to stay in line with the labels of the header layout that
    // managerTab puts above the list.
    rowLabel(row, "_labelOwner", std::to_string(f.count), eng::Vec2(0.5f, 0.5f), eng::Vec2(1194, 80));
    rowLabel(row, "_labelEquiped", std::to_string(equipped), eng::Vec2(0.5f, 0.5f), eng::Vec2(1564, 80));
    rowLabel(row, "_labelLimited", std::to_string(f.allowed), eng::Vec2(0.5f, 0.5f), eng::Vec2(1918, 80));
    return row;
}

eng::Node* managerTab(const std::vector<TypeFacts>& facts) {
    eng::Node* holder = eng::Node::create();
    eng::ui::ListView* list = eng::ui::ListView::create();
    list->setContentSize(eng::Size(805, 326));
    list->setBounceEnabled(true);
    list->setAnchor(eng::Vec2(0, 1));
    list->setPosition(0, 326);
    list->setItemMargin(10);
    // Pointers are sorted instead of the facts, so the rows run by type name while the caller's
    // list keeps the table order for the tiles.
    std::vector<const TypeFacts*> byType;
    for (const TypeFacts& f : facts) byType.push_back(&f);
    std::sort(byType.begin(), byType.end(),
              [](const TypeFacts* a, const TypeFacts* b) { return a->type < b->type; });
    for (const TypeFacts* f : byType) {
        eng::ui::Widget* row = managerRow(*f, WeaponryPage::equippedCount(f->type));
        const float width = row->contentSize().width;
        if (width > 0) row->setScale(805 / width);
        row->setPosition(10, 0);
        // The list gets a wrapper of the row's scaled size. The row's content size stays 2100 by
        // 140, while its bounding box, measured after setScale, is 805 by about 54. Taking the box
        // before the scaling would leave large gaps between the rows.
        eng::ui::Panel* cell = eng::ui::Panel::create(row->boundingBox().size);
        cell->addChild(row);
        list->pushBackItem(cell);
    }
    holder->addChild(list);
    if (eng::ui::Widget* header = eng::ui::LayoutReader::read("WeaponsOwnersHeader.json")) {
        HHelper::SetText(eng::ui::LayoutReader::find(header, "_label01"), Lang::getString("weapon"));
        HHelper::SetText(eng::ui::LayoutReader::find(header, "_label02"), Lang::getString("owned"));
        HHelper::SetText(eng::ui::LayoutReader::find(header, "_label03"), Lang::getString("equipped"));
        HHelper::SetText(eng::ui::LayoutReader::find(header, "_label04"), Lang::getString("limit"));
        header->setAnchor(eng::Vec2(0, 1));
        // The list's top edge is at 326 and the header's at 370, so the header has 44 units of its
        // own above the rows.
        header->setPosition(0, 370);
        holder->addChild(header);
    } else {
        eng::Log::warn(kTag, "the weapon owners' header layout could not be read");
    }
    return holder;
}

}  // namespace

std::string WeaponryPage::titleOf(const std::string& type) {
    const rapidjson::Value& title =
        KindLooks::member(WeaponManager::getWeaponInfo(type), ("title_" + Lang::langKey).c_str());
    return title.IsString() ? title.GetString() : type;
}

int WeaponryPage::equippedCount(const std::string& type) {
    // A set of weapon objects, so a weapon that two soldiers point to counts once: two soldiers
    // sharing one rifle and a third with another give 2. It goes by what the soldiers carry and
    // not by the player's list, so the default pistols count here and the number can be higher
    // than the owned one.
    std::set<const Weapon*> carried;
    for (Unit* unit : UnitManager::units) {
        if (!unit->isSoldier()) continue;
        if (const Weapon* weapon = unit->getWeapon(); weapon && weapon->type == type) carried.insert(weapon);
    }
    return static_cast<int>(carried.size());
}

bool WeaponryPage::build(const std::string& type) {
    Building* weaponry = StructureManager::getWeaponry();
    if (!weaponry) return false;
    rapidjson::Document record(rapidjson::kObjectType);
    auto& a = record.GetAllocator();
    record.AddMember("type", rapidjson::Value(type.c_str(), a), a);
    record.AddMember("id", -1, a);
    record.AddMember("level", 0, a);
    record.AddMember("loc_x", 10, a);
    record.AddMember("loc_y", 10, a);
    eng::RefPtr<Weapon> weapon(WeaponFactory::newWeapon(weaponry->sceneManager, record));
    // The factory hands over one reference and the RefPtr takes its own, so the factory's is
    // dropped here. If the build is refused and no money offer holds the weapon, it is freed when
    // this function returns.
    weapon->release();
    const eng::WeakRef<Building> host(weaponry);
    // A weak reference is enough: the job's closures in WeaponManager::buildWeapon hold the weapon
    // while they call this function.
    const eng::WeakRef<Weapon> made(weapon.get());
    const bool started = WeaponManager::buildWeapon(weapon.get(), weaponry, [host, made](bool built) {
        Weapon* finished = made.get();
        if (built && finished) {
            // The list holds bare pointers, so the weapon also goes into builtWeapons, which keeps
            // it alive once the job and its references are gone.
            WeaponManager::weapons.push_back(finished);
            WeaponManager::builtWeapons.emplace_back(finished);
        }
        // Runs after a cancelled build too, so the weaponry is freed and the listeners are told
        // either way.
        if (auto* hostWeaponry = dynamic_cast<Weaponry*>(host.get())) hostWeaponry->onBuildWeaponComplete();
        EventManager::Raise(EventManager::WeaponBuildComplete, nullptr, true);
    });
    return started;
}

bool WeaponryPage::show(int selectedTab) {
    HHelper::ClearAll();
    Building* weaponry = StructureManager::getWeaponry();
    if (!weaponry || !weaponry->sceneManager) {
        EventManager::showError(Lang::getString("buy_weaponry_please"));
        return false;
    }
    const int level = weaponry->level;
    ModalLayer* window = weaponry->sceneManager->createModalLayer(false);
    if (!window) return false;
    window->setTitle("");
    window->setSize(850, 500);
    TabView* tabs = TabView::create(eng::Size(840, 80), eng::Size(840, 400), selectedTab, 1, 20);

    TileListPanel* panel =
        TileListPanel::create(eng::Size(810, 370), 2, -2, TileListPanel::ScrollDirection::Horizontal, 30);
    const std::vector<TypeFacts> facts = shownTypes(level);
    // The window owns the tiles and the tiles own these actions, so a strong reference here would
    // be a cycle that keeps a closed window alive.
    const eng::WeakRef<ModalLayer> page(window);
    for (const TypeFacts& f : facts) {
        std::function<void()> action;
        // For a type that needs level 3, a level 2 weaponry answers that its level is too low. At
        // level 3 with 2 allowed, owning one starts a build and owning two answers that the
        // maximum is reached. The level is tested first, so a locked type never reports its limit.
        if (level < f.requiredLevel) {
            action = [] { EventManager::showError(Lang::getString("weaponry_level_low")); };
        } else if (f.count < f.allowed) {
            action = [f, page] {
                if (!(f.count < f.allowed)) {
                    EventManager::showError(Lang::getString("weapon_limit_reached"));
                    return;
                }
                build(f.type);
                if (ModalLayer* open = page.get()) open->close();
                EventManager::Raise(EventManager::WeaponBuildStart, nullptr, true);
            };
        } else {
            action = [] { EventManager::showError(Lang::getString("weapon_maximum_reached")); };
        }
        eng::ui::Widget* tile = TileListPanel::CreateNormalTileItem(
            f.title, f.count, f.allowed, "weapons/" + f.type + "/icon.png", f.cost, f.seconds,
            level >= f.requiredLevel, onEnded(action));
        // A type whose tile cannot be made is passed over and the others still show.
        if (!tile) continue;
        // The tile comes with an oil icon beside the price, but weapons are paid for in money.
        if (auto* price = dynamic_cast<eng::ui::ImageView*>(eng::ui::LayoutReader::find(tile, "_oilIcon")))
            price->loadPicture("money_icon.png", eng::ui::PictureSource::Frame);
        if (auto* info = dynamic_cast<eng::ui::Widget*>(
                eng::ui::LayoutReader::find(tile, TileListPanel::kTileInfoButton))) {
            info->setTouchEnabled(true);
            const std::string type = f.type;
            info->setTouchCallback(onEnded([type] { showInfo(type); }));
        }
        panel->PushNewItem(tile);
    }

    // The ids 0 and 1 are what selectedTab refers to: the shop first, then the weapon manager.
    // Both tabs are filled now, whichever is shown first.
    tabs->addTab(TabItem::create(0, Lang::getString("build_weapon"), eng::Size(370, 80 / 1.7f),
                                 "tabview/SelectedItem.png", "tabview/SelectedItem.png", nullptr),
                 panel);
    tabs->addTab(TabItem::create(1, Lang::getString("weapon_manager"), eng::Size(370, 80 / 1.7f),
                                 "tabview/SelectedItem.png", "tabview/SelectedItem.png", nullptr),
                 managerTab(facts));
    tabs->setPosition(0, 10);
    window->addChild(tabs);
    return true;
}

ModalLayer* WeaponryPage::showInfo(const std::string& type) {
    Building* weaponry = StructureManager::getWeaponry();
    if (!weaponry || !weaponry->sceneManager) return nullptr;
    // Stays at its defaults when the type is not among the shown ones; the window then opens with
    // an empty title and zeros.
    TypeFacts f;
    for (const TypeFacts& shown : shownTypes(weaponry->level))
        if (shown.type == type) f = shown;
    HHelper::ClearAll();
    ModalLayer* window = weaponry->sceneManager->createModalLayer(false);
    if (!window) return nullptr;
    window->setTitle("");
    window->setSize(300, 420);
    eng::ui::Widget* page = eng::ui::LayoutReader::read("WeaponInfoPage.json");
    if (!page) {
        eng::Log::warn(kTag, "the weapon info page layout could not be read");
        // Without the layout the caller still gets the empty window. Null is returned only when
        // there is no weaponry, no scene or no window.
        return window;
    }
    page->setAnchor(eng::Vec2(0, 0));
    const eng::Size box = page->contentSize();
    page->setPosition(box.width / 2.8f, box.height / 2.8f);
    window->addChild(page);
    // Only the three captions get the small font; the values beside them keep the size set in the
    // layout.
    for (const char* small : {"dpsl", "energyl", "rangel"})
        if (auto* text = eng::ui::LayoutReader::findAs<eng::ui::Text>(page, small)) text->setFontSize(16);
    auto set = [page](const char* name, const std::string& text) {
        HHelper::SetText(eng::ui::LayoutReader::find(page, name), text, kBlack);
    };
    set("_labelTitle", f.title);
    set("_labelRequireIndo", Lang::getString("weaponry_level") + std::to_string(f.requiredLevel));
    set("dpsl", Lang::getString("dps"));
    set("energyl", Lang::getString("energy"));
    set("rangel", Lang::getString("range"));
    set("dpsv", std::to_string(f.dps));
    set("energyv", std::to_string(f.energy));
    set("rangev", std::to_string(f.range));
    eng::Label* description = eng::Label::createWithSystemFont(
        f.description, Lang::TEXT_FONT, 20, eng::Size(270, 200), eng::TextHAlign::Left, eng::TextVAlign::Top);
    // Anchored at its top left corner in a fixed box of 270 by 200, so the text wraps at 270 and
    // starts at the same spot whatever its length.
    description->setAnchor(eng::Vec2(0, 1));
    description->setPosition(-130, -130);
    description->enableOutline(kBlack, 2);
    page->addChild(description);
    if (auto* image = eng::ui::LayoutReader::findAs<eng::ui::ImageView>(page, "_imgImage")) {
        image->loadPicture("weapons/" + type + "/icon.png");
        // Measured after the new picture is loaded. The bounding box already includes the present
        // scale, so that scale stays in the formula: a picture 400 wide at scale 0.5 measures 200,
        // and 0.5 * 120 / 200 = 0.3 makes it 120 wide. A width of 0 is left alone to avoid
        // dividing by it.
        const float width = image->boundingBox().size.width;
        if (width > 0) image->setScale(image->scale() * 120 / width);
    }
    return window;
}
