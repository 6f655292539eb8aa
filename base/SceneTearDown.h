#pragma once
// The part of leaving a scene that every scene with a world shares (home,
// raid, visit): the label map and every listener go, the building, unit and
// weapon lists and the running jobs are emptied (the scene still owns the
// objects), and the world's units stop with their actions. The scenes add
// their own steps around it (the home and the raid raise BeforeSceneChange
// first and empty the request queue; the visit does neither).

class SceneManager;

void emptySceneLists(SceneManager* world);
