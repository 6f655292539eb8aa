/*
 * Runs particle effects: a JSON file or a stock preset becomes a ParticleSettings value, and a
 * node gives birth to particles from it, moves them and lets them die. A file passes through load,
 * which caches by file name, and parse, which keeps the default of each bad member; init then
 * copies the settings and bounds some of them. While the node is on stage, update ages the living
 * particles, emits new ones and advances the elapsed time, in that order. The setters write to the
 * same settings, so some changes reach living particles and others only later births.
 */
#include "engine/ParticleSystem.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/MissingAssets.h"
#include "engine/TextureCache.h"

namespace eng {
namespace {

constexpr const char* kTag = "particles";
// Slack for summed steps: ten additions of 0.1 end slightly under 1, and without it a birth or
// death would slip to the next step.
constexpr double kEpsilon = 1e-6;
constexpr float kPi = 3.14159265358979f;
// Shared by parse, init and setTotalParticles. The maxParticles warning in parse spells the number
// out, so change both together.
constexpr unsigned kMaxTotal = 100000;

// Allocated once and never freed, so it stays usable while other statics are destroyed at exit.
std::map<std::string, ParticleSettings, std::less<>>& settingsCache() {
    static auto* cache = new std::map<std::string, ParticleSettings, std::less<>>();
    return *cache;
}

// Reads the members of one particle file, warning about each bad one and
// keeping its default.
class MemberReader {
public:
    // Keeps references to both arguments, so the document and the source name must outlive the
    // reader. The root must be a JSON object, which parse checks first.
    MemberReader(const rapidjson::Value& root, const std::string& source) : root_(root), source_(source) {}

