#pragma once
// Members of a reply object read the forgiving way the pages read them: a
// member that is missing or of another type reads as false, 0 or "". Texts
// come out as valid UTF-8, ready for a label.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "engine/TextMetrics.h"

namespace social {

inline bool boolField(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return false;
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

inline int intField(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return 0;
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

inline std::int64_t int64Field(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return 0;
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsInt64() ? it->value.GetInt64() : 0;
}

inline std::string textField(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return std::string();
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return std::string();
    return eng::toValidUtf8(std::string_view(it->value.GetString(), it->value.GetStringLength()));
}

// The reply is an object whose "success" is true.
inline bool succeeded(const rapidjson::Document* reply) {
    return reply && boolField(*reply, "success");
}

}  // namespace social
