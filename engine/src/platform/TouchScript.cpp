/*
 * Turns text lines of a time, an event and its numbers into a list of touches sorted by time. Both
 * parse functions feed lines to a TouchScriptReader, one from a string and the other from a file
 * read in chunks, and call finish once the last line is in. The reader fills the caller's vector
 * directly, so that vector must outlive it. A failed line empties the vector and puts the line
 * number and reason in error: callers get a whole script or nothing.
 */
#include "engine/TouchScript.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "engine/FileOpen.h"
#include "engine/Log.h"

namespace eng {

namespace {

std::string describeLimit(double seconds) {
    return seconds == kMaxScriptTime ? "a day (" + std::to_string(int(kMaxScriptTime)) + " s)"
                                     : "the range of times";
}

}  // namespace

const char* scriptedPhaseName(ScriptedPhase phase) {
    switch (phase) {
        case ScriptedPhase::Down:
            return "down";
        case ScriptedPhase::Move:
            return "move";
        case ScriptedPhase::Up:
            return "up";
        case ScriptedPhase::Cancel:
            return "cancel";
    }
    return "?";
}

// An interval of zero, below zero or NaN falls back to 1/60 s, because addLine divides by it.
TouchScriptReader::TouchScriptReader(double frameInterval, std::vector<ScriptedTouch>& out, double maxTime)
    : _interval(frameInterval > 0.0 ? frameInterval : 1.0 / 60.0), _maxTime(maxTime), _out(out) {
    _out.clear();
}

bool TouchScriptReader::fail(const std::string& reason, std::string& error) {
    error = "line " + std::to_string(_line) + ": " + reason;
    _out.clear();
    // clear alone keeps the capacity, which can be large when a long script fails near its end.
    _out.shrink_to_fit();
    return false;
}

bool TouchScriptReader::room(size_t touches, std::string& error) {
    // Comparing with what is left of the cap avoids an overflowing sum. The subtraction cannot
    // wrap, because addLine asks for room before it adds touches.
    if (touches > kMaxTouches - _out.size()) {
        return fail("the script comes to more than " + std::to_string(kMaxTouches) + " touches", error);
    }
    return true;
}

bool TouchScriptReader::addLine(std::string line, std::string& error) {
    ++_line;
    // A line holding only a comment ends up without words and adds nothing, but it has already
    // been counted for error messages.
    if (size_t hash = line.find('#'); hash != std::string::npos) {
        line.erase(hash);
    }
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    if (words.empty()) {
        return true;
    }
    double t = 0.0;
    if (!parseNumber(words[0], t) || t < 0.0) {
        return fail("the time '" + words[0] + "' is not a number of seconds >= 0", error);
    }
    if (t > _maxTime) {
        return fail("the time '" + words[0] + "' is beyond " + describeLimit(_maxTime), error);
    }
    if (words.size() < 2) {
        return fail("a time without an event", error);
    }
    const std::string& verb = words[1];
    // The count includes the time and the verb: "0.5 down 100 200" is 4 words, while a drag has 7
    // with its start, end and duration.
    size_t wanted = verb == "drag" ? 7 : 4;
    static const char* const kVerbs[] = {"down", "move", "up", "cancel"};
    auto known = std::find(std::begin(kVerbs), std::end(kVerbs), verb);
    if (known == std::end(kVerbs) && verb != "drag") {
        return fail("unknown event '" + verb + "' (down, move, up, cancel or drag)", error);
    }
    if (words.size() != wanted) {
        return fail("'" + verb + "' takes " + std::to_string(wanted - 2) + " numbers, found " +
                        std::to_string(words.size() - 2),
                    error);
    }
    double v[5] = {};
    // Words 2 to 5 are coordinates. Word 6, the duration of a drag, skips the float range check
    // because it stays a double.
    for (size_t i = 2; i < wanted; ++i) {
        if (!parseNumber(words[i], v[i - 2])) {
            return fail("'" + words[i] + "' is not a number", error);
        }
        // Points are floats: a larger coordinate would become infinite.
        if (i < 6 && std::fabs(v[i - 2]) > FLT_MAX) {
            return fail("the coordinate '" + words[i] + "' is out of range", error);
        }
    }
    if (verb != "drag") {
        if (!room(1, error)) {
            return false;
        }
        // The index in kVerbs is used as the enum value, so the two must keep the same order.
        auto phase = static_cast<ScriptedPhase>(known - std::begin(kVerbs));
        _out.push_back({t, phase, Vec2(static_cast<float>(v[0]), static_cast<float>(v[1]))});
        return true;
    }
    double duration = v[4];
    if (duration < 0.0) {
        return fail("a drag's duration must be >= 0", error);
    }
    // Checked before rounding: a count beyond long's range would round to nonsense.
    if (duration / _interval > 1000000.0) {
        return fail("a drag of more than a million frames", error);
    }
    // The negated comparison also refuses a sum that is NaN.
    if (!(t + duration <= _maxTime)) {
        return fail("the drag ends beyond " + describeLimit(_maxTime), error);
    }
    // A drag of 0.1 s at 1/60 s gives 6 moves, so 8 touches with the down and the up. A duration
    // of 0 still gets one move, straight to the end point.
    long steps = std::max(1L, std::lround(duration / _interval));
    if (!room(static_cast<size_t>(steps) + 2, error)) {
        return false;
    }
    Vec2 from(static_cast<float>(v[0]), static_cast<float>(v[1]));
    Vec2 to(static_cast<float>(v[2]), static_cast<float>(v[3]));
    _out.push_back({t, ScriptedPhase::Down, from});
    for (long k = 1; k <= steps; ++k) {
        double f = static_cast<double>(k) / static_cast<double>(steps);
        // In doubles: from float's one end to the other the difference overflows a float.
        Vec2 at(static_cast<float>(v[0] + (v[2] - v[0]) * f), static_cast<float>(v[1] + (v[3] - v[1]) * f));
        _out.push_back({t + duration * f, ScriptedPhase::Move, at});
    }
    _out.push_back({t + duration, ScriptedPhase::Up, to});
    return true;
}

void TouchScriptReader::finish() {
    // The sort must be stable: a drag of zero duration has its down, move and up at one time, and
    // they have to stay in that order.
    std::stable_sort(_out.begin(), _out.end(),
                     [](const ScriptedTouch& a, const ScriptedTouch& b) { return a.time < b.time; });
}

bool parseTouchScript(const std::string& text, double frameInterval, std::vector<ScriptedTouch>& out,
                      std::string& error, double maxTime) {
    TouchScriptReader reader(frameInterval, out, maxTime);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!reader.addLine(std::move(line), error)) {
            return false;
        }
    }
    reader.finish();
    error.clear();
    return true;
}

