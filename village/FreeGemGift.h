#pragma once
// The free gem gift the log-in reply offers ("hasGift"): a gift box on the
// home map near its origin. A tap asks the server for the gems; granted,
// they are added, a toast names them, the box opens with its frames and a
// puff of smoke, and up to thirty gem icons fly to the HUD's gem counter
// under a rising label of the amount.
//
// The nodes are held by the handlers' closures only. The box takes no
// second tap in its scene, whatever the server answers. At the gem cap the
// gift is not asked for at all (nothing could be added; the server would
// count it given), and a reply never claims more gems than were added.
// Main thread only.

#include <rapidjson/document.h>

namespace eng {
class Node;
namespace ui {
class Widget;
}
}  // namespace eng
class VillageScene;

class FreeGemGift {
public:
    FreeGemGift() = delete;

    static constexpr const char* kRequest = "ns=UserManager&m=getFreeGem";
    static constexpr int kOpenActionTag = 11011;
    static constexpr int kFrameCount = 13;
    static constexpr double kFrameSeconds = 0.033;
    static constexpr int kMostFlyingGems = 30;
    static constexpr const char* kContainerName = "freeGemGift";
    static constexpr const char* kPictureName = "giftPicture";

    struct Reply {
        bool success = false;
        bool done = false;
        int gems = 0;
    };
    static Reply readReply(const rapidjson::Value& reply);

    // Puts the gift on the home's map; answers its container.
    static eng::ui::Widget* Show(VillageScene* home);
    // The gift picture's tap. Answers whether the request went out.
    static bool tap(VillageScene* home, eng::ui::Widget* container);
    static void onReply(VillageScene* home, eng::ui::Widget* container, const Reply& reply);
    // How many gems fly for a gift of n.
    static int flyingGems(int n);
};