    // A missing member leaves out untouched silently; a bad one leaves it untouched with a
    // warning. The check sees the double, before it is narrowed to float.
    template <class Check>
    void number(const char* key, float& out, Check valid, const char* expected) {
        double value = 0;
        if (readNumber(key, value, expected) && validated(key, valid(value), expected))
            out = static_cast<float>(value);
    }
    template <class Check>
    void number(const char* key, double& out, Check valid, const char* expected) {
        double value = 0;
        if (readNumber(key, value, expected) && validated(key, valid(value), expected)) out = value;
    }
    void pair(const char* key, Vec2& out) {
        const rapidjson::Value* v = find(key);
        if (v == nullptr) return;
        if (!v->IsArray() || v->Size() != 2 || !(*v)[0].IsNumber() || !(*v)[1].IsNumber()) {
            warn(key, "[x, y]");
            return;
        }
        out = Vec2((*v)[0].GetFloat(), (*v)[1].GetFloat());
    }
    void colour(const char* key, Color4B& out) {
        const rapidjson::Value* v = find(key);
        if (v == nullptr) return;
        // Collected here first, so a bad last channel cannot leave out half changed. IsInt also
        // refuses 255.0, which RapidJSON holds as a double.
        std::uint8_t bytes[4] = {0, 0, 0, 0};
        bool ok = v->IsArray() && v->Size() == 4;
        for (unsigned i = 0; ok && i < 4; ++i) {
            const auto& c = (*v)[i];
            ok = c.IsInt() && c.GetInt() >= 0 && c.GetInt() <= 255;
            if (ok) bytes[i] = static_cast<std::uint8_t>(c.GetInt());
        }
        if (!ok) {
            warn(key, "[r, g, b, a] with each 0..255");
            return;
        }
        out = Color4B(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    void text(const char* key, std::string& out) {
        const rapidjson::Value* v = find(key);
        if (v == nullptr) return;
        if (!v->IsString()) {
            warn(key, "a string");
            return;
        }
        out.assign(v->GetString(), v->GetStringLength());
    }
    const rapidjson::Value* find(const char* key) {
        // Recorded even when the member is absent: reportUnknown compares against this set, so
        // each supported key has to pass through find before it runs.
        known_.insert(key);
        auto it = root_.FindMember(key);
        return it == root_.MemberEnd() ? nullptr : &it->value;
    }
    void warn(const char* key, const char* expected) {
        Log::warn(kTag, source_ + ": \"" + key + "\" is not " + expected + "; its default is used");
    }
    // Names a member nobody asked for, so a misspelt key does not pass
    // silently as "the default".
    void reportUnknown() {
        for (auto it = root_.MemberBegin(); it != root_.MemberEnd(); ++it) {
            std::string key(it->name.GetString(), it->name.GetStringLength());
            if (known_.count(key) == 0) Log::warn(kTag, source_ + ": unknown member \"" + key + "\" ignored");
        }
    }

private:
    bool readNumber(const char* key, double& value, const char* expected) {
        const rapidjson::Value* v = find(key);
        if (v == nullptr) return false;
        if (!v->IsNumber() || !std::isfinite(v->GetDouble())) {
            warn(key, expected);
            return false;
        }
        value = v->GetDouble();
        return true;
    }
    bool validated(const char* key, bool valid, const char* expected) {
        if (!valid) warn(key, expected);
        return valid;
    }

    const rapidjson::Value& root_;
    const std::string& source_;
    std::set<std::string> known_;
};

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Rounds to the nearest value: 255 to 0 at t = 0.5 gives 127.5, so 128. The bounds are long
// because std::lround returns long and std::clamp needs a single type.
std::uint8_t lerpByte(std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(lerp(a, b, t)), 0L, 255L));
}

Color4B lerpColour(Color4B a, Color4B b, float t) {
    return {lerpByte(a.r, b.r, t), lerpByte(a.g, b.g, t), lerpByte(a.b, b.b, t), lerpByte(a.a, b.a, t)};
}

ParticleSettings stockSettings(StockParticles kind) {
    ParticleSettings s;
    // No colour spread: callers give the stock effects their own start and
    // end colours and expect to see exactly those.
    switch (kind) {
        case StockParticles::Explosion:
            // One burst: every particle is born in the first tenth of a
            // second and the effect is over a little after a second.
            s.totalParticles = 240;
            s.durationSeconds = 0.1;
            // 2400 per second for 0.1 s is exactly the 240 allowed. Left unset, the rate would be
            // 240 / 1.2 = 200, only 20 births in that time.
            s.emissionRate = 2400;
            s.lifeSeconds = 1.2;
            s.angleDegrees = 90;
            s.angleVariance = 180;
            s.speed = 90;
            s.speedVariance = 40;
            s.startSize = 20;
            s.startSizeVariance = 8;
            s.endSize = 4;
            s.startColor = {255, 200, 80, 255};
            s.endColor = {120, 60, 20, 0};
            s.blend = ParticleSettings::Blend::Additive;
            break;
        case StockParticles::Smoke:
            s.totalParticles = 60;
            s.durationSeconds = 1.5;
            // Over 1.5 s this gives 45 births, so the limit of 60 is not reached.
            s.emissionRate = 30;
            s.lifeSeconds = 1.6;
            s.angleDegrees = 90;
            s.angleVariance = 10;
            s.speed = 30;
            s.speedVariance = 10;
            s.sourceVariance = {12, 0};
            s.startSize = 24;
            s.startSizeVariance = 6;
            s.endSize = 48;
            s.startColor = {200, 200, 200, 200};
            s.endColor = {120, 120, 120, 0};
            break;
    }
    return s;
}

}  // namespace

// ---- ParticleSettings --------------------------------------------------------

double ParticleSettings::effectiveEmissionRate() const {
    // An explicit rate wins, even 0. Otherwise births balance deaths with the system full: 60
    // particles living 1.5 s need 40 per second.
    if (emissionRate) return *emissionRate;
    return lifeSeconds > 0 ? totalParticles / lifeSeconds : 0;
}

std::optional<ParticleSettings> ParticleSettings::parse(const std::string& json,
                                                        const std::string& sourceName) {
    rapidjson::Document doc;
    std::string problem;
    if (!parseJson(doc, json, &problem)) {
        Log::error(kTag, sourceName + ": not JSON (" + problem + ")");
        return std::nullopt;
    }
    if (!doc.IsObject()) {
        Log::error(kTag, sourceName + ": the top level is not an object");
        return std::nullopt;
    }

    ParticleSettings s;
    MemberReader read(doc, sourceName);
    read.text("texture", s.textureName);
    // The reader fills only float and double, so the count goes through a double; the whole-number
    // and range check makes the cast back exact.
    double total = s.totalParticles;
    read.number(
        "maxParticles", total, [](double v) { return v >= 1 && v <= kMaxTotal && v == std::floor(v); },
        "a whole number from 1 to 100000");
    s.totalParticles = static_cast<unsigned>(total);
    read.number(
        "duration", s.durationSeconds, [](double v) { return v > 0 || v == kEmitUntilStopped; },
        "a number of seconds above 0, or -1");
    read.number(
        "life", s.lifeSeconds, [](double v) { return v > 0; }, "a number of seconds above 0");
    // -1 means "not given"; the check refuses negative numbers, so a file cannot produce it. The
    // rate is then derived from total and life, whereas a 0 in the file is kept and emits nothing.
    double rate = -1;
    read.number(
        "emissionRate", rate, [](double v) { return v >= 0; }, "a number of particles per second, 0 or more");
    if (rate >= 0) s.emissionRate = rate;

    auto any = [](double) { return true; };
    auto notNegative = [](double v) { return v >= 0; };
    read.number("angle", s.angleDegrees, any, "a number of degrees");
    read.number("angleVariance", s.angleVariance, notNegative, "a number of degrees, 0 or more");
    read.number("speed", s.speed, any, "a number");
    read.number("speedVariance", s.speedVariance, notNegative, "a number, 0 or more");
    read.pair("gravity", s.gravity);
    read.pair("sourceVariance", s.sourceVariance);
    read.number(
        "startSize", s.startSize, [](double v) { return v > 0; }, "a size above 0");
    read.number("startSizeVariance", s.startSizeVariance, notNegative, "a number, 0 or more");
    read.number(
        "endSize", s.endSize, [](double v) { return v >= 0 || v == kEndSizeOfStart; },
        "a size, 0 or more, or -1");
    read.number("endSizeVariance", s.endSizeVariance, notNegative, "a number, 0 or more");
    read.colour("startColor", s.startColor);
    read.colour("startColorVariance", s.startColorVariance);
    read.colour("endColor", s.endColor);
    read.colour("endColorVariance", s.endColorVariance);
    // Starting from "normal" lets a missing member, or one of the wrong type that text has already
    // warned about, pass below without a second warning.
    std::string blend = "normal";
    read.text("blend", blend);
    if (blend == "additive") {
        s.blend = Blend::Additive;
    } else if (blend != "normal") {
        read.warn("blend", "\"normal\" or \"additive\"");
    }
    // Written by tools, never read.
    read.find("comment");
    read.reportUnknown();
    return s;
}

std::optional<ParticleSettings> ParticleSettings::load(const std::string& fileName) {
    ENG_ASSERT_MAIN_THREAD();
    // A hit returns a copy, so callers cannot alter the cache. Only successes are stored: a file
    // that failed is read and reported again on the next call.
    auto& cache = settingsCache();
    if (auto it = cache.find(fileName); it != cache.end()) return it->second;

    FileUtils::TextResult file = FileUtils::readText(fileName);
    if (!file.found) {
        Log::error(kTag, "particle file \"" + fileName + "\" not found");
        MissingAssets::record(fileName, "particle file");
        return std::nullopt;
    }
    std::optional<ParticleSettings> settings = parse(file.text, "particle file \"" + fileName + "\"");
    if (!settings) {
        MissingAssets::record(fileName, "particle file");
        return std::nullopt;
    }
    cache.emplace(fileName, *settings);
    return settings;
}

// Affects later loads only; existing systems hold their own copy of the settings.
void ParticleSettings::clearCache() {
    settingsCache().clear();
}

// ---- ParticleSystem ----------------------------------------------------------

ParticleSystem* ParticleSystem::create(const std::string& fileName) {
    std::optional<ParticleSettings> settings = ParticleSettings::load(fileName);
    if (!settings) return nullptr;
    return createWithSettings(*settings);
}

ParticleSystem* ParticleSystem::createStock(StockParticles kind) {
    return createWithSettings(stockSettings(kind));
}

ParticleSystem* ParticleSystem::createWithSettings(const ParticleSettings& settings) {
    return makeObject<ParticleSystem>(settings);
}

bool ParticleSystem::init() {
    return init(ParticleSettings{});
}

bool ParticleSystem::init(const ParticleSettings& settings) {
    if (!Node::init()) return false;
    settings_ = settings;
    // Settings built in code skip the file checks; hold them to the same
    // floor so a caller dividing by the start size never divides by 0.
    if (!(settings_.startSize > 0)) settings_.startSize = ParticleSettings::kDefaultStartSize;
    // The negated comparison also catches NaN. age divides by the life, so it must not be 0.
    if (!(settings_.lifeSeconds > 0)) settings_.lifeSeconds = 1;
    settings_.totalParticles = std::clamp(settings_.totalParticles, 1u, kMaxTotal);
    // A null texture does not fail init; the system then has none and its stored name is cleared.
    if (!settings_.textureName.empty()) setTextureByName(settings_.textureName);
    return true;
}

// Fixes the rate, which from then on no longer follows the total or the life. NaN fails the
// comparison and becomes 0 too.
void ParticleSystem::setEmissionRate(double perSecond) {
    if (!(perSecond >= 0)) {
        Log::warn(kTag, "emission rate " + std::to_string(perSecond) + " is below 0; 0 is used");
        perSecond = 0;
    }
    settings_.emissionRate = perSecond;
}

void ParticleSystem::setTotalParticles(unsigned total) {
    settings_.totalParticles = std::clamp(total, 1u, kMaxTotal);
    // Drops the youngest: births append at the back and age keeps the order, so going from 60 to
    // 40 leaves the 40 oldest.
    if (particles_.size() > settings_.totalParticles) particles_.resize(settings_.totalParticles);
}

void ParticleSystem::setLife(double seconds) {
    if (!(seconds > 0)) {
        Log::warn(kTag, "particle life " + std::to_string(seconds) + " refused; it must be above 0");
        return;
    }
    // Reaches living particles too, since age reads the current life: going from 2 s to 1 s, one
    // aged 0.5 s jumps from about a quarter to half of its fade.
    settings_.lifeSeconds = seconds;
}

void ParticleSystem::setStartSize(float size) {
    if (!(size > 0)) {
        Log::warn(kTag, "start size " + std::to_string(size) + " refused; it must be above 0");
        return;
    }
    settings_.startSize = size;
}

// Resolves the marker to the base start size; bornOne resolves it to each particle's own varied
// start size instead.
float ParticleSystem::endSize() const {
    return settings_.endSize == ParticleSettings::kEndSizeOfStart ? settings_.startSize : settings_.endSize;
}

void ParticleSystem::setTexture(Texture* texture) {
    texture_ = texture;
    settings_.textureName = texture ? texture->name() : std::string();
}

bool ParticleSystem::setTextureByName(const std::string& pictureName) {
    // pictureName may be settings_.textureName itself, as in init. setTexture overwrites that
    // string, so do not read pictureName after it.
    Texture* texture = TextureCache::add(pictureName);
    setTexture(texture);
    return texture != nullptr;
}

void ParticleSystem::onEnter() {
    scheduleUpdate();
}

// Particles, elapsed time and the emit counter are left alone, so a system put back on stage
// carries on where it stopped.
void ParticleSystem::onExit() {
    unscheduleUpdate();
}

void ParticleSystem::update(double dt) {
    if (removing_) return;
    // Ageing comes first so that newborns keep their starting values until the next update. emit
    // needs elapsed_ as it stood when the step began, hence the addition after it.
    age(dt);
    emit(dt);
    elapsed_ += dt;
    if (autoRemove_ && isFinished() && parent() != nullptr) {
        // The scheduler keeps this system alive until the step ends, so
        // leaving the tree from inside its own update is safe.
        removing_ = true;
        removeFromParent(true);
    }
}

void ParticleSystem::age(double dt) {
    const double life = settings_.lifeSeconds;
    // Dropping the expired before emit runs frees their places for births in the same step.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [&](Particle& p) {
                                        p.ageSeconds += dt;
                                        return p.ageSeconds >= life - kEpsilon;
                                    }),
                     particles_.end());
    const auto step = static_cast<float>(dt);
    for (Particle& p : particles_) {
        // Velocity changes before position, so the new speed counts at once: gravity 100 over 0.1
        // s from rest gives speed 10 and a move of 1.
        p.velocity += settings_.gravity * step;
        p.position += p.velocity * step;
        const auto t = static_cast<float>(p.ageSeconds / life);
        p.size = std::max(lerp(p.startSize, p.endSize, t), 0.0f);
        p.color = lerpColour(p.startColor, p.endColor, t);
    }
}

