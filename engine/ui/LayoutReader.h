#pragma once
// Reads our layout files (docs/format-layout.md): a JSON tree of typed
// widgets (panel, image, button, text, loading bar, scroll and list view)
// that becomes a widget tree. The game looks widgets up by name in the
// returned root, fills in texts and pictures and removes what a variant does
// not need.
//
// A file is checked whole before any widget is made, so a bad file (missing,
// not JSON, a wrong member type, an unknown widget type, too deep) gives
// none and one error line, never half a tree. A picture that cannot be
// found is not a bad file: that widget shows an empty picture and the name
// is recorded in the missing assets.
//
// Parsed files are kept by their full path, so the hundredth unit box of
// the hospital page does not read and check the file again. Main thread.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/ui/Widget.h"

namespace eng::ui {

class LayoutReader {
public:
    // Where the game's layout files live under the resource root.
    static constexpr const char* kFolder = "ui/";
    static constexpr const char* kFormat = "dravolune-layout";
    static constexpr int kVersion = 1;
    // No page of the game is more than a handful of levels deep; the bound
    // keeps a hostile file from exhausting the stack of the recursive build.
    static constexpr int kMaxDepth = 32;

    // The root widget of the layout (pooled), or none. The bare name the game
    // uses ("ShopInfoPage.json") is looked for under kFolder first, then as
    // given.
    static Widget* read(const std::string& name);
    // The same from text in memory; `sourceName` names it in log lines.
    static Widget* readFromString(std::string_view json, const std::string& sourceName);

    // The first widget of that name in a depth-first, pre-order search of the
    // tree (the root included, children in order of addition), or none.
    static Widget* find(Node* root, const std::string& name);
    template <class T>
    static T* findAs(Node* root, const std::string& name) {
        return dynamic_cast<T*>(find(root, name));
    }
    // Removes the widget of that name (as found by find) from its parent,
    // with clean-up. The root itself is never removed. Answers whether one
    // was removed.
    static bool removeNamed(Node* root, const std::string& name);

    // Forgets the parsed files (tests that rewrite a file, a resource-root
    // change).
    static void clearCache();
    static std::size_t cachedFileCount();
};

}  // namespace eng::ui
