// The duel page's and the profile page's replies, read into their records:
// any body is read without a failure, every text that may reach the screen
// is valid UTF-8, and a challenge named " " never reaches the page.
#include <string>

#include "competitive/DuelManager.h"
#include "engine/Json.h"
#include "fuzz/support/FuzzSupport.h"
#include "social/ProfileManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rapidjson::Document reply;
    if (!eng::parseJson(reply, fuzz::text(data, size))) return 0;

    const ProfileManager::Profile profile = ProfileManager::readProfile(reply);
    FUZZ_CHECK(fuzz::validUtf8(profile.name) && fuzz::validUtf8(profile.clan));
    for (const auto& [key, stars] : profile.achievements) FUZZ_CHECK(fuzz::validUtf8(key));
    for (const auto& [title, place] : profile.challenges) FUZZ_CHECK(fuzz::validUtf8(title) && title != " ");
    FUZZ_CHECK(!reply.IsObject() || !reply.HasMember("available_troops") || !reply["available_troops"].IsArray() ||
               profile.availableTroops.size() <= reply["available_troops"].Size());

    const DuelManager::Duel duel = DuelManager::readDuel(reply);
    FUZZ_CHECK(fuzz::validUtf8(duel.myTitle) && fuzz::validUtf8(duel.enemyTitle) &&
               fuzz::validUtf8(duel.myGangTitle) && fuzz::validUtf8(duel.enemyGangTitle));
    return 0;
}
