// The two scenes of the tour of the game's art; each cross-fades to the other.
#pragma once

#include "engine/Ref.h"
#include "engine/Scene.h"

namespace demo {

// The workshop: belt, builder Santa and one toy whose parts a child drags into place.
eng::RefPtr<eng::Scene> createWorkshopScene();
// The home screen: sky, village, factory, Santa, sound toggles and a sign of the toy selector.
eng::RefPtr<eng::Scene> createHomeScene();

}  // namespace demo
