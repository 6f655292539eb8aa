/*
 * Turns parsed JSON replies about challenges and gang wars into plain structs. Each public reader
 * first resets its output, then lets start() refuse a reply without a true "success", reads the
 * members through one Fields object and ends in finish(), which turns the first recorded type
 * error into false and a reason. Missing and null members are no error: they leave the struct's
 * default in place. Lists go through Fields::list, which gives each row its own Fields and passes
 * a row's failure up to the reader.
 */
#include "competitive/CompeteReplies.h"

namespace compete {
namespace {

// Reads members of one object, remembering the first that has the wrong
// type.
class Fields {
public:
    // The value must already be known to be a JSON object, since FindMember may not be called on
    // other types. start() checks this for the reply, list() for each row. Only a reference is
    // kept, so the reply must outlive the reader.
    explicit Fields(const rapidjson::Value& object) : object_(object) {}

    // Accepts only whole numbers that fit 32 bits: 3000000000 or 2.0 counts as a wrong type and
    // leaves out unchanged. Values that can grow larger need the 64-bit overload, which is picked
    // by the type of the struct's field.
    void read(const char* name, int& out) {
        const rapidjson::Value* value = find(name);
        if (!value) return;
        if (value->IsInt())
            out = value->GetInt();
        else
            fail(name);
    }
    void read(const char* name, std::int64_t& out) {
        const rapidjson::Value* value = find(name);
        if (!value) return;
        if (value->IsInt64())
            out = value->GetInt64();
        else
            fail(name);
    }
    void read(const char* name, bool& out) {
        const rapidjson::Value* value = find(name);
        if (!value) return;
        if (value->IsBool())
            out = value->GetBool();
        else
            fail(name);
    }
    // A number 500 arrives as the text "500", while 1.5 or true is a wrong type. Strings are
    // copied by length, so an embedded zero character does not cut them short.
    void read(const char* name, std::string& out) {
        const rapidjson::Value* value = find(name);
        if (!value) return;
        // Reward texts may come as numbers.
        if (value->IsString())
            out.assign(value->GetString(), value->GetStringLength());
        else if (value->IsInt64())
            out = std::to_string(value->GetInt64());
        else
            fail(name);
    }
    // The list's objects, each handed to `each`; false when it is no list or
    // holds something else.
    template <class Each>
    void list(const char* name, Each each) {
        // An absent or null list reads as an empty one and is no failure.
        const rapidjson::Value* value = find(name);
        if (!value) return;
        if (!value->IsArray()) {
            fail(name);
            return;
        }
        for (const rapidjson::Value& entry : value->GetArray()) {
            if (!entry.IsObject()) {
                fail(name);
                return;
            }
            Fields inner(entry);
            // The callback runs before the row is checked, so a callback that appends has already
            // stored the bad row when the loop stops. With three rows and a wrong type in the
            // second, two are stored and the third is never visited.
            each(inner);
            if (!inner.ok()) {
                fail(inner.why_.c_str());
                return;
            }
        }
    }
    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }

private:
    const rapidjson::Value* find(const char* name) const {
        const auto it = object_.FindMember(name);
        // Missing and null are treated alike here, which is what makes every member optional for
        // the read methods and for list().
        if (it == object_.MemberEnd() || it->value.IsNull()) return nullptr;
        return &it->value;
    }
    void fail(const char* name) {
        // Only the first failure is kept. Reading carries on after it, so later members are still
        // filled in, but the reason names the earliest one.
        if (why_.empty()) why_ = std::string("\"") + name + "\" has the wrong type";
    }

