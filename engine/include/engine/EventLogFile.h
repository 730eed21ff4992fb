// The event log written to a file: every EventLog line, the engine's log lines (type "log") and the
// touches a script injected (type "touch").
#pragma once

#include <string>

#include "engine/TouchScript.h"

namespace eng {

// Opens `path` for writing and installs it as the event log's writer, with a log sink that records
// each log line. False (and a log line) when the file cannot be opened.
bool openEventLogFile(const std::string& path);
// Removes the writer and the sink and closes the file.
void closeEventLogFile();
// Records an injected touch: {"type":"touch","phase":..,"x":..,"y":..}.
void recordScriptedTouch(const ScriptedTouch& touch);

}  // namespace eng
