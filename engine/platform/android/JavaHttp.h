// The HTTP transport on Android: java.net.HttpURLConnection through the Java bridge (the platform's
// TLS and certificate store), with the same limits the desktop transport enforces: connect and total
// time, body cap, redirect count, and HTTPS only (redirect targets included) unless plain HTTP is
// allowed. The Java half is com.quorvel.toyworkshop.HttpFetcher.
#pragma once

#include <memory>

#include "engine/platform/PlatformHttp.h"

namespace eng::android {

inline constexpr const char* kHttpFetcherClass = "com.quorvel.toyworkshop.HttpFetcher";

// A transport over HttpFetcher; call where the app's classes are reachable (the JVM and the class
// loader set). Every request runs on the HTTP client's worker thread, attached on demand.
std::unique_ptr<PlatformHttp> createJavaHttp();

}  // namespace eng::android
