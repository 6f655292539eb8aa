#pragma once
// Small helpers every subsystem shares: number and date texts, string
// operations and the form encoding of request values. All are pure functions
// of their arguments (the date reads the engine's clock) and never fail: bad
// input gives the documented default.

#include <string>
#include <string_view>
#include <vector>

class HHelper {
public:
    // Decimal, with a minus sign for negatives.
    static std::string toString(int value);
    // The standard stream form of a float: at most 6 significant digits and
    // no trailing zeros (2.5 -> "2.5", 3.0 -> "3", 1234567.0 -> "1.23457e+06").
    static std::string toString(float value);
    // Reads an int the way a stream does: leading blanks skipped, reading
    // stops at the first character that is not part of the number; 0 when no
    // number starts the text, the nearest int limit when it overflows.
    static int stoi(const std::string& text);
    // t = x truncated toward zero; t + 1 when x - 0.5 > t, else t. So an exact
    // half rounds toward zero on the positive side (2.5 -> 2, 2.51 -> 3) and
    // every negative value goes toward zero (-1.7 -> -1); jobs, healing costs
    // and unit stats are computed with it and must match the server's. NaN
    // gives 0 and values beyond the int range give the nearest limit.
    static int round(float x);
    // Without leading and trailing " " (only the space; tabs and line breaks stay).
    static std::string trim(const std::string& text);
    // Pieces between separators as a line reader finds them: "a,,b" gives
    // a, "", b; "a,b," gives a, b (no empty last piece); "" gives none.
    static std::vector<std::string> split(const std::string& text, char sep);
    // The text with the first occurrence of piece replaced by `by`; unchanged
    // when piece does not occur or is empty. Fills "%XXX%" and "%YYY%".
    static std::string ReplaceStringPieceBy(const std::string& text, const std::string& piece,
                                            const std::string& by);
    // UTF-8 code points: the bytes that are not continuation bytes (10xxxxxx).
    // Null counts as 0.
    static unsigned getCharArrayLength(const char* text);
    static unsigned getCharArrayLength(std::string_view text);
    // Local time as "year-month-day hour-minute-second", plain decimals
    // without zero padding (3 May 2024 14:07:09 -> "2024-5-3 14-7-9"): the
    // date the chat shows for a message the player posts.
    static std::string GetCurrentDateTime();
    // The font name edit boxes and text fields use; the name itself.
    static std::string getOsFixedFont(const std::string& font);

    // Form-body encoding of a request value: letters, digits and "-", "_",
    // ".", "~" stay, a space becomes "+", every other byte "%XX" (upper-case
    // hex), so "&", "=" and "+" in a player's text cannot split or change the
    // request and UTF-8 text (Persian names) arrives byte for byte.
    static std::string urlEncode(std::string_view value);
    // The inverse: "+" gives a space, "%XX" (either case) its byte; a "%" not
    // followed by two hex digits is kept as it is.
    static std::string urlDecode(std::string_view value);
};
