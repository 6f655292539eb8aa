/*
 * Builds the JSON objects that handlers send as their replies: each builder fills a local
 * RapidJSON document and jsonText turns it into text, so nothing of the document outlives the
 * call.
 */
#include "devserver/JsonReply.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/Log.h"

namespace devserver {

std::string jsonText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    // Copied out because the buffer dies here.
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string successReply(bool success) {
    rapidjson::Document reply(rapidjson::kObjectType);
    reply.AddMember("success", success, reply.GetAllocator());
    return jsonText(reply);
}

std::string refusedReply(const std::string& requestName, const std::string& why) {
    eng::Log::info("devserver", requestName + " refused: " + why);
    return successReply(false);
}

rapidjson::Value jsonString(const std::string& text, rapidjson::Document::AllocatorType& allocator) {
    // The explicit length keeps a zero byte inside the text, and the allocator overload copies the
    // bytes, so `text` may go away first while the allocator must outlive the value.
    return rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

std::string loggedReply(int logId) {
    rapidjson::Document reply(rapidjson::kObjectType);
    reply.AddMember("success", true, reply.GetAllocator());
    reply.AddMember("logId", logId, reply.GetAllocator());
    return jsonText(reply);
}

std::string maintenanceReply(int seconds) {
    rapidjson::Document reply(rapidjson::kObjectType);
    reply.AddMember("maintenance", true, reply.GetAllocator());
    reply.AddMember("time", seconds, reply.GetAllocator());
    return jsonText(reply);
}

}  // namespace devserver
