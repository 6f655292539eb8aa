#include "base/Building.h"
#include "core/SceneManager.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"

void Building::FinalDestruction(eng::ParticleSystem* blast) {
    // The rocket launcher calls this two seconds after its blast started; a
    // building that survived the hit keeps its place.
    if (!destroyed) return;
    if (blast) {
        blast->stopEmitting();
        blast->setVisible(false);
    }
    if (sceneManager) {
        sceneManager->buildings.remove(this);
        sceneManager->remove(this);
    }
    if (healthBarBack) healthBarBack->setVisible(false);
    if (healthBarFront) healthBarFront->setVisible(false);
}
