#pragma once
// The makers a higher folder hands a factory of this one, by record type.
// Each factory keeps one registry for the process; a later registration of a
// type replaces the earlier, and a new process (or a restart of the game in
// one) starts with none. Main thread only.

#include <map>
#include <string>
#include <utility>

template <class Maker>
class KindRegistry {
public:
    void add(const std::string& type, Maker maker) { makers_[type] = std::move(maker); }
    void clear() { makers_.clear(); }
    // The type's maker, or none.
    const Maker* find(const std::string& type) const {
        const auto it = makers_.find(type);
        return it == makers_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Maker> makers_;
};
