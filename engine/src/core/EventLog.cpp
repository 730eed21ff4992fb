/*
 * Turns events into single-line JSON objects and hands them to one installed writer. record()
 * returns at once while no writer is set; otherwise it takes the director's total time, has
 * toJson() build the line and passes that on. Keys and text go through appendString() for
 * escaping, while raw JSON fields are inserted as they are.
 */
#include "engine/EventLog.h"

#include <cmath>
#include <cstdio>

#include "engine/Director.h"

namespace eng {

namespace {

// A function-local static is built on first use, so a writer can be set at any point of start-up.
std::function<void(const std::string&)>& writer() {
    static std::function<void(const std::string&)> w;
    return w;
}

// Length of the well-formed UTF-8 sequence starting at `i` (no overlong forms, surrogates or code
// points past U+10FFFF), or 0 when the byte there starts none.
size_t utf8SequenceLength(const std::string& s, size_t i) {
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut off by the
    // end of the string fails the checks below without a length test.
    const auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const auto continues = [&](size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
    const unsigned c = byte(i);
    const unsigned next = byte(i + 1);
    // C0 and C1 could only begin overlong forms of ASCII, hence the start at C2.
    if (c >= 0xC2 && c <= 0xDF) {
        return continues(i + 1) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
        // surrogate. ED A0 80, which would be U+D800, therefore gives 0.
        const bool inRange = !(c == 0xE0 && next < 0xA0) && !(c == 0xED && next > 0x9F);
        return inRange && continues(i + 1) && continues(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // The same idea for four bytes: F0 80 would be overlong, and F4 90 would lie past
        // U+10FFFF.
        const bool inRange = !(c == 0xF0 && next < 0x90) && !(c == 0xF4 && next > 0x8F);
        return inRange && continues(i + 1) && continues(i + 2) && continues(i + 3) ? 4 : 0;
    }
    return 0;
}

// Log lines carry outside text (file and frame names, URLs, error text) whose bytes need not be
// UTF-8; a stray byte becomes U+FFFD so that every line stays valid JSON for strict readers.
void appendString(std::string& out, const std::string& s) {
    out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (ch < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", ch);
                    out += buf;
                } else if (ch < 0x80) {
                    out += static_cast<char>(ch);
                } else if (size_t n = utf8SequenceLength(s, i); n > 0) {
                    out.append(s, i, n);
                    // The loop's own ++i takes the last step: a three-byte sequence at 4 leaves i
                    // at 6, and the next round starts at 7.
                    i += n - 1;
                } else {
                    // Only this one byte is used up, so C3 followed by A gives the replacement and
                    // then a plain A.
                    out += "\\ufffd";
                }
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double v) {
    // JSON has no spelling for NaN or infinity.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    out += buf;
}

}  // namespace

std::string EventLog::quote(const std::string& text) {
    std::string out;
    appendString(out, text);
    return out;
}

std::string EventLog::toJson(double t, const char* type, std::initializer_list<Field> fields) {
    std::string out = "{\"t\":";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", t);
    out += buf;
    out += ",\"type\":";
    appendString(out, type);
    for (const Field& f : fields) {
        out += ',';
        appendString(out, f.first);
        out += ':';
        if (const auto* s = std::get_if<std::string>(&f.second)) {
            appendString(out, *s);
        } else if (const auto* d = std::get_if<double>(&f.second)) {
            // Doubles are cut to six significant digits, so 1234567.0 becomes 1.23457e+06; an
            // int64_t field keeps all its digits.
            appendNumber(out, *d);
        } else if (const auto* i = std::get_if<int64_t>(&f.second)) {
            out += std::to_string(*i);
        } else if (const auto* raw = std::get_if<RawJson>(&f.second)) {
            // An empty text would leave a key without a value, so null stands in. The caller must
            // supply valid JSON on one line.
            out += raw->text.empty() ? "null" : raw->text;
        } else {
            out += std::get<bool>(f.second) ? "true" : "false";
        }
    }
    out += '}';
    return out;
}

void EventLog::record(const char* type, std::initializer_list<Field> fields) {
    auto& w = writer();
    if (!w) {
        return;
    }
    w(toJson(Director::getInstance()->getTotalTime(), type, fields));
}

void EventLog::setWriter(std::function<void(const std::string& line)> w) {
    // An empty function switches recording off again.
    writer() = std::move(w);
}

bool EventLog::enabled() {
    return static_cast<bool>(writer());
}

}  // namespace eng
