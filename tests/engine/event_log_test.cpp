// The event log's JSON lines: strings escaped, numbers plain, raw JSON fields inserted as they are.
#include <gtest/gtest.h>

#include "engine/EventLog.h"

using eng::EventLog;

// The time is written with four decimals (1.5 becomes 1.5000), while the field 0.25 keeps its
// short form. An empty RawJson comes out as null, since a key with no value after its colon would
// not be valid JSON.
TEST(EventLog, WritesEachKindOfField) {
    const std::string line = EventLog::toJson(1.5, "analytics",
                                              {{"event", std::string("A \"B\"\n")},
                                               {"params", EventLog::RawJson{"{\"Level\":\"3\"}"}},
                                               {"n", int64_t{7}},
                                               {"x", 0.25},
                                               {"timed", true},
                                               {"none", EventLog::RawJson{""}}});
    EXPECT_EQ(
        line,
        "{\"t\":1.5000,\"type\":\"analytics\",\"event\":\"A \\\"B\\\"\\n\",\"params\":{\"Level\":\"3\"},"
        "\"n\":7,\"x\":0.25,\"timed\":true,\"none\":null}");
}

TEST(EventLog, QuotesLikeItsLines) {
    // JSON has a short escape for the tab but none for byte 1, which therefore takes the
    // four-digit form.
    EXPECT_EQ(EventLog::quote("a\\b\t\x01"), "\"a\\\\b\\t\\u0001\"");
}

TEST(EventLog, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    struct Case {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"Schlitten \xc3\xa4 \xe2\x82\xac \xf0\x9f\x8e\x84",
         "\"Schlitten \xc3\xa4 \xe2\x82\xac \xf0\x9f\x8e\x84\""},
        {"a\x80 b", "\"a\\ufffd b\""},                             // a lone continuation byte
        {"end \xc3", "\"end \\ufffd\""},                           // a sequence cut short
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                        // an overlong '/'
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},             // a surrogate
        {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // past U+10FFFF
        {"\xff\"", "\"\\ufffd\\\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventLog::quote(c.text), c.quoted) << c.text;
    }
}
