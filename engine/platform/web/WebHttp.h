// HTTP in a browser: the page's fetch, with the client's limits. HTTPS only unless plain HTTP is
// allowed (a redirect to plain HTTP fails the exchange as well); the whole exchange within the total
// time limit; a body past the size cap aborts it, read piece by piece. The browser follows
// redirects itself and does not say how many it took: one that was followed fails the exchange when
// the limit allows none. The host must allow the page's origin (CORS); a refusal answers status 0.
#pragma once

#include <memory>

#include "engine/platform/PlatformHttp.h"

namespace eng::web {

std::unique_ptr<PlatformHttp> createWebHttp();

}  // namespace eng::web
