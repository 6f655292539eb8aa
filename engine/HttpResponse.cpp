/*
 * Keeps one outcome together with a counted reference to its request, so a retained response keeps
 * the request alive too.
 */
#include "engine/HttpResponse.h"

#include "engine/HttpRequest.h"

namespace eng {

HttpResponse::HttpResponse(HttpRequest* request, bool replied, int statusCode, std::string body,
                           std::string errorText)
    : request_(request),
      replied_(replied),
      statusCode_(statusCode),
      body_(std::move(body)),
      errorText_(std::move(errorText)) {}

HttpResponse::~HttpResponse() = default;

}  // namespace eng
