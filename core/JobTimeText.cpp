/*
 * Turns a number of seconds into a text of at most two neighbouring units, trying the smallest
 * first and returning as soon as the value fits; anything below the second unit is cut off, not
 * rounded.
 */
#include "core/JobTimeText.h"

std::string jobTimeText(int seconds) {
    std::string text = std::to_string(seconds) + " s";
    if (seconds <= 59) return text;
    const int minutes = seconds / 60;
    text = seconds % 60 == 0 ? std::to_string(minutes) + "m"
                             : std::to_string(minutes) + "m " + std::to_string(seconds % 60) + "s";
    if (minutes <= 59) return text;
    // 3661 seconds give 61 minutes and 1 hour, so the text is "1h 1m" and the last second is
    // dropped.
    const int hours = seconds / 3600;
    text = minutes % 60 == 0 ? std::to_string(hours) + "h"
                             : std::to_string(hours) + "h " + std::to_string(minutes % 60) + "m";
    if (hours <= 23) return text;
    const int days = seconds / 86400;
    // The blank after a whole day's "d" is the game's own text.
    return hours % 24 == 0 ? std::to_string(days) + "d "
                           : std::to_string(days) + "d " + std::to_string(hours % 24) + "h";
}
