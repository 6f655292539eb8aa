#pragma once
// Small helpers for handlers, which answer with JSON text.

#include <rapidjson/document.h>

#include <string>

namespace devserver {

// Compact JSON text of a RapidJSON value.
std::string jsonText(const rapidjson::Value& value);
// {"success": true} or {"success": false}: the envelope every reply carries.
std::string successReply(bool success);
// {"maintenance": true, "time": seconds}: the server is down for `seconds`.
std::string maintenanceReply(int seconds);

}  // namespace devserver