void ParticleSystem::emit(double dt) {
    if (!emitting_) return;
    double emitSeconds = dt;
    const double duration = settings_.durationSeconds;
    // Only the part of the step inside the duration emits: with 0.1 s in all, 0.09 s elapsed and a
    // step of 0.02 s, 0.01 s is left, 24 births at 2400 per second. A negative duration uses the
    // whole step.
    if (duration >= 0) emitSeconds = std::clamp(duration - elapsed_, 0.0, dt);
    // Fractions carry over: 30 per second at 60 steps per second adds 0.5 a step, so one is born
    // every second step.
    emitCounter_ += settings_.effectiveEmissionRate() * emitSeconds;
    while (emitCounter_ >= 1 - kEpsilon && particles_.size() < settings_.totalParticles) {
        bornOne();
        emitCounter_ -= 1;
    }
    // While the system is full, owed births would pile up and burst out once places free up; at
    // most one is kept.
    if (particles_.size() >= settings_.totalParticles) emitCounter_ = std::min(emitCounter_, 1.0);
    // elapsed_ does not include this step yet, so dt is added. Testing after the births lets the
    // last step emit its share.
    if (duration >= 0 && elapsed_ + dt >= duration - kEpsilon) emitting_ = false;
}

float ParticleSystem::spread(float variance) {
    // Returns before touching the random engine, so a system without variances never creates one.
    if (variance == 0) return 0;
    if (!random_) random_.emplace(Random::makeEngine(RandomUse::Cosmetic));
    // Maps 0..1 onto -variance..variance: a draw of 0.25 with variance 40 gives -20.
    return variance * (random_->canonicalFloat() * 2 - 1);
}

