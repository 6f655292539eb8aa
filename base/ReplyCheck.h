#pragma once
// The first test of every reply of the game's requests: a JSON object whose
// "success" is the literal true. Anything else (no reply, a body that is no
// object, "success" missing, false or of another type) is a failure.

#include <rapidjson/document.h>

inline bool replySucceeded(const rapidjson::Value* reply) {
    if (!reply || !reply->IsObject()) return false;
    const auto it = reply->FindMember("success");
    return it != reply->MemberEnd() && it->value.IsTrue();
}
