/*
 * Passes both kinds of load through record, which refuses an empty target and appends any other to
 * the list that lastRequest reads.
 */
#include "engine/ui/WebView.h"

#include "engine/Log.h"

namespace eng::ui {

WebView::WebView() = default;

WebView* WebView::create() {
    return makeObject<WebView>();
}

WebView* WebView::create(Size size) {
    return makeObject<WebView>(size);
}

bool WebView::init() {
    return init(Size());
}

bool WebView::init(Size size) {
    if (!Widget::init()) return false;
    setContentSize(size);
    return true;
}

void WebView::loadUrl(const std::string& url) {
    record(LoadRequest::Kind::Url, url);
}

void WebView::loadFile(const std::string& path) {
    record(LoadRequest::Kind::File, path);
}

const WebView::LoadRequest& WebView::lastRequest() const {
    // Gives the reference something to point at before the first load. A reference to a real entry
    // may dangle after the next load, when the vector grows.
    static const LoadRequest none;
    return requests_.empty() ? none : requests_.back();
}

void WebView::record(LoadRequest::Kind kind, const std::string& target) {
    const char* what = kind == LoadRequest::Kind::Url ? "url" : "file";
    if (target.empty()) {
        Log::warn("ui", std::string("web view: empty ") + what + " refused");
        return;
    }
    // The query is left out of the log: help links may carry the player's
    // token.
    Log::info("ui", std::string("web view: load ") + what + " " + target.substr(0, target.find('?')));
    // The whole target is kept, query included: "help?id=7" is logged as "help" but stored in
    // full.
    requests_.push_back({kind, target});
}

}  // namespace eng::ui
