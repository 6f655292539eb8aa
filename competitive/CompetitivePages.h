#pragma once
// Where the competitive folder joins the game at start-up: it fills the home
// scene's page slots for the achievements and the gem shop, the world's
// gem-icon hook (the coupon window), the hook that runs once a home has
// loaded (purchases not yet credited are sent again) and the host's native
// callbacks (purchases, video and ad rewards). The start-up code calls it
// once per start of the game, beside the home scene's own registration; a
// restart empties every slot again (resetGameStatics). Main thread.
class CompetitivePages {
public:
    CompetitivePages() = delete;
    static void registerAll();
};
