/*
 * Drives the page of saved home layouts, from a tap on a slot to the server request and what its
 * reply does to the scene. Show builds the page, a slot's button opens a popup, and each popup
 * entry asks through a confirm box before save or load sends anything. Time passes between these
 * steps, so the callbacks that need the scene hold weak references and test it again with
 * stillHome. Only the load request keeps the scene alive until its reply, because that reply may
 * have to tear the home down and switch to a new one.
 */
#include "village/MapSlots.h"

#include <string>

#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/PopupMenu.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "village/PageWidgets.h"
#include "village/VillageScene.h"

namespace {

using PageWidgets::toast;
constexpr const char* kSlotPicture = "icons3/saved_map.png";
// Horizontal centres of the slot buttons, read with slot - 1 because slots count from 1.
constexpr float kSlotX[MapSlots::kSlotCount] = {100, 200, 310};

// Accepts null, so the result of an expired weak reference can be passed straight in. A live
// pointer is not proof enough: load's callback keeps the scene alive after it was left, so the
// world and the scheduled tick are tested too.
bool stillHome(const VillageScene* home) {
    return home && home->sceneManager && home->isScheduled(VillageScene::kTickKey);
}

}  // namespace

// The two flags stay apart because they lead to different ends: without success the consistency
// failure is raised, while success without done makes a load report that the map was not saved.
MapSlots::Reply MapSlots::readReply(const rapidjson::Value& reply) {
    return Reply{PageWidgets::isTrue(reply, "success"), PageWidgets::isTrue(reply, "done")};
}

// Slot 2 gives "ns=UserManager&m=saveMap&id=2"; the id is a plain integer, so nothing needs
// form-encoding.
std::string MapSlots::saveRequest(int slot) {
    return "ns=UserManager&m=saveMap&id=" + std::to_string(slot);
}

std::string MapSlots::loadRequest(int slot) {
    return "ns=UserManager&m=loadMap&id=" + std::to_string(slot);
}

// Answers null when the home was left or the window could not be made. The home is tested first,
// so a refused call returns before ClearAll runs.
ModalLayer* MapSlots::Show(VillageScene* home) {
    if (!stillHome(home)) return nullptr;
    HHelper::ClearAll();
    ModalLayer* window = home->sceneManager->createModalLayer(false);
    if (!window) return nullptr;
    window->setTitle(Lang::getString("switch_map"));
    window->setSize(400, 300);
    // Weak, because the callbacks below are stored in children of this window; a strong reference
    // would let the window keep itself alive through its own buttons.
    const eng::WeakRef<VillageScene> self(home);
    const eng::WeakRef<ModalLayer> page(window);

    eng::ui::Widget* help = eng::ui::Widget::create();
    help->setContentSize(eng::Size(200, 200));
    help->setAnchor(eng::Vec2(0, 0));
    help->setPosition(10, 240);
    help->setTouchEnabled(true);
    help->setTouchCallback([self](eng::ui::Widget*, eng::ui::TouchEventType type) {
        // The callback is told the touch phase; acting on Ended alone opens one help window per
        // tap.
        if (type == eng::ui::TouchEventType::Ended && stillHome(self.get())) showHelp(self.get());
    });
    eng::ui::ImageView* guide = eng::ui::ImageView::create("icons3/guid.png");
    guide->setAnchor(eng::Vec2(0.5f, 0.5f));
    guide->setScale(0.5f);
    guide->setPosition(105, 90);
    help->addChild(guide);
    eng::Label* guideLabel =
        eng::Label::createWithSystemFont(Lang::getString("guid"), "fonts/BadabomBBFixed.ttf", 50, eng::Size(),
                                         eng::TextHAlign::Center, eng::TextVAlign::Center);
    guideLabel->setAnchor(eng::Vec2(0.5f, 0.5f));
    guideLabel->setPosition(270, 180);
    guideLabel->setRotation(-50);
    guideLabel->setTextColor(eng::Color4B(255, 255, 255, 255));
    guide->addChild(guideLabel);
    // The scale shrinks the whole group towards its bottom left corner at (10, 240). The 200 by
    // 200 touch area covers 100 by 100 in the window, and the picture's centre at (105, 90) lands
    // at (62.5, 285).
    help->setScale(0.5f);
    window->addChild(help);

    for (int slot = 1; slot <= kSlotCount; ++slot) {
        eng::ui::Button* button = PageWidgets::button(kSlotPicture, kSlotPicture, kSlotPicture,
                                                      eng::ui::PictureSource::File, 100, [self, page, slot] {
                                                          if (stillHome(self.get()))
                                                              showSlotMenu(self.get(), page.get(), slot);
                                                      });
        button->setName("slot" + std::to_string(slot));
        button->setAnchor(eng::Vec2(0.5f, 0.5f));
        button->setPosition(kSlotX[slot - 1], 100);
        window->addChild(button);
        // A sibling of the button rather than its child, so it takes the button's position itself.
        // Centred on both axes, the digit sits in the middle of the picture whatever the picture's
        // size.
        eng::Label* number =
            eng::Label::createWithSystemFont(std::to_string(slot), Lang::TEXT_FONT, 20, button->contentSize(),
                                             eng::TextHAlign::Center, eng::TextVAlign::Center);
        number->setAnchor(eng::Vec2(0.5f, 0.5f));
        number->setPosition(button->position());
        number->setTextColor(eng::Color4B(0, 0, 0, 255));
        window->addChild(number);
    }
    return window;
}

