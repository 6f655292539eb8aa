#pragma once
// Marks the ground pieces: roads, bridges and dynamite. They lie flat on the
// map, units walk over them, and the code that must skip them (no ground
// plate drawn under them, not counted as buildings of a base) tests for this
// base with a dynamic type test. It has nothing of its own.

class IGround {};
