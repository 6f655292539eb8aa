/*
 * Forwards calls from the home scene to whatever callable is installed in the matching slot of
 * PageServices. Each wrapper tests its slot first, because calling an empty std::function throws
 * std::bad_function_call. With no callable, an action does nothing and a query gives false or a
 * null pointer. The scene-creating slots have no wrapper here, so code that uses them has to do
 * its own test. The slots are static and shared by the whole program, and reset() empties them
 * together.
 */
#include "village/PageServices.h"

void PageServices::clanChatSetUp(ChatScopeFilter filter, SceneManager* world) {
    if (ClanChatSetUp) ClanChatSetUp(filter, world);
}

void PageServices::clanChatDisplay() {
    if (ClanChatDisplay) ClanChatDisplay();
}

bool PageServices::clanChatIsPageShown() {
    // Without a chat page the answer is false, so a caller cannot tell a closed page from one that
    // was not installed.
    return ClanChatIsPageShown ? ClanChatIsPageShown() : false;
}

void PageServices::competitiveReset() {
    if (CompetitiveReset) CompetitiveReset();
}

void PageServices::clanChatReset() {
    if (ClanChatReset) ClanChatReset();
}

void PageServices::clansPageSetUp(SceneManager* world) {
    if (ClansPageSetUp) ClansPageSetUp(world);
}

ModalLayer* PageServices::clansPageDisplay() {
    // Null also stands for a missing page, so callers must test the result before using the
    // window.
    return ClansPageDisplay ? ClansPageDisplay() : nullptr;
}

void PageServices::achievementSetUp(const rapidjson::Value& achievements) {
    // The record is passed on by reference, not copied; a slot that needs it after the call must
    // take its own copy.
    if (AchievementSetUp) AchievementSetUp(achievements);
}

void PageServices::achievementSetTotalWinCount(int wins) {
    if (AchievementSetTotalWinCount) AchievementSetTotalWinCount(wins);
}

eng::Node* PageServices::achievementDisplay(eng::Size size, int columns, float unused, float distance) {
    return AchievementDisplay ? AchievementDisplay(size, columns, unused, distance) : nullptr;
}

void PageServices::achievementCleanUp() {
    if (AchievementCleanUp) AchievementCleanUp();
}

void PageServices::buyGemShowView(SceneManager* world, eng::Size size) {
    if (BuyGemShowView) BuyGemShowView(world, size);
}

void PageServices::challengeGetView(SceneManager* world, eng::Size size) {
    if (ChallengeGetView) ChallengeGetView(world, size);
}

void PageServices::warGetView(SceneManager* world) {
    if (WarGetView) WarGetView(world);
}

void PageServices::profileGetView(SceneManager* world, int userId) {
    if (ProfileGetView) ProfileGetView(world, userId);
}

void PageServices::rankingGetView(SceneManager* world, eng::Size size) {
    if (RankingGetView) RankingGetView(world, size);
}

void PageServices::logsPageShow(VillageScene* home, int tab) {
    if (LogsPageShow) LogsPageShow(home, tab);
}

void PageServices::unitManagerShow(SceneManager* world) {
    if (UnitManagerShow) UnitManagerShow(world);
}

void PageServices::settingsShow(SceneManager* world) {
    if (SettingsShow) SettingsShow(world);
}

void PageServices::freeGemGiftShow(VillageScene* home) {
    if (FreeGemGiftShow) FreeGemGiftShow(home);
}

void PageServices::homeSetUpComplete(SceneManager* world) {
    if (HomeSetUpComplete) HomeSetUpComplete(world);
}

void PageServices::reset() {
    // A new slot must be added to this list, or its callable would survive a reset. Do not call
    // this from inside a slot: assigning nullptr destroys the callable that is still running.
    ClanChatSetUp = nullptr;
    ClanChatDisplay = nullptr;
    ClanChatIsPageShown = nullptr;
    ClanChatReset = nullptr;
    CompetitiveReset = nullptr;
    ClansPageSetUp = nullptr;
    ClansPageDisplay = nullptr;
    AchievementSetUp = nullptr;
    AchievementSetTotalWinCount = nullptr;
    AchievementDisplay = nullptr;
    AchievementCleanUp = nullptr;
    BuyGemShowView = nullptr;
    ChallengeGetView = nullptr;
    WarGetView = nullptr;
    ProfileGetView = nullptr;
    RankingGetView = nullptr;
    LogsPageShow = nullptr;
    UnitManagerShow = nullptr;
    SettingsShow = nullptr;
    FreeGemGiftShow = nullptr;
    WarSceneCreate = nullptr;
    DuelSceneCreate = nullptr;
    VisitSceneCreate = nullptr;
    RevengeSceneCreate = nullptr;
    ChallengeSceneCreate = nullptr;
    HomeSetUpComplete = nullptr;
}
