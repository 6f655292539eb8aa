#pragma once
// Start-up of the social pages: fills the home's page slots
// (village/PageServices.h) with the chat page and the gangs page, and the
// office's request and gang slots (base/BuildingLinks.h). The app
// calls it once at launch, beside the home scene's registration; every
// start after resetGameStatics calls it again.

class SocialPages {
public:
    SocialPages() = delete;
    static void install();
};
