#include "engine/HttpRequest.h"

namespace eng {

const char* httpMethodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "GET";
}

HttpRequest* HttpRequest::create() {
    return makeObject<HttpRequest>();
}

}  // namespace eng
