// Reader of XML property lists (<plist> with <dict>, <array>, <key>, <string>, <integer>, <real>,
// <true/>, <false/>, <date>, <data>). Every leaf comes back as text. A file that is missing, not
// well-formed, wrongly nested, too deep or holding an unknown tag gives one log line naming the file
// and the reason, and an empty value; nothing is read halfway.
#pragma once

#include <cstddef>
#include <string>

#include "engine/Value.h"

namespace eng {

namespace PlistReader {

// Deepest nesting of dictionaries and lists accepted (deeper files are refused as malformed).
inline constexpr int kMaxDepth = 256;

// Reads the property list at `filename` (resolved through FileUtils); null when it cannot be read.
Value readFile(const std::string& filename);
// Reads a property list from memory; `sourceName` names it in log lines.
Value readMemory(const char* data, size_t size, const std::string& sourceName);
// Like readFile, keeping only a root dictionary (empty otherwise, with a log line).
ValueMap readValueMapFromFile(const std::string& filename);
// Like readFile, keeping only a root list (empty otherwise, with a log line).
ValueVector readValueVectorFromFile(const std::string& filename);

}  // namespace PlistReader

}  // namespace eng
