#pragma once
// The home's pages that talk to the player rather than to the game: the
// rate prompt (once per device, when the office has grown past level 2),
// the feedback page (a message and an optional e-mail address to the
// server) and the help list whose rows open the local help page
// (FaqManager, which no page opens yet). Main thread only.

#include <string>

#include "engine/Types.h"

namespace eng {
class Node;
}
class IArg;
class ModalLayer;
class SceneManager;
class VillageScene;

class RatePrompt {
public:
    RatePrompt() = delete;

    static constexpr const char* kRateVoteKey = "Rate_Vote";
    // Above this office level the prompt is offered.
    static constexpr int kOfficeLevel = 2;

    // The BuildingUpgradeComplete listener of the home: refreshes the build
    // shop's badges for any office event, then offers the prompt when it is
    // due. Answers the window, or none.
    static ModalLayer* onBuildingUpgraded(VillageScene* home, IArg* payload);
    // The prompt at the end of a home load: the same test on the loaded
    // office, without its badge refresh (the load does its own).
    static ModalLayer* offerAfterLoad(VillageScene* home);

private:
    static ModalLayer* offer(VillageScene* home, int officeLevel);
};

class FeedbackPage {
public:
    FeedbackPage() = delete;

    // Messages of this many bytes or fewer are refused.
    static constexpr std::size_t kShortestRefusedBytes = 9;

    static std::string request(const std::string& email, const std::string& message);
    static ModalLayer* Show(VillageScene* home);
    // OK: answers whether the message was sent.
    static bool submit(ModalLayer* page, const std::string& email, const std::string& message);
};

class FaqManager {
public:
    FaqManager() = delete;

    static constexpr int kRows = 10;
    static constexpr const char* kHelpFile = "faq/Help01.htm";

    static eng::Node* GetView(eng::Size size, SceneManager* scene);
};
