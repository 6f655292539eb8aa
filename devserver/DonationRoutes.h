#pragma once
// The stand-in server's money and oil donations to a gang request (the
// requests themselves are GangRoutes.h's). The amount is clamped to what
// the request still lacks; a gem donation costs the donor one gem per
// started thousand, a video donation nothing; the requester gets the
// amount, the donor a fifth of it back, and a filled request is withdrawn.
//
// Routes, behind requireEnvelope ("u" is the donor):
//   ClanManager.sendMoney / sendOil           amount, msg_id -> {"success", "done"}
//   ClanManager.sendMoneyByAd / sendOilByAd   amount, msg_id -> {"success", "done"}
// Refused (success false) for a message that is no open request of that
// resource in the donor's gang, or the donor's own; declined (done false)
// for nothing left to give, nothing given, or too few gems.

#include <string>

#include "devserver/SharedState.h"

namespace devserver {

class DevServer;
struct DevRequest;

std::string answerDonationRequest(SharedState::Lock& state, const DevRequest& request);

void installDonationRoutes(DevServer& server);

}  // namespace devserver
