#pragma once
// Start-up of the social pages: fills the home's page slots
// (village/PageServices.h) with the chat page and the gang fetch, and the
// office's request slots (base/BuildingLinks.h) with the gang requests. The app
// calls it once at launch, beside the home scene's registration; every
// start after resetGameStatics calls it again.

class SocialPages {
public:
    SocialPages() = delete;
    static void install();
};
