/*
 * Holds one optional generator for the whole program; whether it exists decides where uniformInt()
 * draws from. start() and stop() both reset the draw count.
 */
#include "combat/BattleRandom.h"

namespace {

constexpr std::uint32_t kFnvOffset = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

void mix(std::uint32_t& hash, const std::string& text) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= kFnvPrime;
    }
}

}  // namespace

// A level 2 barrel with id 4 on tile 10,7 is hashed as "4,barrel,2,10,7;". The separators keep x
// 1, y 12 apart from x 11, y 2.
std::uint32_t BattleRandom::seedOf(const std::vector<BuildingKey>& buildings) {
    std::uint32_t hash = kFnvOffset;
    for (const BuildingKey& b : buildings)
        mix(hash, std::to_string(b.id) + "," + b.type + "," + std::to_string(b.level) + "," +
                      std::to_string(b.x) + "," + std::to_string(b.y) + ";");
    return hash;
}

void BattleRandom::start(std::uint32_t seed) {
    engine_.emplace(seed, eng::RandomUse::Battle);
    draws_ = 0;
}

void BattleRandom::stop() {
    engine_.reset();
    draws_ = 0;
}

eng::RandomEngine* BattleRandom::active() {
    return engine_ ? &*engine_ : nullptr;
}

int BattleRandom::uniformInt(int lo, int hi) {
    if (engine_) {
        ++draws_;
        return engine_->uniformInt(lo, hi);
    }
    eng::RandomEngine cosmetic = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    return cosmetic.uniformInt(lo, hi);
}
