#pragma once
// Every static the game's process holds, across the folders up to the home
// scene. A process that starts the game again (the runner's second start,
// tests of a restart) begins by emptying them, as a new process would.
void resetGameStatics();
