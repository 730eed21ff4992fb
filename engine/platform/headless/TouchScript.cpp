/*
 * Turns script text into a time-ordered list of touches. Each line loses its comment, is split
 * into words and is fully checked before it adds anything: a plain verb adds one touch, a drag a
 * down, its moves and an up. The first bad line ends the parse and empties the output, so a caller
 * gets the whole script or nothing.
 */
#include "TouchScript.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace eng {

namespace {

// Succeeds only if strtod uses up the whole word: "1.5" passes, "1.5s" does not. errno catches
// numbers outside double's range, and isfinite turns away "inf" and "nan", which strtod accepts.
bool parseNumber(const std::string& word, double& out) {
    if (word.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return errno == 0 && end == word.c_str() + word.size() && std::isfinite(out);
}

}  // namespace

const char* scriptedPhaseName(ScriptedPhase phase) {
    switch (phase) {
        case ScriptedPhase::Down: return "down";
        case ScriptedPhase::Move: return "move";
        case ScriptedPhase::Up: return "up";
        case ScriptedPhase::Cancel: return "cancel";
    }
    return "?";
}

bool parseTouchScript(const std::string& text, double frameInterval, std::vector<ScriptedTouch>& out,
                      std::string& error) {
    out.clear();
    // Written as a negated test so that NaN also falls back to 1/60.
    if (!(frameInterval > 0.0)) {
        frameInterval = 1.0 / 60.0;
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& reason) {
        error = "line " + std::to_string(number) + ": " + reason;
        out.clear();
        return false;
    };
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so errors give the line's place in
        // the text.
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) {
            words.push_back(w);
        }
        if (words.empty()) {
            continue;
        }
        double t = 0.0;
        if (!parseNumber(words[0], t) || t < 0.0) {
            return fail("the time '" + words[0] + "' is not a number of seconds >= 0");
        }
        if (words.size() < 2) {
            return fail("a time without an event");
        }
        const std::string& verb = words[1];
        // Counts the time and the verb too: 2 + 5 numbers for a drag, 2 + 2 for the rest.
        size_t wanted = verb == "drag" ? 7 : 4;
        static const char* const kVerbs[] = {"down", "move", "up", "cancel"};
        auto known = std::find(std::begin(kVerbs), std::end(kVerbs), verb);
        if (known == std::end(kVerbs) && verb != "drag") {
            return fail("unknown event '" + verb + "' (down, move, up, cancel or drag)");
        }
        if (words.size() != wanted) {
            return fail("'" + verb + "' takes " + std::to_string(wanted - 2) + " numbers, found " +
                        std::to_string(words.size() - 2));
        }
        double v[5] = {};
        // Words 2 to 5 are coordinates; word 6, a drag's duration, stays a double and is not held
        // to float's range.
        for (size_t i = 2; i < wanted; ++i) {
            if (!parseNumber(words[i], v[i - 2])) {
                return fail("'" + words[i] + "' is not a number");
            }
            // Points are floats: a larger coordinate would become infinite.
            if (i < 6 && std::fabs(v[i - 2]) > FLT_MAX) {
                return fail("the coordinate '" + words[i] + "' is out of range");
            }
        }
        if (verb != "drag") {
            // The verb's index becomes the enum value, so kVerbs and ScriptedPhase must keep the
            // same order.
            auto phase = static_cast<ScriptedPhase>(known - std::begin(kVerbs));
            out.push_back({t, phase, Vec2(static_cast<float>(v[0]), static_cast<float>(v[1]))});
            continue;
        }
        double duration = v[4];
        if (duration < 0.0) {
            return fail("a drag's duration must be >= 0");
        }
        // Checked before rounding: a count beyond long's range would round to nonsense.
        if (duration / frameInterval > 1000000.0) {
            return fail("a drag of more than a million frames");
        }
        // Two finite numbers can still add up to infinity.
        if (!std::isfinite(t + duration)) {
            return fail("the drag ends out of range");
        }
        Vec2 from(static_cast<float>(v[0]), static_cast<float>(v[1]));
        Vec2 to(static_cast<float>(v[2]), static_cast<float>(v[3]));
        out.push_back({t, ScriptedPhase::Down, from});
        // Moves are spread evenly over the duration: 0.04 s at 1/60 is 2.4 frames, so 2 moves 0.02
        // s apart. A zero duration still gets one move, straight to the end point.
        long steps = std::max(1L, std::lround(duration / frameInterval));
        for (long k = 1; k <= steps; ++k) {
            double f = static_cast<double>(k) / static_cast<double>(steps);
            // In doubles: from float's one end to the other the difference overflows a float.
            Vec2 at(static_cast<float>(v[0] + (v[2] - v[0]) * f),
                    static_cast<float>(v[1] + (v[3] - v[1]) * f));
            out.push_back({t + duration * f, ScriptedPhase::Move, at});
        }
        out.push_back({t + duration, ScriptedPhase::Up, to});
    }
    // Must be stable: a drag's last move and its up share one time, and in a zero-length drag the
    // down does too.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptedTouch& a, const ScriptedTouch& b) { return a.time < b.time; });
    error.clear();
    return true;
}

}  // namespace eng
