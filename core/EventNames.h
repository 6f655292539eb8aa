#pragma once
// Every named event of the game, in one list. EventManager turns each line
// into a static string member; nothing else declares an event name.
//
// Each line is EVENT(member, text, use):
// - text is what the bus keys on. It equals the member's name except for
//   OpenNewCafeCreationPage, whose text starts with a lower-case "o": the
//   chat pages listen under that spelling, so it stays.
// - use is Cosmetic for events that only refresh what is shown: raised from
//   drawing code (badges, animation ends, or as the time-stamp labels' clock)
//   and heard only by drawing code. How often one fires depends on what is on
//   screen, so neither the battle nor any rule that a server reply or a
//   replay must reproduce may listen to one. Every other event is Game.
//
// The comment before a group names its payload ("none" = null pointer).
// Some tutorial hooks have no listener: they mark a step the tutorial chain
// can hook into without touching the page that raises it.

#define DV_FOR_EACH_EVENT(EVENT)                                                              \
    /* Server link. none, except Maintenance: Int1Arg seconds. */                             \
    EVENT(FineConnection, "FineConnection", Game)                                             \
    EVENT(WeakConnection, "WeakConnection", Game)                                             \
    EVENT(ConnectionFailed, "ConnectionFailed", Game)                                         \
    EVENT(Maintenance, "Maintenance", Game)                                                   \
    /* Refreshes time-stamp labels; the server link raises it as their clock. */              \
    EVENT(Passed5Seconds, "Passed5Seconds", Cosmetic)                                         \
    /* Server push. MsgReceived: String2Arg (title, text). */                                 \
    EVENT(MsgReceived, "MsgReceived", Game)                                                   \
    /* Windows. BeforeModalClosed: bare IArg with the window as sender. */                    \
    EVENT(BeforeModalClosed, "BeforeModalClosed", Game)                                       \
    EVENT(AfterModalClosed, "AfterModalClosed", Game)                                         \
    EVENT(BeforeSceneChange, "BeforeSceneChange", Game)                                       \
    /* Buildings: IGameObjectArg; OnJobStarted, SetupHomeComplete: none. */                   \
    EVENT(BuildingCreationComplete, "BuildingCreationComplete", Game)                         \
    EVENT(BuildingUpgradeComplete, "BuildingUpgradeComplete", Game)                           \
    EVENT(BuildingDestroyed, "BuildingDestroyed", Game)                                       \
    EVENT(OnJobStarted, "OnJobStarted", Game)                                                 \
    EVENT(SetupHomeComplete, "SetupHomeComplete", Game)                                       \
    /* Resources: Int2Arg (oil, capacity). */                                                 \
    EVENT(OilChanged, "OilChanged", Game)                                                     \
    EVENT(OilStorageChanged, "OilStorageChanged", Game)                                       \
    /* Raised by the HUD respect counter, but achievements recompute their */                 \
    /* stars on it, so it is a game event. Int1Arg whose value nobody reads. */               \
    EVENT(RespectChanged, "RespectChanged", Game)                                             \
    /* Level too low for an office upgrade: the level badge pulses. none. */                  \
    EVENT(MagnifyLevel, "MagnifyLevel", Game)                                                 \
    EVENT(NotEnoughGem, "NotEnoughGem", Game)                                                 \
    /* Leaving home. Int1Arg user, log or duel id; StartChallenge: Int2Arg. */                \
    EVENT(ShowProfileEvent, "ShowProfileEvent", Game)                                         \
    EVENT(StartVisitScene, "StartVisitScene", Game)                                           \
    EVENT(StartChallenge, "StartChallenge", Game)                                             \
    EVENT(WarAttackStart, "WarAttackStart", Game)                                             \
    EVENT(DuelAttackStart, "DuelAttackStart", Game)                                           \
    EVENT(ShowDefendLogPage, "ShowDefendLogPage", Game)                                       \
    EVENT(ChangeToWatchReplayScene, "ChangeToWatchReplayScene", Game)                         \
    EVENT(WatchChallengeReplay, "WatchChallengeReplay", Game)                                 \
    EVENT(WatchWarReplay, "WatchWarReplay", Game)                                             \
    EVENT(WatchDuelReplay, "WatchDuelReplay", Game)                                           \
    EVENT(OpenUnitManager, "OpenUnitManager", Game)                                           \
    /* HUD badges. none. */                                                                   \
    EVENT(AddNewItemInShop, "AddNewItemInShop", Cosmetic)                                     \
    EVENT(RemoveNewShopSign, "RemoveNewShopSign", Cosmetic)                                   \
    EVENT(AddNewMessage, "AddNewMessage", Game)                                               \
    EVENT(AddNewAchievement, "AddNewAchievement", Game)                                       \
    EVENT(RemoveNewAchievementSign, "RemoveNewAchievementSign", Game)                         \
    EVENT(CheckAchievementSign, "CheckAchievementSign", Game)                                 \
    EVENT(AddNewItemInWar, "AddNewItemInWar", Game)                                           \
    EVENT(RemoveNewItemInWar, "RemoveNewItemInWar", Game)                                     \
    /* Home tutorial steps and hooks. none, NodeNameArg or TabScrollerArg. */                 \
    EVENT(StartBuilding, "StartBuilding", Game)                                               \
    EVENT(afterClickOnTurretIcon, "afterClickOnTurretIcon", Game)                             \
    EVENT(afterClickOnGasStationIcon, "afterClickOnGasStationIcon", Game)                     \
    EVENT(afterClickOnHospitalIcon, "afterClickOnHospitalIcon", Game)                         \
    EVENT(afterClickOnRoadIcon, "afterClickOnRoadIcon", Game)                                 \
    EVENT(afterClickOnWeaponryIcon, "afterClickOnWeaponryIcon", Game)                         \
    EVENT(ShopTabFunctionDefense, "ShopTabFunctionDefense", Game)                             \
    EVENT(TabClickOnDefenseToSelectItem, "TabClickOnDefenseToSelectItem", Game)               \
    EVENT(TabClickOnDefenseToSelectItem2, "TabClickOnDefenseToSelectItem2", Game)             \
    EVENT(TabClickOnSmallBusinessToSelectItem1, "TabClickOnSmallBusinessToSelectItem1", Game) \
    EVENT(TabClickOnSmallBusinessToSelectItem2, "TabClickOnSmallBusinessToSelectItem2", Game) \
    EVENT(UnitManagerClick, "UnitManagerClick", Game)                                         \
    EVENT(SelectOffice, "SelectOffice", Game)                                                 \
    EVENT(SelectOfficeUpgrade, "SelectOfficeUpgrade", Game)                                   \
    EVENT(SelectWeaponry, "SelectWeaponry", Game)                                             \
    EVENT(ShowingUpgradePage, "ShowingUpgradePage", Game)                                     \
    EVENT(ClickOnHireSoldier, "ClickOnHireSoldier", Game)                                     \
    EVENT(ShopBtnFunctionHospital, "ShopBtnFunctionHospital", Game)                           \
    EVENT(ShopBtnFunctionRoad, "ShopBtnFunctionRoad", Game)                                   \
    EVENT(ShopBtnFunctionSmallBusiness, "ShopBtnFunctionSmallBusiness", Game)                 \
    EVENT(ShopBtnFunctionWeaponry, "ShopBtnFunctionWeaponry", Game)                           \
    EVENT(TabHeaderClicked, "TabHeaderClicked", Game)                                         \
    EVENT(StartUpgradeOffice, "StartUpgradeOffice", Game)                                     \
    EVENT(SoldierHireStart, "SoldierHireStart", Game)                                         \
    EVENT(SoldierHireComplete, "SoldierHireComplete", Game)                                   \
    EVENT(WeaponBuildStart, "WeaponBuildStart", Game)                                         \
    EVENT(WeaponBuildComplete, "WeaponBuildComplete", Game)                                   \
    /* Battle tick: Float1Arg frame time. Robots: Vec2Arg tile. */                            \
    EVENT(EventTick, "EventTick", Game)                                                       \
    EVENT(HealMySoldiers, "HealMySoldiers", Game)                                             \
    EVENT(FreezeAll, "FreezeAll", Game)                                                       \
    /* Attack tutorial. none; FirstWinLose: NodeNameArg (return button). */                   \
    EVENT(PushOnStartAttack, "PushOnStartAttack", Game)                                       \
    EVENT(FirstUnitPlacement, "FirstUnitPlacement", Game)                                     \
    EVENT(SelectFlare, "SelectFlare", Game)                                                   \
    EVENT(FlareOnOffice, "FlareOnOffice", Game)                                               \
    EVENT(FirstWinLose, "FirstWinLose", Game)                                                 \
    /* Replay playback: ReplayArg. They drive the replayed battle. */                         \
    EVENT(DeployFlare, "DeployFlare", Game)                                                   \
    EVENT(DeployUnit, "DeployUnit", Game)                                                     \
    EVENT(FinishAttack, "FinishAttack", Game)                                                 \
    EVENT(DeployHeal, "DeployHeal", Game)                                                     \
    EVENT(DeployFreeze, "DeployFreeze", Game)                                                 \
    /* Chat. ChatPackArg; RemoveChatItemByMessageId: Int1Arg message id; */                   \
    /* RefreshChatScreenItems: Int2Arg (list code, scroll flag). */                           \
    EVENT(SendChatMessage, "SendChatMessage", Game)                                           \
    EVENT(RemoveChatItemByMessageId, "RemoveChatItemByMessageId", Game)                       \
    EVENT(EditChatItemByMessageId, "EditChatItemByMessageId", Game)                           \
    EVENT(RefreshChatScreenItems, "RefreshChatScreenItems", Game)                             \
    EVENT(NewChatNotificationReceived, "NewChatNotificationReceived", Game)                   \
    EVENT(RemoveNewChatSign, "RemoveNewChatSign", Game)                                       \
    /* Gangs. none; ShowClanInfo: Int2Arg (gang id, source). */                               \
    EVENT(JoinClan, "JoinClan", Game)                                                         \
    EVENT(LeaveClan, "LeaveClan", Game)                                                       \
    EVENT(UserKickedFromClan, "UserKickedFromClan", Game)                                     \
    EVENT(UpdateCurrentClanInfo, "UpdateCurrentClanInfo", Game)                               \
    EVENT(JumpToClanTab01, "JumpToClanTab01", Game)                                           \
    EVENT(ShowClanInfo, "ShowClanInfo", Game)                                                 \
    /* Coffeeshops. FadeCafeListPage: Int1Arg, raised when the page's toggle */               \
    /* animation ends; refreshMyCafeContacts: Int2Arg; the others none. */                    \
    EVENT(OpenCloseCoffeeshopPage, "OpenCloseCoffeeshopPage", Game)                           \
    EVENT(FadeCafeListPage, "FadeCafeListPage", Cosmetic)                                     \
    EVENT(refreshMyCafeContacts, "refreshMyCafeContacts", Game)                               \
    EVENT(myCafeWasBuilt, "myCafeWasBuilt", Game)                                             \
    EVENT(OpenNewCafeCreationPage, "openNewCafeCreationPage", Game)                           \
    /* Rewarded videos for donations. none. */                                                \
    EVENT(DonateMoneyShowAdCompleted, "DonateMoneyShowAdCompleted", Game)                     \
    EVENT(DonateOilShowAdCompleted, "DonateOilShowAdCompleted", Game)                         \
    /* Duels: Int2Arg (duel id, state). */                                                    \
    EVENT(newDuelItemChanged, "newDuelItemChanged", Game)
