#pragma once
// A running home with the social pages installed the way the app's launch
// installs them (a test of a higher folder registers its own pages before
// `start`), on the scripted server link: the chat
// fetches get empty channels, and after the home record every request waits
// until the test answers it (`answer`).

#include <string>

#include "engine/HttpScriptedTransport.h"
#include "social/SocialPages.h"
#include "village/support/RunningHome.h"

namespace pagetests {

class PagesHome : public villagetests::RunningHome {
protected:
    using Answer = eng::HttpScriptedTransport::Answer;

    // Starts the home on `record`; with `holdRequests`, later requests wait
    // for the test.
    void start(const std::string& record, bool holdRequests = true) {
        SocialPages::install();
        transport->whenBodyContains("&m=getMessages",
                                    Answer::deliver(200, R"({"success": true, "messages": []})"));
        transport->whenBodyStartsWith("ns=ClanManager&m=getCurrentClan",
                                      Answer::deliver(200, R"({"success": true, "hasClan": false})"));
        startWith(record);
        if (holdRequests) transport->clearRules();
    }

    // Lets the link send, then answers the oldest waiting request whose body
    // starts with `prefix`; false (and the waiting bodies) when none does.
    bool answer(const std::string& prefix, const std::string& body) {
        harness.stepSeconds(0.5);
        // The home's ping may stand in the queue before the request.
        for (int i = 0; i < 3; ++i)
            for (std::size_t index : transport->unanswered())
                if (transport->request(index).body.rfind("ns=ping", 0) == 0) {
                    transport->deliver(index, 200, R"({"success": true})");
                    harness.stepSeconds(0.5);
                }
        for (std::size_t index : transport->unanswered())
            if (transport->request(index).body.rfind(prefix, 0) == 0) {
                transport->deliver(index, 200, body);
                harness.stepSeconds(0.5);
                return true;
            }
        for (std::size_t index : transport->unanswered())
            ADD_FAILURE() << "waiting: " << transport->request(index).body;
        return false;
    }
    // Nothing was sent that is still waiting.
    bool nothingWaiting() {
        harness.stepSeconds(0.5);
        return transport->unanswered().empty();
    }
};

}  // namespace pagetests
