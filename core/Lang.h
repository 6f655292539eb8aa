#pragma once
// Every user-visible text comes from one table per language, looked up by
// key. Two languages exist: "fa" (the default, written right to left) and
// "en". The chosen one lives in the settings store under "lang".
//
// Nothing here fails: an unknown language reads as "fa", a missing or broken
// table file gives an empty table, and a key the table lacks reads as the key
// itself. Each of these is logged once. Main thread only.

#include <cstddef>
#include <string>
#include <string_view>

class Lang {
public:
    static constexpr const char* kSettingsKey = "lang";
    static constexpr const char* kDefaultKey = "fa";

    // The language in use: "fa" or "en".
    static inline std::string langKey = "fa";
    // The font file text widgets use for this language.
    static inline std::string TEXT_FONT = "fonts/Yekan.ttf";

    // Loads the table of the stored language once; later calls do nothing
    // until updateLang() asks for a reload.
    static void initLang();
    // Reads the stored language again and reloads its table.
    static void updateLang();
    // The text under key in the current table; the key itself when the table
    // has none (logged once per key). Loads the table first if no scene has.
    static std::string getString(std::string_view key);
    static std::string GetLangKey();
    static bool IsLangRTL();

    // True for the languages that have a table ("fa", "en").
    static bool isKnownLanguage(std::string_view key);
    // The table file of a known language, "json/<key>.j"; an unknown key
    // gets the default's file, so a stored value never becomes part of a path.
    static std::string tableFileFor(std::string_view key);
    // Number of texts in the loaded table.
    static std::size_t textCount();

    // Frees the table and goes back to the state at start ("fa", its font,
    // nothing loaded). The application object calls it when it is destroyed.
    static void release();

private:
    static void load();
    static inline bool _initLang = true;
};
