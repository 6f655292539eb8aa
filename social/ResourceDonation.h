#pragma once
// The money and oil donation window of a gang request row: a slider chooses
// how much of what the request still lacks to give, paid with gems or, for
// the whole lack, with a rewarded video; the donor gets a fifth back in the
// same resource.
//
// Each donation keeps its amount in its own request's reply, both kinds
// guard the window's and the row's donate buttons while a payment is on its
// way, a request row takes one gem or video donation at a time, and a video
// listener lives for one ad: so a double tap or a late reply never pays or
// rewards twice.
//
// Main thread only.

#include <set>

#include "social/ClanChatManager.h"

class ResourceDonation {
public:
    ResourceDonation() = delete;

    static constexpr int kWidth = 500;
    static constexpr int kHeight = 400;

    // What the slider's percent (0..100) gives of `remaining`.
    static int amountFor(int remaining, int percent);
    // Gems for an amount: one per started thousand.
    static int gemsFor(bool money, int amount);

    // The window for a "donate_money" or "donate_oil" row.
    static void show(const ClanChatManager::DonationContext& context);

    // Request rows (message ids) with a donation on its way.
    static inline std::set<int> sPaying;

    static void reset();
};
