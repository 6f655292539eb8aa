#pragma once
// The headquarters: every home has exactly one. It hires units, holds money,
// opens the gang pages and paces the player's requests to the gang. Its notice
// badge says "hire" when a unit type can be hired, else "join_gang_please"
// while the player has no gang.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "base/Building.h"
#include "base/NoticeBadge.h"
#include "engine/Ref.h"

namespace eng {
class Node;
}

class Office : public Building {
public:
    static constexpr int kRequestIntervalSeconds = 1200;

    Office(SceneManager* scene, int id, int level, eng::Vec2 location);

    // Adds "hire" (not while under construction) and, in a gang, the gang
    // button (also while under construction) after the building menu.
    eng::Node* createMenu(bool readOnly) override;
    void onUpgradeComplete() override;
    void onUpgradeCancelled() override;
    void onBuildComplete() override;
    void onBuildCancelled() override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    void onBuildStarted() override;
    void onUpgradeStart() override;
    InfoItems getInfoItems() override;

    // "fundStorage" of the current level.
    virtual int getFundStorage();
    virtual void hire();
    // The hire job of this office ended (also a restored one).
    virtual void onHireComplete();
    virtual void showTroopRequest();
    virtual void showMoneyRequest();
    virtual void showOilRequest();

    // The three things a player may ask the gang for. Each request's chat
    // message carries its own type text.
    enum class RequestKind { Troops, Money, Oil };
    static const char* chatTypeOf(RequestKind kind);

    // Whether a request dialog may send now: the waiting time since the last
    // accepted request must be over ("last_troop_req_smaller_20_min"), no
    // request may be on its way and the player must be in a gang
    // ("troop_request_please_wait"). A refusal shows its text as a toast.
    // A request that may go is marked as on its way.
    bool beginRequest();
    // The server's answer to a request of that kind: every answer makes the
    // next request possible; an accepted one closes the dialog (when it is
    // still open), posts the request to the gang chat as the player's own
    // message and starts the waiting time. A refused one closes the dialog
    // with "troop_request_invalid"; a failed one leaves it open.
    void onRequestReply(RequestKind kind, const rapidjson::Value* reply, eng::Node* dialog,
                        const std::string& message);

    // Re-evaluates the badge rule; shows, keeps or hides the badge.
    void CheckAndShowNewItem();

    NoticeBadge badge;
    // False while a request is on its way to the server.
    bool requestReady = true;
    // Seconds since the epoch of the last accepted request of any kind
    // (from the home record's "lastSendTroopRequestTime").
    std::int64_t lastRequestTime = 0;
    int requestInterval = kRequestIntervalSeconds;
};