    const rapidjson::Value& object_;
    std::string why_;
};

// Only a JSON true passes: a "success" of 1 or "true" is refused just like a missing one. The
// reason is written on refusal only.
bool start(const rapidjson::Value& reply, std::string& why) {
    if (!reply.IsObject()) {
        why = "the reply is not an object";
        return false;
    }
    const auto it = reply.FindMember("success");
    if (it == reply.MemberEnd() || !it->value.IsBool() || !it->value.GetBool()) {
        why = "the reply is not a success";
        return false;
    }
    return true;
}

bool finish(const Fields& fields, std::string& why) {
    if (fields.ok()) return true;
    why = fields.why();
    return false;
}

// Shared by the rows of the challenge list and by the single challenge, whose reply holds these
// same members at its top level next to its own extra ones.
void readInfo(Fields& f, ChallengeInfo& c) {
    f.read("id", c.id);
    f.read("title", c.title);
    f.read("reward1", c.reward1);
    f.read("reward2", c.reward2);
    f.read("reward3", c.reward3);
    f.read("destruction", c.destruction);
    f.read("state", c.state);
    f.read("remaining_time", c.remainingTime);
    f.read("pic", c.pic);
    f.read("reward_top", c.rewardTop);
}

// The place comes under a different key in each of the two ranking lists, so the caller passes it;
// the other keys are the same.
void readRankingRow(Fields& f, RankingRow& row, const char* placeKey) {
    f.read("user_id", row.userId);
    f.read(placeKey, row.place);
    f.read("title", row.title);
    f.read("destruction", row.destruction);
    f.read("time2", row.time2);
    f.read("highlight", row.highlight);
}

}  // namespace

bool readCurrentWar(const rapidjson::Value& reply, CurrentWar& out, std::string& why) {
    // Assigning a fresh struct empties both member lists too, so an output that is used again does
    // not gather rows from an earlier reply.
    out = CurrentWar();
    if (!start(reply, why)) return false;
    Fields f(reply);
    f.read("available", out.available);
    f.read("war_id", out.warId);
    f.read("reward_win", out.rewardWin);
    f.read("reward_lose", out.rewardLose);
    f.read("home_clan_title", out.homeTitle);
    f.read("away_clan_title", out.awayTitle);
    f.read("home_stars", out.homeStars);
    f.read("away_stars", out.awayStars);
    f.read("home_total_stars", out.homeTotalStars);
    f.read("away_total_stars", out.awayTotalStars);
    // Both sides have rows of the same shape, so one loop fills them through pointers into out.
    const std::pair<const char*, std::vector<WarMember>*> sides[] = {{"home", &out.home},
                                                                     {"away", &out.away}};
    for (const auto& entry : sides) {
        std::vector<WarMember>* side = entry.second;
        f.list(entry.first, [side](Fields& m) {
            // A new member for each row keeps a missing key from inheriting the previous row's
            // value.
            WarMember member;
            m.read("id", member.id);
            m.read("title", member.title);
            m.read("attacked_by_id", member.attackedById);
            m.read("attacked_by_title", member.attackedByTitle);
            m.read("attacked_by_stars", member.attackedByStars);
            m.read("attack_1_id", member.attack1Id);
            m.read("attack_1_title", member.attack1Title);
            m.read("attack_1_stars", member.attack1Stars);
            m.read("attack_2_id", member.attack2Id);
            m.read("attack_2_title", member.attack2Title);
            m.read("attack_2_stars", member.attack2Stars);
            side->push_back(std::move(member));
        });
    }
    // Must come after "available" has been read, because that flag picks the key: the finish time
    // when it is true, the start time otherwise. Both land in the same field.
    f.read(out.available ? "finish_time" : "start_time", out.time);
    return finish(f, why);
}

// When a row fails, out still holds the rows read so far, so the contents count only if the result
// is true.
bool readChallenges(const rapidjson::Value& reply, std::vector<ChallengeInfo>& out, std::string& why) {
    out.clear();
    if (!start(reply, why)) return false;
    Fields f(reply);
    f.list("challenges", [&out](Fields& c) {
        ChallengeInfo info;
        readInfo(c, info);
        out.push_back(std::move(info));
    });
    return finish(f, why);
}

bool readChallenge(const rapidjson::Value& reply, ChallengeDetail& out, std::string& why) {
    out = ChallengeDetail();
    if (!start(reply, why)) return false;
    Fields f(reply);
    readInfo(f, out.info);
    f.read("your_attacks", out.yourAttacks);
    f.read("success_attacks", out.successAttacks);
    f.read("your_reward", out.yourReward);
    f.read("rank", out.rank);
    f.read("cost", out.cost);
    return finish(f, why);
}

