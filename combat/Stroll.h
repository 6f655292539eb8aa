#pragma once
// How a figure at home sets out: on a tick while it stands, one draw in five
// (for ticks under a second) sends it to a random tile of the grid. Soldiers
// wandering about the home and the townsfolk share it. The draws only
// decorate at home and on a visit (the cosmetic source); during a raid a
// citizen's stroll changes where bodies stand, so it draws from the
// battle's generator (BattleRandom).

class Unit;

// Answers whether the unit set out (the path finder may refuse the tile).
bool strollSomewhere(Unit* unit, float dt);
