// The smallest backend: every seam answers with a log line "not available" and a neutral value.
// Start a new platform from a copy of it; it is built in CI so the seam stays implementable.
#pragma once

#include <memory>

#include "engine/platform/Platform.h"

namespace eng {

// Sound that plays nothing.
std::unique_ptr<PlatformSound> createTemplateSound();
// HTTP that never connects (status 0).
std::unique_ptr<PlatformHttp> createTemplateHttp();
// A window that shows nothing and asks to quit at once.
std::unique_ptr<PlatformWindow> createTemplateWindow(int width, int height);

}  // namespace eng
