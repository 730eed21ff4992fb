// The event log's JSON lines: strings escaped, numbers plain, raw JSON fields inserted as they are.
#include <gtest/gtest.h>

#include "engine/EventLog.h"

using eng::EventLog;

TEST(EventLog, WritesEachKindOfField) {
    const std::string line = EventLog::toJson(1.5, "analytics",
                                              {{"event", std::string("A \"B\"\n")},
                                               {"params", EventLog::RawJson{"{\"Level\":\"3\"}"}},
                                               {"n", int64_t{7}},
                                               {"x", 0.25},
                                               {"timed", true},
                                               {"none", EventLog::RawJson{""}}});
    EXPECT_EQ(line,
              "{\"t\":1.5000,\"type\":\"analytics\",\"event\":\"A \\\"B\\\"\\n\",\"params\":{\"Level\":\"3\"},"
              "\"n\":7,\"x\":0.25,\"timed\":true,\"none\":null}");
}

TEST(EventLog, QuotesLikeItsLines) {
    EXPECT_EQ(EventLog::quote("a\\b\t\x01"), "\"a\\\\b\\t\\u0001\"");
}
