#pragma once
// A raid the test can run to its end: the battle scenes over a running home,
// with the server's answers to the start and the result under the test's
// control (answered at once, refused, or held until the test answers), and
// the victim base of the test's choosing.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combat/WinPage.h"
#include "combat/support/BattleScenes.h"
#include "core/EventManager.h"

namespace combattests {

// The office reached by a road, so that it counts as standing where it is
// (a flare on it picks it), a turret and the road.
inline std::string roadedBase() {
    return victimReply(R"([
            {"type": "office", "id": 11, "level": 2, "loc_x": 20, "loc_y": 20},
            {"type": "turret", "id": 12, "level": 1, "loc_x": 10, "loc_y": 10},
            {"type": "road", "id": 13, "level": 1, "loc_x": 26, "loc_y": 20}])");
}

class RaidFlow : public BattleScenes {
protected:
    using Answer = eng::HttpScriptedTransport::Answer;
    static constexpr const char* kStart = "ns=AttackManager&m=startAttack";
    static constexpr const char* kFinish = "ns=AttackManager&m=finishAttack";

    void SetUp() override {
        BattleScenes::SetUp();
        answerWith(victimReply());
    }

    // The victim base every later set-up answers.
    void answerWith(const std::string& reply) {
        transport->clearRules();
        for (const auto& [prefix, body] : extraAnswers)
            transport->whenBodyStartsWith(prefix, Answer::deliver(200, body));
        answerSetups(reply);
        transport->whenBodyStartsWith(kSetupHome, Answer::deliver(200, villagetests::homeRecord()));
        // A held request gets no rule's answer: it waits for the test's.
        transport->addRule([this](const eng::HttpTransfer& transfer) -> std::optional<Answer> {
            const bool start = transfer.body.rfind(kStart, 0) == 0;
            const bool finish = transfer.body.rfind(kFinish, 0) == 0;
            if ((start && holdStart) || (finish && holdFinish)) return std::nullopt;
            if (finish) return Answer::deliver(200, finishReply);
            return Answer::deliver(200, R"({"success": true})");
        });
    }

    // Answers the held requests that start with the prefix.
    void answerHeld(const char* prefix, const std::string& body) {
        for (std::size_t index : transport->unanswered())
            if (transport->request(index).body.rfind(prefix, 0) == 0) transport->deliver(index, 200, body);
    }

    // The raid opened, its start pressed and the attack begun, as the first
    // deployment begins it.
    ScoutScene* attacking() {
        ScoutScene* raid = openRaid();
        if (!raid) return nullptr;
        EXPECT_TRUE(eng::ui::tapWidget(raid->startButton));
        raid->beginAttack();
        EXPECT_EQ(raid->attackState, 1);
        return raid;
    }

    // Counts the battle's tick events from now on.
    int& countTicks() {
        EventManager::Listen(EventManager::EventTick, [this](IArg*) { ++ticksRaised; });
        return ticksRaised;
    }

    // The bodies of the result requests that reached the server.
    std::vector<std::string> results() const {
        std::vector<std::string> out;
        for (const std::string& body : sentBodies())
            if (body.rfind(kFinish, 0) == 0) out.push_back(body);
        return out;
    }

    // Answers tried before every other (prefix, body).
    std::vector<std::pair<std::string, std::string>> extraAnswers;
    bool holdStart = false;
    bool holdFinish = false;
    std::string finishReply = R"({"success": true, "logId": 1})";
    int ticksRaised = 0;
};

}  // namespace combattests