// The home must be non-null and have a world; the slot button's callback checks that before
// calling.
void MapSlots::showSlotMenu(VillageScene* home, ModalLayer* pageWindow, int slot) {
    PopupMenu* menu = home->sceneManager->createPopupMenu(pageWindow);
    if (!menu) return;
    const eng::WeakRef<VillageScene> self(home);
    const eng::WeakRef<ModalLayer> page(pageWindow);
    menu->AddButton(
        Lang::getString("load_map"),
        [self, page, slot] {
            VillageScene* scene = self.get();
            if (!stillHome(scene)) return;
            ConfirmBox::create(
                scene->sceneManager, Lang::getString("are_you_sure"),
                Lang::getString("are_you_sure_to_map_load"),
                [self, page, slot] {
                    // Tested a second time, since the home may have been left while the confirm
                    // box was open.
                    if (stillHome(self.get())) load(self.get(), page.get(), slot);
                },
                false);
        },
        true, "buttons/button_normal.png");
    menu->AddButton(
        Lang::getString("save_map"),
        [self, slot] {
            VillageScene* scene = self.get();
            if (!stillHome(scene)) return;
            ConfirmBox::create(
                scene->sceneManager, Lang::getString("are_you_sure"),
                Lang::getString("are_you_sure_to_map_save"), [slot] { save(slot); }, false);
        },
        true, "buttons/button_abuse.png");
}

// Works without scene or window, so the reply can arrive after the page was closed. A missing
// document ends it silently, and done is not looked at.
void MapSlots::save(int slot) {
    toast("checking");
    Comm::get(saveRequest(slot), [](rapidjson::Document* document) {
        if (!document) return;
        if (!readReply(*document).success) {
            EventManager::onConsistencyFailed();
            return;
        }
        toast("your_map_saved");
    });
}

// Returns the waiting window, or null if none could be made; the request is sent in either case.
ModalLayer* MapSlots::load(VillageScene* home, ModalLayer* page, int slot) {
    ModalLayer* waiting = home->sceneManager->createModalLayer(false);
    if (waiting) {
        waiting->setTitle(Lang::getString("please_wait"));
        waiting->setSize(400, 200);
        waiting->disableClose();
        eng::Label* text =
            eng::Label::createWithSystemFont(Lang::getString("checking"), "fonts/BerlinRFixed.ttf", 35,
                                             eng::Size(), eng::TextHAlign::Center, eng::TextVAlign::Center);
        text->setAnchor(eng::Vec2(0.5f, 0.5f));
        text->setPosition(200, 100);
        text->setTextColor(eng::Color4B(0, 0, 0, 255));
        text->enableOutline(eng::Color4B(255, 255, 255, 255), 2);
        waiting->addChild(text);
    }
    // The scene is held strongly so that the reply finds a live object, the windows weakly because
    // they may be gone by then; onLoadReply takes null for either window.
    const eng::RefPtr<VillageScene> keep(home);
    const eng::WeakRef<ModalLayer> waitingWindow(waiting);
    const eng::WeakRef<ModalLayer> pageWindow(page);
    Comm::get(loadRequest(slot), [keep, waitingWindow, pageWindow](rapidjson::Document* document) {
        if (document) onLoadReply(keep.get(), waitingWindow.get(), pageWindow.get(), readReply(*document));
    });
    return waiting;
}

void MapSlots::onLoadReply(VillageScene* home, ModalLayer* waiting, ModalLayer* page, const Reply& reply) {
    // Comes before the scene test, so a refused load is reported even after the home was left.
    if (!reply.success) {
        EventManager::onConsistencyFailed();
        return;
    }
    if (!stillHome(home)) return;
    if (reply.done) {
        // The clean-up takes the windows' scene away with it: nothing is left
        // to close once the rebuilt home is on its way.
        const eng::RefPtr<VillageScene> keep(home);
        home->cleanUp();
        SceneLoader::getInstance()->Switch(VillageScene::createScene());
        return;
    }
    // Reached with success but not done: the home stays as it is, and both windows close if they
    // still exist.
    toast("map_not_saved");
    if (waiting) waiting->close();
    if (page) page->close();
}

ModalLayer* MapSlots::showHelp(VillageScene* home) {
    ModalLayer* window = home->sceneManager->createModalLayer(false);
    if (!window) return nullptr;
    window->setTitle(Lang::getString("guid"));
    window->setSize(600, 300);
    eng::ui::ScrollView* view = eng::ui::ScrollView::create();
    view->setContentSize(eng::Size(570, 235));
    view->setInnerContainerSize(eng::Size(570, 235));
    view->setBounceEnabled(true);
    view->setClippingEnabled(true);
    view->setDirection(eng::ui::ScrollDirection::Vertical);
    view->setAnchor(eng::Vec2(0.5f, 0.5f));
    view->setPosition(300, 125);
    window->addChild(view);
    // A width of 550 with height 0 wraps the text and lets its height grow, which is what the
    // measuring below relies on.
    eng::Label* text =
        eng::Label::createWithSystemFont(Lang::getString("guid_switch_map_txt"), Lang::TEXT_FONT, 20,
                                         eng::Size(550, 0), eng::TextHAlign::Left, eng::TextVAlign::Top);
    text->setAnchor(eng::Vec2(0, 0));
    text->setPosition(10, 20);
    text->setTextColor(eng::Color4B(0, 0, 0, 255));
    view->addChild(text);
    const eng::Size size = text->contentSize();
    // Short text is stretched to the height of the view, so its top alignment puts it at the top
    // instead of the bottom. A text 120 high becomes 235 with an inner height of 270; one 400 high
    // stays 400 and gets 435. Of the extra 35, 20 lie below the text and 15 above.
    text->setDimensions(eng::Size(size.width, std::max(size.height, view->contentSize().height)));
    view->setInnerContainerSize(eng::Size(size.width, text->contentSize().height + 35));
    return window;
}
