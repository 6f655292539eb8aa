#pragma once
// A home as it runs after a successful start: the sprite sheets read, the
// log-in step done, the world and HUD built by initHome, the home record of
// the test answered by the scripted server, and the loading screen gone. Every
// request the home sends after that is answered "success" unless a test says
// otherwise, and recorded in `sent`.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Comm.h"
#include "core/ModalLayer.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/ui/UiInjection.h"
#include "village/support/VillageWorld.h"

namespace villagetests {

// A record with every member, of the kinds the server sends; the buildings,
// jobs, log lists and tips can be given.
inline std::string homeRecord(
    const std::string& structures = R"([{"type": "office", "id": 1, "level": 2, "loc_x": 20, "loc_y": 20}])",
    const std::string& jobs = "[]", const std::string& logs = "",
    const std::string& tips = R"(["from the record"])", const std::string& funds = "") {
    const std::string lists = logs.empty()
                                  ? std::string(R"("attacksLog": {"log": []}, "defendsLog": {"log": []},
        "duels": {"duels": []}, "messages": {"log": []})")
                                  : logs;
    const std::string fundsText = funds.empty() ? std::string(R"({"funds": 700, "total_storage": 5000,
        "total_funds": 9000, "oil": 1200, "total_oil_storage": 6000, "total_oil": 8000, "gems": 55})")
                                                : funds;
    return std::string(R"({"success": true, "funds": )") + fundsText + R"(, "tips": )" + tips + R"(,
        "levelAndRespect": {"respect": 40, "level": 130, "fights_win": 6}, )" +
           lists + R"(,
        "structures": {"structures": )" +
           structures + R"(},
        "lastSendTroopRequestTime": 1699999000,
        "weapons": {"weapons": []}, "units": {"units": []}, "hostpitalQueue": {"healings": []},
        "activeJobs": {"jobs": )" +
           jobs + R"(},
        "achievements": {"achievements": {"a1": 2}}})";
}

class RunningHome : public VillageWorld {
protected:
    static constexpr const char* kSetupHome = "ns=UserManager&m=setupHome";

    void SetUp() override {
        VillageWorld::SetUp();
        for (const VillageScene::Sheet& sheet : VillageScene::spriteSheets())
            ASSERT_TRUE(eng::SpriteFrameCache::addFrameList(sheet.frameList)) << sheet.frameList;
        home = showHome();
        ASSERT_NE(home, nullptr);
        harness.stepSeconds(2.5);
    }

    // Runs the start with the record, then lets the loading screen go and
    // the zoom end. Later requests get `{"success": true}`.
    void startWith(const std::string& recordText) {
        using Answer = eng::HttpScriptedTransport::Answer;
        transport->whenBodyStartsWith(kSetupHome, Answer::deliver(200, recordText));
        transport->whenBodyContains(
            "op=buildStructure",
            Answer::deliver(200, R"({"success": true, "jid": "41", "structureid": "42"})"));
        transport->whenBodyStartsWith("ns=StructureManager&m=upgradeStructure",
                                      Answer::deliver(200, R"({"success": true, "jid": "43"})"));
        transport->addRule(
            [this](const eng::HttpTransfer& transfer) -> std::optional<eng::HttpScriptedTransport::Answer> {
                if (refuseMoves && transfer.body.find("op=changeLocation") != std::string::npos)
                    return Answer::deliver(200, R"({"success": false})");
                return std::nullopt;
            });
        transport->whenBodyStartsWith("ns=", Answer::deliver(200, R"({"success": true})"));
        loadSheets(home);
        home->tick(0.1f);
        home->loadingPartFinished();
        home->initHome();
        home->setupHome();
        harness.stepSeconds(3.0);
        ASSERT_GT(home->loadingCount, home->loadingTotal) << "the home did not finish loading";
        home->stopAllActions();
        world = home->sceneManager;
    }

    // The bodies the home sent, oldest first, without the envelope.
    std::vector<std::string> sentBodies() const {
        std::vector<std::string> bodies;
        for (const auto& request : transport->requests()) {
            std::string body = request.body;
            const std::size_t envelope = body.find("&t=");
            if (envelope != std::string::npos) body.erase(envelope);
            bodies.push_back(body);
        }
        return bodies;
    }
    bool sent(const std::string& prefix) const {
        for (const std::string& body : sentBodies())
            if (body.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // A tile's picture point on the screen.
    eng::Vec2 screenPointOf(eng::Vec2 tile) const {
        const eng::Vec2 iso = SceneHelper::twoDToIso(eng::Vec2(tile.x * 42, tile.y * 42));
        return eng::Vec2(home->positionX() + iso.x * home->scale(),
                         home->positionY() + iso.y * home->scale());
    }

    // The front-most open window, or none.
    ModalLayer* topWindow() const {
        ModalLayer* top = nullptr;
        for (eng::Node* child : world->popupLayer->children())
            if (auto* window = dynamic_cast<ModalLayer*>(child)) top = window;
        return top;
    }
    // The texts of the window's own labels (not its title).
    static std::vector<std::string> textsOf(ModalLayer* window) {
        std::vector<std::string> texts;
        for (eng::Node* child : window->children())
            if (auto* label = dynamic_cast<eng::Label*>(child); label && label != window->getTitleLabel())
                texts.push_back(label->string());
        return texts;
    }
    // Taps the confirm box's accept (true) or cancel button after its pop-in.
    bool answerBox(ModalLayer* box, bool accept) {
        harness.stepSeconds(1.5);
        for (eng::Node* child : box->children()) {
            auto* menu = dynamic_cast<eng::Menu*>(child);
            if (!menu || menu == box->getCloseMenu() || menu->children().size() != 2) continue;
            auto* item = dynamic_cast<eng::MenuItemSprite*>(menu->children()[accept ? 1 : 0]);
            const bool tapped = item && eng::ui::tapMenuItem(item);
            harness.stepFrames(1);
            return tapped;
        }
        return false;
    }
    // The toasts shown from now on.
    std::vector<std::string>& watchToasts() {
        EventManager::onErrorListeners.push_back([this](const std::string& text) { toasts.push_back(text); });
        return toasts;
    }

    RecordingVillage* home = nullptr;
    SceneManager* world = nullptr;
    std::vector<std::string> toasts;
    // The server refuses every move while set.
    bool refuseMoves = false;
};

}  // namespace villagetests