// Does not check the particle limit; emit does so before each call.
void ParticleSystem::bornOne() {
    const ParticleSettings& s = settings_;
    Particle p;
    p.position = {spread(s.sourceVariance.x), spread(s.sourceVariance.y)};
    // Counter-clockwise from the x axis, so 90 is up; Node's rotation runs clockwise.
    const float radians = (s.angleDegrees + spread(s.angleVariance)) * kPi / 180.0f;
    // A variance larger than the speed can make this negative, which sends the particle the
    // opposite way.
    const float speed = s.speed + spread(s.speedVariance);
    p.velocity = {std::cos(radians) * speed, std::sin(radians) * speed};
    p.startSize = std::max(s.startSize + spread(s.startSizeVariance), 0.0f);
    // With the marker, the particle keeps its own varied start size for life and endSizeVariance
    // plays no part.
    p.endSize = s.endSize == ParticleSettings::kEndSizeOfStart
                    ? p.startSize
                    : std::max(s.endSize + spread(s.endSizeVariance), 0.0f);
    p.size = p.startSize;
    auto vary = [this](Color4B base, Color4B variance) {
        auto channel = [this](std::uint8_t b, std::uint8_t v) {
            // The spread can leave the byte range: 250 + 12 is held at 255 instead of wrapping to
            // 6.
            return static_cast<std::uint8_t>(std::clamp(std::lround(b + spread(v)), 0L, 255L));
        };
        return Color4B(channel(base.r, variance.r), channel(base.g, variance.g), channel(base.b, variance.b),
                       channel(base.a, variance.a));
    };
    p.startColor = vary(s.startColor, s.startColorVariance);
    p.endColor = vary(s.endColor, s.endColorVariance);
    p.color = p.startColor;
    particles_.push_back(p);
}

}  // namespace eng
