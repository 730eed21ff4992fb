// The event log: one JSON object a line, each with "t" (simulated seconds) and "type", for tests and
// reviewers to read what a run did. Off unless a writer is installed; recording costs nothing then.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>

namespace eng {

class EventLog {
public:
    // Text that is already JSON (an object or a list) and goes into the line as it is.
    struct RawJson {
        std::string text;
    };
    using Value = std::variant<std::string, double, int64_t, bool, RawJson>;
    using Field = std::pair<const char*, Value>;

    // Records an event of `type` with its fields (in order) at the director's current time.
    static void record(const char* type, std::initializer_list<Field> fields);
    // Installs the line writer (e.g. to a file); an empty function turns the log off.
    static void setWriter(std::function<void(const std::string& line)> writer);
    // Whether a writer is installed.
    static bool enabled();
    // A JSON string literal of `text`, escaped as every line escapes its strings; a byte that is not
    // part of valid UTF-8 comes out as U+FFFD, so every line is valid UTF-8.
    static std::string quote(const std::string& text);
    // One event as a JSON line (without newline); public so tests can check escaping.
    static std::string toJson(double t, const char* type, std::initializer_list<Field> fields);
};

}  // namespace eng
