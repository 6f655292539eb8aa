#pragma once
// The session's gem and achievement flow: before the restart the stand-in
// server settles money the account earned elsewhere (enough for the first
// star of "rockefeller"); after the second start the player buys a gem pack
// in the gem shop (the runner plays the store and reports the purchase on a
// thread of its own, as the host does), redeems a coupon through the gem
// icon's coupon window, and claims the achievement's star.

#include <vector>

#include "app/Runner.h"

namespace app {

SessionStep accountEarningsStep();
void addShopFlow(std::vector<SessionStep>& steps);

}  // namespace app