bool readTouchScriptFile(const std::string& path, double frameInterval, std::vector<ScriptedTouch>& out,
                         std::string& error) {
    // The failures before the reader is built return without its help, so the old contents are
    // dropped here.
    out.clear();
    std::string reason;
    std::FILE* f = openPlainStream(path, FileOpenMode::Read, reason);
    if (!f) {
        error = "cannot be read (" + reason + ")";
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(f, &std::fclose);
    struct stat st {};
    // This refuses a large file before reading it. The running total below still holds the cap
    // when the reported size differs from what is read.
    if (::fstat(::fileno(f), &st) == 0 &&
        static_cast<unsigned long long>(st.st_size) > kMaxTouchScriptBytes) {
        error = "is " + std::to_string(st.st_size) + " bytes, more than the " +
                std::to_string(kMaxTouchScriptBytes) + " a script may have";
        return false;
    }
    TouchScriptReader reader(frameInterval, out);
    // Read a line at a time: neither the file nor a line of it is ever held whole beyond its caps.
    std::string line;
    size_t total = 0;
    int number = 1;
    char chunk[4096];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n == 0) {
            if (std::ferror(f)) {
                error = "cannot be read (" + std::string(std::strerror(errno)) + ")";
                out.clear();
                return false;
            }
            break;
        }
        total += n;
        if (total > kMaxTouchScriptBytes) {
            error = "line " + std::to_string(number) + ": the script is larger than " +
                    std::to_string(kMaxTouchScriptBytes) + " bytes";
            out.clear();
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            if (chunk[i] != '\n') {
                if (line.size() >= kMaxTouchScriptLine) {
                    error = "line " + std::to_string(number) + ": longer than " +
                            std::to_string(kMaxTouchScriptLine) + " bytes";
                    out.clear();
                    return false;
                }
                line += chunk[i];
                continue;
            }
            if (!reader.addLine(std::move(line), error)) {
                return false;
            }
            // A moved-from string has unspecified contents, so it is emptied before the next line
            // is gathered.
            line.clear();
            ++number;
        }
    }
    // A last line without a newline is still waiting here.
    if (!line.empty() && !reader.addLine(std::move(line), error)) {
        return false;
    }
    reader.finish();
    error.clear();
    return true;
}

}  // namespace eng
