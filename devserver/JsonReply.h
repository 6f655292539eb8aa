#pragma once
// Small helpers for handlers, which answer with JSON text.

#include <rapidjson/document.h>

#include <string>

namespace devserver {

// Compact JSON text of a RapidJSON value.
std::string jsonText(const rapidjson::Value& value);
// {"success": true} or {"success": false}: the envelope every reply carries.
std::string successReply(bool success);
// {"success": false}, with a log line naming the request and why it was
// refused.
std::string refusedReply(const std::string& requestName, const std::string& why);
// A JSON string copied into the allocator.
rapidjson::Value jsonString(const std::string& text, rapidjson::Document::AllocatorType& allocator);
// {"success": true, "logId": id}: a raid's result was taken.
std::string loggedReply(int logId);
// {"maintenance": true, "time": seconds}: the server is down for `seconds`.
std::string maintenanceReply(int seconds);

}  // namespace devserver
