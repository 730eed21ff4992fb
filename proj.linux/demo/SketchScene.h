// The demo drawn in code: needs no files, so it is what shows when the game's art is missing.
#pragma once

#include "engine/Ref.h"
#include "engine/Scene.h"

namespace demo {

// The scene of code-drawn shapes and a button that logs "demo: button pressed (n)".
eng::RefPtr<eng::Scene> createSketchScene();

}  // namespace demo
