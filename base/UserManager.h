#pragma once
// The signed-in player: who they are, the features their account has, their
// level and respect, and their gang and coffeeshop. The log-in reply fills
// the account flags, the HUD counters keep the level and respect, and the
// home record and the gang pages keep the gang and coffeeshop. The ping, the
// office, the cafe and the home scene read them.
//
// A class of statics that is never instantiated: the player stays signed in
// across scene changes, so nothing here is cleared by a scene's clean-up.
// Main thread only (the bus it raises on is main-thread only).

#include <string>

class UserManager {
public:
    UserManager() = delete;

    // ---- Account, from the log-in reply -------------------------------------
    // The player's id on the server; 0 until the first log-in.
    static inline int userId = 0;
    // The war button is offered.
    static inline bool hasWar = false;
    // The player takes part in duels.
    static inline bool hasDuel = false;
    // The gang feature is on for this account: the gangs page is built and
    // the office offers its gang entry. It does not say the player is in a
    // gang (that is _clanId), so a player without one can still search,
    // join or found one.
    static inline bool hasClan = false;
    // Admin replay buttons on the settings page. Not the gang's admin, which
    // is _isAdminOfClan.
    static inline bool isAdmin = false;
    // Attack reports go to the host app.
    static inline bool enableReport = false;
    // The next name change costs nothing.
    static inline bool canChangeNameFree = false;
    // Gem price of a name change that is not free.
    static inline int changeNameGem = 0;

    // ---- Counters, kept by the HUD -----------------------------------------
    // The player's level, which the building rules test.
    static inline int Level = 1;
    static inline int Respect = 0;

    // ---- Gang and coffeeshop ------------------------------------------------
    // Written together by SetUpClan, from the server's answer on the current
    // gang. 0: not in a gang.
    static inline int _clanId = 0;
    static inline std::string _clanTitle;
    static inline std::string _clanDescription;
    // The player leads the gang (the gang reply's "isAdmin").
    static inline bool _isAdminOfClan = false;
    // The server refuses requests to join.
    static inline bool _isClanPrivate = false;
    // The gang is ready for gang wars; the gangs page also flips it alone.
    static inline bool warReady = false;
    // The player's own coffeeshop; 0 or less: none.
    static inline int _cafeId = 0;

    // Stores the six gang values as given, then raises JoinClan when the id
    // is not 0, LeaveClan when it is. It raises on every call, also when
    // nothing changed, so its listeners (chat page, office, home HUD) are
    // written to be idempotent. Callers pass empty texts with id 0; the HUD
    // blanks its gang label on LeaveClan whatever the title holds.
    static void SetUpClan(int clanId, const std::string& clanTitle, const std::string& clanDescription,
                          bool isAdminOfClan, bool isClanPrivate, bool clanWarReady);
    // A positive id becomes the player's coffeeshop and raises myCafeWasBuilt
    // (the cafe hides its badge); 0 or a negative id changes nothing.
    static void SetMyCafeId(int cafeId);

    // The state of a new process: signed out, level 1, no gang, no
    // coffeeshop (tests, and a second start in the same process).
    static void reset();
};
