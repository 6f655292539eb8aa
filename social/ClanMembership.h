#pragma once
// The player's gang as the server knows it: one request that reads the
// current gang into UserManager's gang statics (SetUpClan), which announces
// it with JoinClan or LeaveClan. The home asks for it once the home record
// is in (the gangs window's set-up slot, which the gangs page takes over
// with this fetch as its first step) and the gang pages after each change.

class ClanMembership {
public:
    ClanMembership() = delete;

    // "ns=ClanManager&m=getCurrentClan"; a failed or malformed reply goes to
    // the consistency failure and changes nothing.
    static void FetchCurrentClan();
};
