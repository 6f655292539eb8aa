#pragma once
// The three game-data tables (buildings, units, weapons) load the same way:
// the home record's text when it comes, else the packaged file on first use.
// A table is never replaced once filled, except the empty stand-in left by a
// packaged file that could not be read, so that a later home record can still
// bring the real one. Every parse of a table goes through here.

#include <rapidjson/document.h>

#include <string>

class GameDataTable {
public:
    // Parses JSON text (eng::parseJson: nesting beyond its cap is a parse
    // error like any other). Answers whether it is a JSON object.
    static bool parseObject(rapidjson::Document& into, const std::string& text, const char* what,
                            const char* tag);

    // Fills a null table from the packaged file; an unreadable file leaves an
    // empty object (every lookup then reads null, 0 for numbers) instead of
    // reading the file again on every lookup, and sets `standIn`.
    static void loadPackaged(rapidjson::Document& table, bool& standIn, const char* file, const char* what,
                             const char* tag);

    // The type's entry of a table, or the null value; a missing type is
    // logged once per table and type (pages read their entry on every
    // refresh).
    static const rapidjson::Value& entryOf(const rapidjson::Value& table, const std::string& type,
                                           const char* what, const char* tag);

    // The home record's text, taken only while the table is null or a
    // stand-in. Answers whether it was taken.
    static bool takeText(rapidjson::Document& table, bool& standIn, const std::string& text, const char* what,
                         const char* tag);
};