bool readRanking(const rapidjson::Value& reply, ChallengeRanking& out, std::string& why) {
    out = ChallengeRanking();
    if (!start(reply, why)) return false;
    Fields f(reply);
    f.list("ranking", [&out](Fields& r) {
        RankingRow row;
        readRankingRow(r, row, "id");
        out.ranking.push_back(std::move(row));
    });
    // Read even if the first list failed; the reason then still names the first list's error.
    f.list("ranking_me", [&out](Fields& r) {
        RankingRow row;
        // Here the place is under "rank", whereas the rows above carry it under "id".
        readRankingRow(r, row, "rank");
        out.mine.push_back(std::move(row));
    });
    return finish(f, why);
}

bool readAttackLogs(const rapidjson::Value& reply, std::vector<ChallengeLog>& out, std::string& why) {
    out.clear();
    if (!start(reply, why)) return false;
    Fields f(reply);
    f.list("logs", [&out](Fields& l) {
        ChallengeLog log;
        l.read("id", log.id);
        l.read("destruction", log.destruction);
        l.read("time", log.time);
        l.read("stars", log.stars);
        l.read("start_time", log.startTime);
        l.read("has_replay", log.hasReplay);
        out.push_back(std::move(log));
    });
    return finish(f, why);
}

bool readReadyGangs(const rapidjson::Value& reply, std::vector<ReadyGang>& out, std::string& why) {
    out.clear();
    if (!start(reply, why)) return false;
    Fields f(reply);
    f.list("clans", [&out](Fields& g) {
        ReadyGang gang;
        g.read("id", gang.id);
        g.read("title", gang.title);
        g.read("member_count", gang.memberCount);
        g.read("respect", gang.respect);
        out.push_back(std::move(gang));
    });
    if (finish(f, why)) return true;
    // No half list: a row the reader stopped at leaves none to invite.
    out.clear();
    return false;
}

bool readWarLogs(const rapidjson::Value& reply, std::vector<WarLogEntry>& out, std::string& why) {
    out.clear();
    if (!start(reply, why)) return false;
    Fields f(reply);
    f.list("logs", [&out](Fields& w) {
        WarLogEntry war;
        w.read("home_id", war.homeId);
        w.read("home_title", war.homeTitle);
        w.read("home_stars", war.homeStars);
        w.read("enemy_id", war.enemyId);
        w.read("enemy_title", war.enemyTitle);
        w.read("enemy_stars", war.enemyStars);
        w.read("timestamp", war.timestamp);
        out.push_back(std::move(war));
    });
    return finish(f, why);
}

bool readWarAttacks(const rapidjson::Value& reply, std::vector<WarAttack>& out, std::string& why) {
    out.clear();
    if (!start(reply, why)) return false;
    Fields f(reply);
    // The key is "log" here but "logs" in the other two log readers. A misspelt key would not
    // fail: it would read as an empty list and return true.
    f.list("log", [&out](Fields& l) {
        WarAttack attack;
        l.read("logId", attack.logId);
        l.read("attacker_id", attack.attackerId);
        l.read("defender_id", attack.defenderId);
        l.read("attacker", attack.attacker);
        l.read("defender", attack.defender);
        l.read("stars", attack.stars);
        l.read("attacker_respect", attack.attackerRespect);
        l.read("defender_respect", attack.defenderRespect);
        l.read("has_replay", attack.hasReplay);
        l.read("is_attack", attack.isAttack);
        l.read("timestamp", attack.timestamp);
        out.push_back(std::move(attack));
    });
    return finish(f, why);
}

// The result and done answer different questions: true with done false means the reply was well
// formed but "done" was false or absent. On a refused reply done is false as well.
bool readDone(const rapidjson::Value& reply, bool& done, std::string& why) {
    done = false;
    if (!start(reply, why)) return false;
    Fields f(reply);
    f.read("done", done);
    return finish(f, why);
}

}  // namespace compete
