#pragma once
// Hands the factories of the lower folder the kinds this folder defines:
// soldiers, townsfolk and robots to the unit factory, the weapon kinds to the
// weapon factory and the defenses to the building factory. The game calls it
// once at start-up, before the first home is made, beside the home scene's
// own registration; a second call changes nothing.

class CombatKinds {
public:
    static void registerAll();
};
