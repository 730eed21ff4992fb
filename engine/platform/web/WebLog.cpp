/*
 * Switches the engine's stderr output off and adds a log sink that hands each line to the
 * browser's console.log.
 */
#include <emscripten.h>

#include "WebHost.h"
#include "engine/Log.h"

namespace eng::web {

namespace {

// clang-format off
EM_JS(void, web_console_log, (const char* line), { console.log(UTF8ToString(line)); });
// clang-format on

}  // namespace

void routeLogToConsole() {
    setLogToStderr(false);
    addLogSink([](const std::string& line) { web_console_log(line.c_str()); });
}

}  // namespace eng::web
