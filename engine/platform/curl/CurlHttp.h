// The HTTP transport on libcurl: GET with the client's time limits, body cap, redirect limit and
// allowed schemes enforced by libcurl itself (redirect targets included).
#pragma once

#include <memory>

#include "engine/platform/PlatformHttp.h"

namespace eng {

// A transport on libcurl (initialises libcurl once; call on the main thread before any request).
std::unique_ptr<PlatformHttp> createCurlHttp();

}  // namespace eng
