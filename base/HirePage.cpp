/*
 * Builds the hire window and starts a hire when one of its boxes is tapped. show walks the unit
 * table, skips types that the headquarters' level does not open yet, and gives each remaining type
 * a box whose callback leads to hire. hire checks the limit, makes the unit from a small record
 * and passes it to UnitManager::buildUnit, which gets a callback for the end of the hire. The
 * callbacks hold weak references, because the office or the window may be gone by the time they
 * run.
 */
#include "base/HirePage.h"

#include <string>

#include "base/KindLooks.h"
#include "base/Office.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Label.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"

namespace {

// The record of a soldier being hired: no id, level 0, no weapons (the
// factory gives it a new pistol).
rapidjson::Document hireRecord(const std::string& type) {
    rapidjson::Document record(rapidjson::kObjectType);
    auto& a = record.GetAllocator();
    // The type is copied into the record's allocator because the returned document must not point
    // into the caller's string. The literal keys and texts need no copy.
    record.AddMember("type", rapidjson::Value(type.c_str(), a), a);
    record.AddMember("id", -1, a);
    record.AddMember("level", 0, a);
    record.AddMember("title", "My Name", a);
    record.AddMember("loc_x", 10, a);
    record.AddMember("loc_y", 10, a);
    record.AddMember("age", 0, a);
    record.AddMember("health", 1, a);
    record.AddMember("shootingAccuracy", 1, a);
    record.AddMember("speed", 1, a);
    record.AddMember("weapons", rapidjson::Value(rapidjson::kArrayType), a);
    return record;
}

}  // namespace

void HirePage::hire(Office* office, ModalLayer* window, const std::string& type, int count, int allowed) {
    // With 3 of 3 the hire is refused and the window stays open; with 2 of 3 it goes on.
    if (!(count < allowed)) {
        EventManager::showError(Lang::getString("unit_limit_reached"));
        return;
    }
    const rapidjson::Document record = hireRecord(type);
    if (Unit* unit = UnitFactory::newUnit(office->sceneManager, record)) {
        // The hire can outlast the office. The callback then skips onHireComplete but still raises
        // SoldierHireComplete for the other listeners.
        const eng::WeakRef<Office> host(office);
        UnitManager::buildUnit(unit, office, [host] {
            if (Office* office = host.get()) office->onHireComplete();
            EventManager::Raise(EventManager::SoldierHireComplete, nullptr, true);
        });
        // A hire that started is held by UnitManager::hiredUnits; a refused
        // one is not kept (the buy-missing-money retry holds its own).
        unit->release();
    }
    if (window) window->close();
    EventManager::Raise(EventManager::SoldierHireStart, nullptr, true);
}

ModalLayer* HirePage::show(Office* office) {
    if (!office || !office->sceneManager) return nullptr;
    ModalLayer* window = office->sceneManager->createModalLayer(false);
    if (!window) return nullptr;
    window->setTitle(Lang::getString("hire"));
    window->setSize(440, 520);
    if (eng::ui::ImageView* back = eng::ui::ImageView::create("menu/bg2.png")) {
        const eng::Size size = back->contentSize();
        // The picture is stretched to 360 by 390 whatever its own size; the test avoids dividing
        // by zero for an empty one.
        if (size.width > 0 && size.height > 0) {
            back->setScaleX(360 / size.width);
            back->setScaleY(390 / size.height);
        }
        back->setAnchor(eng::Vec2(0, 0));
        back->setPosition(40, 20);
        window->addChild(back);
    }
    eng::ui::ScrollView* scroll = eng::ui::ScrollView::create();
    scroll->setContentSize(eng::Size(400, 370));
    scroll->setBounceEnabled(true);
    scroll->setClippingEnabled(true);
    scroll->setDirection(eng::ui::ScrollDirection::Vertical);
    scroll->setAnchor(eng::Vec2(0, 0));
    scroll->setPosition(10, 30);
    window->addChild(scroll);

    // The level that opens types and sets their limits comes from StructureManager's office, not
    // from the office passed in. Without one it counts as level 0.
    Building* headquarters = StructureManager::getOffice();
    const int officeLevel = headquarters ? headquarters->level : 0;
    const std::string levelKey = std::to_string(officeLevel);
    eng::Node* maleBox = nullptr;
    int placed = 0;
    const rapidjson::Document& table = UnitManager::getUnitsInfo();
    const eng::WeakRef<Office> host(office);
    const eng::WeakRef<ModalLayer> page(window);
    for (auto it = table.MemberBegin(); it != table.MemberEnd(); ++it) {
        const std::string type = it->name.GetString();
        // Hiring is priced as the step to level 1, so cost, time and required office level all
        // come from the "1" row.
        const rapidjson::Value& first = KindLooks::member(KindLooks::member(it->value, "upgrades"), "1");
        const int cost = KindLooks::intMember(first, "cost");
        const int seconds = KindLooks::intMember(first, "time");
        if (officeLevel < KindLooks::intMember(first, "office_level")) continue;
        // The limit is looked up by the exact office level: at level 3 the key is "3", with no
        // fallback to a lower level's number.
        const int allowed =
            KindLooks::intMember(KindLooks::member(it->value, "number_allowed"), levelKey.c_str());
        const int count = static_cast<int>(UnitManager::getUnitsByType(type).size());
        eng::ui::Widget* box = UnitFactory::CreateItem(type, false, cost, seconds);
        if (!box) continue;
        const eng::Size size = box->contentSize();
        if (eng::Label* counter = createSystemFontLabel(
                std::to_string(count) + " / " + std::to_string(allowed), 30, eng::Size(), true)) {
            counter->setFontName("fonts/BadabomBBFixed.ttf");
            counter->setPosition(size.width * 0.5f - 20, size.height - 70);
            box->addChild(counter);
        }
        // Boxes are brought to a width of 180 with their proportions kept, so one 360 wide is
        // halved.
        if (size.width > 0) box->setScale(180 / size.width);
        box->setTouchEnabled(true);
        // The counts are copied into the callback and do not follow later hires while the page
        // stays open.
        box->setTouchCallback(
            [host, page, type, count, allowed](eng::ui::Widget*, eng::ui::TouchEventType event) {
                // Touch callbacks also come for other phases of a touch; acting on Ended alone
                // gives one hire for each tap.
                if (event != eng::ui::TouchEventType::Ended) return;
                if (Office* office = host.get()) hire(office, page.get(), type, count, allowed);
            });
        if (type == "male") maleBox = box;
        // Skipped types leave no gap, since placed counts only the boxes added: they stand at 0,
        // 190, 380 and so on.
        box->setPosition(130, placed * kRowHeight);
        scroll->addChild(box);
        ++placed;
    }
    // The inner height follows the boxes placed, so three of them give 570, more than the 370
    // visible, and the page scrolls.
    scroll->setInnerContainerSize(eng::Size(400, placed * kRowHeight));
    scroll->scrollToBottom(1);
    // The event carries the box of the "male" type, or null when that type got no box.
    EventManager::Raise(EventManager::ClickOnHireSoldier, new NodeNameArg(maleBox, ""), true);
    return window;
}
