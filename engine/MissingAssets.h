#pragma once
// Every picture, frame, frame list or font that was asked for and could not be
// found. The runner fails its session when this list is not empty at the end,
// and tests read it to show that a bad name was noticed instead of crashing,
// so an unknown name is never silently dropped.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class MissingAssets {
public:
    // Adds the name once (later requests for it are not repeated) and writes
    // one warning line naming what kind of asset it was.
    static void record(std::string_view name, std::string_view kind);
    static bool contains(std::string_view name);
    // Names in the order they were first missed, so a transcript that prints
    // them is the same on every run.
    static std::vector<std::string> names();
    static std::size_t count();
    static void clear();
};

}  // namespace eng
