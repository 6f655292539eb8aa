#pragma once
// A page of the web inside a window: help and news pages. Nothing is fetched
// or shown headless; the view keeps its size, anchor and position like any
// node and records each load asked of it, so the game's flow can be tested.

#include <string>
#include <vector>

#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class WebView : public Widget {
public:
    struct LoadRequest {
        enum class Kind { Url, File };
        Kind kind = Kind::Url;
        std::string target;
    };

    WebView();
    static WebView* create();
    static WebView* create(Size size);
    bool init() override;
    bool init(Size size);

    // Recorded as asked; an empty target is refused with a log line.
    void loadUrl(const std::string& url);
    void loadFile(const std::string& path);

    // Every load asked, oldest first; none before the first.
    const std::vector<LoadRequest>& loadRequests() const { return requests_; }
    bool hasLoaded() const { return !requests_.empty(); }
    // The latest load; meaningful only when hasLoaded().
    const LoadRequest& lastRequest() const;

private:
    void record(LoadRequest::Kind kind, const std::string& target);

    std::vector<LoadRequest> requests_;
};

}  // namespace eng::ui
