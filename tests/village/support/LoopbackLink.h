#pragma once
// What every start against the stand-in server does in these tests, as the
// runner does: the real HTTP client, short limits, and the server's
// endpoints in place of the built-in ones.

#include <gtest/gtest.h>

#include "core/Comm.h"
#include "devserver/DevServer.h"
#include "engine/HttpClient.h"

namespace villagetests {

inline void pointLinkAt(const devserver::DevServer& server) {
    eng::HttpClient::shared().setTransport(nullptr);
    eng::HttpClient::shared().setTimeoutCap(10);
    eng::HttpClient::shared().setDeliveryDelaySteps(0);
    Comm::connectTimeoutSeconds = 2;
    Comm::readTimeoutSeconds = 2;
    const auto urls = server.endpointUrls();
    ASSERT_EQ(Comm::setEndpoints(urls[0], urls[1], urls[2]), 3);
}

}  // namespace villagetests
