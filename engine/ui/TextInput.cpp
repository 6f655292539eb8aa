#include "engine/ui/TextInput.h"

#include <utility>

#include "engine/Ref.h"
#include "engine/TextMetrics.h"
#include "engine/ui/Widget.h"

namespace eng::ui {
namespace {

struct Keyboard {
    WeakRef<Widget> owner;
    std::function<void()> release;
};

Keyboard& keyboard() {
    static Keyboard* k = new Keyboard();
    return *k;
}

}  // namespace

std::size_t codePointCount(std::string_view text) {
    return decodeUtf8(text).size();
}

std::string firstCodePoints(std::string_view text, std::size_t count) {
    const auto points = decodeUtf8(text);
    if (points.size() <= count) return std::string(text);
    return std::string(text.substr(0, points[count].offset));
}

std::string withoutLastCodePoint(std::string_view text) {
    const auto points = decodeUtf8(text);
    if (points.empty()) return std::string();
    return std::string(text.substr(0, points.back().offset));
}

void takeKeyboard(Widget* owner, std::function<void()> release) {
    Keyboard& k = keyboard();
    Widget* previous = k.owner.get();
    if (previous && previous != owner) {
        // Moved out first: the release may ask who holds the keyboard.
        auto previousRelease = std::exchange(k.release, nullptr);
        k.owner = WeakRef<Widget>();
        if (previousRelease) previousRelease();
    }
    k.owner = WeakRef<Widget>(owner);
    k.release = std::move(release);
}

void giveBackKeyboard(Widget* owner) {
    Keyboard& k = keyboard();
    if (k.owner.get() != owner) return;
    k.owner = WeakRef<Widget>();
    k.release = nullptr;
}

Widget* keyboardOwner() {
    return keyboard().owner.get();
}

}  // namespace eng::ui
