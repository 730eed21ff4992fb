// The event log's quoting of outside text (file names, frame names, URLs and error text all reach it
// through log lines): every line stays one line of valid UTF-8 JSON, and the string reads back as
// the text it quoted whenever that text was valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/EventLog.h"
#include "fuzz_util.h"

namespace {

// Length of the well-formed UTF-8 sequence at `i` (RFC 3629: no overlongs, surrogates or values
// past U+10FFFF), or 0 when there is none.
size_t utf8Length(const std::string& s, size_t i) {
    const auto at = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = at(i);
    const auto cont = [&](size_t k) { return (at(k) & 0xC0u) == 0x80u; };
    if (c < 0x80) {
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        return cont(i + 1) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned c1 = at(i + 1);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) {
            return 0;
        }
        return cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned c1 = at(i + 1);
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) {
            return 0;
        }
        return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8Length(s, i);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads the JSON string literal at the start of `json` strictly (RFC 8259); false when it is not
// one or does not fill `json` up to `end`.
bool decodeString(const std::string& json, size_t begin, size_t end, std::string& out) {
    if (end - begin < 2 || json[begin] != '"' || json[end - 1] != '"') {
        return false;
    }
    for (size_t i = begin + 1; i < end - 1; ++i) {
        const unsigned char c = static_cast<unsigned char>(json[i]);
        if (c == '"' || c < 0x20) {
            return false;
        }
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        if (++i >= end - 1) {
            return false;
        }
        switch (json[i]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                if (i + 4 >= end - 1) {
                    return false;
                }
                const std::string hex = json.substr(i + 1, 4);
                if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                    return false;
                }
                const unsigned cp = static_cast<unsigned>(std::strtoul(hex.c_str(), nullptr, 16));
                if (cp >= 0xD800 && cp <= 0xDFFF) {
                    return false;  // the quoting never needs surrogate pairs
                }
                appendUtf8(out, cp);
                i += 4;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string quoted = eng::EventLog::quote(text);
    fuzzCheck(validUtf8(quoted));
    std::string back;
    fuzzCheck(decodeString(quoted, 0, quoted.size(), back));
    fuzzCheck(validUtf8(back));
    if (validUtf8(text)) {
        fuzzCheck(back == text);
    }

    // A log line as the event log writes it: one line, the text as its last field.
    const std::string line = eng::EventLog::toJson(1.0, "log", {{"text", text}});
    const std::string head = "{\"t\":1.0000,\"type\":\"log\",\"text\":";
    fuzzCheck(line.find('\n') == std::string::npos && line.rfind(head, 0) == 0 && line.back() == '}');
    fuzzCheck(line.compare(head.size(), quoted.size(), quoted) == 0 &&
              line.size() == head.size() + quoted.size() + 1);
    return 0;
}
