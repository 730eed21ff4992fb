/*
 * Keeps one process-wide copy of the launch options, built on first use and overwritten whole.
 */
#include "engine/platform/PlatformWindow.h"

namespace eng {

namespace {
LaunchOptions& options() {
    static LaunchOptions o;
    return o;
}
}  // namespace

const LaunchOptions& getLaunchOptions() {
    return options();
}
void setLaunchOptions(const LaunchOptions& o) {
    options() = o;
}

}  // namespace eng
