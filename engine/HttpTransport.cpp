/*
 * Computes the connect and read limits that a transfer really runs under, and builds the values
 * that say how a transfer ended.
 */
#include "engine/HttpTransport.h"

#include <algorithm>

namespace eng {
namespace {

// Zero or below means unlimited on either side, so it must not reach std::min, where it would win:
// a limit of 0 with a cap of 5 gives 5, and 30 with 5 also gives 5.
double capped(double limitSeconds, double capSeconds) {
    if (capSeconds <= 0) return limitSeconds;
    if (limitSeconds <= 0) return capSeconds;
    return std::min(limitSeconds, capSeconds);
}

}  // namespace

double HttpTransfer::effectiveConnectTimeoutSeconds() const {
    return capped(connectTimeoutSeconds, timeoutCapSeconds);
}

double HttpTransfer::effectiveReadTimeoutSeconds() const {
    return capped(readTimeoutSeconds, timeoutCapSeconds);
}

HttpOutcome HttpOutcome::reply(int statusCode, std::string body) {
    HttpOutcome outcome;
    outcome.kind = Kind::Reply;
    outcome.statusCode = statusCode;
    outcome.body = std::move(body);
    return outcome;
}

HttpOutcome HttpOutcome::failure(std::string errorText, int statusCode) {
    HttpOutcome outcome;
    outcome.kind = Kind::Failure;
    outcome.statusCode = statusCode;
    outcome.errorText = std::move(errorText);
    return outcome;
}

HttpOutcome HttpOutcome::noResponseObject() {
    HttpOutcome outcome;
    outcome.kind = Kind::NoResponseObject;
    return outcome;
}

}  // namespace eng
