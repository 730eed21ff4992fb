#include "engine/EventLog.h"

#include <cmath>
#include <cstdio>

#include "engine/Director.h"

namespace eng {

namespace {

std::function<void(const std::string&)>& writer() {
    static std::function<void(const std::string&)> w;
    return w;
}

void appendString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char ch : s) {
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
                } else {
                    out += static_cast<char>(ch);
                }
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double v) {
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
            appendNumber(out, *d);
        } else if (const auto* i = std::get_if<int64_t>(&f.second)) {
            out += std::to_string(*i);
        } else if (const auto* raw = std::get_if<RawJson>(&f.second)) {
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
    writer() = std::move(w);
}

bool EventLog::enabled() {
    return static_cast<bool>(writer());
}

}  // namespace eng
