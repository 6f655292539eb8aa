#pragma once
// Reading the stand-in server's reply texts in route tests.

#include <rapidjson/document.h>

#include <string>

namespace testsupport {

inline rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

// "success" is the boolean true; anything else is a refusal.
inline bool succeeded(const rapidjson::Document& reply) {
    return reply.IsObject() && reply.HasMember("success") && reply["success"].IsBool() &&
           reply["success"].GetBool();
}

}  // namespace testsupport
