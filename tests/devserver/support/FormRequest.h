#pragma once
// A request as the server's front hands it to a handler: the body with the
// user's "u" appended, decoded, routed by "ns" and "m".

#include <string>

#include "devserver/DevServer.h"
#include "devserver/FormFields.h"

namespace devservertests {

inline devserver::DevRequest formRequest(const std::string& user, const std::string& body) {
    devserver::DevRequest request;
    request.body = body + "&u=" + user;
    request.form = devserver::FormFields::parse(request.body);
    request.ns = request.form.get("ns");
    request.m = request.form.get("m");
    return request;
}

}  // namespace devservertests
