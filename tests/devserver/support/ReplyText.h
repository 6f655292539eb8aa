#pragma once
// Reading the stand-in server's JSON answers in tests that call the answer
// functions directly.

#include <rapidjson/document.h>

#include <string>

#include "devserver/DevServer.h"
#include "devserver/FormFields.h"

namespace devserver::testing {

inline rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

inline bool succeeded(const std::string& text) {
    const rapidjson::Document reply = parse(text);
    return reply.IsObject() && reply.HasMember("success") && reply["success"].IsBool() &&
           reply["success"].GetBool();
}

// A request as the routes see it once its form is read.
inline DevRequest request(const std::string& body) {
    DevRequest r;
    r.body = body;
    r.form = FormFields::parse(r.body);
    r.ns = r.form.get("ns");
    r.m = r.form.get("m");
    return r;
}

}  // namespace devserver::testing
