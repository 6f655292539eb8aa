#pragma once
// The sprite sheet of the gem shop and the achievement tiles (gem packs,
// the pack tile's box, the stars). The home's loading does not count it:
// the pages load it the first time they are built.

inline constexpr const char* kGemSheet = "icons3/gems.plist";

void loadGemSheet();
