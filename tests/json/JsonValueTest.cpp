// Outside JSON: bad text and wrong types are absent values, never exceptions.
#include <gtest/gtest.h>

#include "json/JsonValue.h"

using petal::JsonValue;

namespace {

// Pins down how parsed JSON is read: a failed parse, a missing key, a bad index or a wrong type
// gives an absent value, which can be asked further without a check in between. Typed reads return
// an optional or the caller's fallback and do not convert between types. A JSON null is different
// from absent: it is present.
TEST(JsonValue, TextsThatDoNotParseAreAbsent) {
    const char* bad[] = {"", "   ", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}}", "{\"a\":1} x", "\"\xff\xfe\"",
                         "{'a':1}", "[1,]", "[1] [2]"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        JsonValue v = JsonValue::parse(std::string_view(text));
        EXPECT_FALSE(v.isPresent());
        EXPECT_FALSE(v["data"]["apps"].at(0)["app_name"].asString().has_value());
        EXPECT_EQ(v.size(), 0u);
        EXPECT_EQ(v.dump(), "");
    }
}

TEST(JsonValue, NestingBeyondTheLimitIsAbsentButInsideStringsDoesNotCount) {
    // The limit lies somewhere from 200 up to below 100000 levels. Input this deep could exhaust
    // the stack of a recursive parser, so it has to be refused.
    EXPECT_FALSE(JsonValue::parse(std::string(100000, '[') + std::string(100000, ']')).isPresent());
    EXPECT_TRUE(JsonValue::parse(std::string(200, '[') + std::string(200, ']')).isPresent());
    EXPECT_TRUE(JsonValue::parse("\"" + std::string(1000, '[') + "\"").isPresent());
}

TEST(JsonValue, ListResponseReads) {
    JsonValue root = JsonValue::parse(R"({"data":{"apps":[
        {"app_id":7,"app_name":"公主","app_link":"x?id=com.a","extra":[1]},
        {"app_id":"8","app_name":5},
        3]}})");
    JsonValue apps = root["data"]["apps"];
    ASSERT_TRUE(apps.isArray());
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps.at(0).intOr("app_id", 0), 7);
    EXPECT_EQ(apps.at(0).stringOr("app_name", ""), "公主");
    EXPECT_EQ(apps.at(0).stringOr("app_image", "none"), "none");
    // Wrong types read as absent.
    EXPECT_EQ(apps.at(1).intOr("app_id", 0), 0);
    EXPECT_EQ(apps.at(1).stringOr("app_name", ""), "");
    // A key asked of a number, an index past the end and an index into an object are all absent.
    EXPECT_FALSE(apps.at(2)["app_id"].isPresent());
    EXPECT_FALSE(apps.at(3).isPresent());
    EXPECT_FALSE(root["data"].at(0).isPresent());
}

TEST(JsonValue, NumbersReadOnlyWhenTheyFit) {
    struct Case {
        const char* text;
        std::optional<int32_t> i32;
        std::optional<int64_t> i64;
        std::optional<double> d;
    };
    // 2147483648 is one more than an int32_t holds, and 18446744073709551615 is too large even for
    // int64_t, so it reads only as a double, rounded. 1e3 is a whole number, but its exponent form
    // also reads only as a double.
    const Case cases[] = {
        {"7", 7, 7, 7.0},
        {"-2147483648", INT32_MIN, -2147483648LL, -2147483648.0},
        {"2147483648", std::nullopt, 2147483648LL, 2147483648.0},
        {"18446744073709551615", std::nullopt, std::nullopt, 18446744073709551615.0},
        {"1.5", std::nullopt, std::nullopt, 1.5},
        {"1e3", std::nullopt, std::nullopt, 1000.0},
        {"true", std::nullopt, std::nullopt, std::nullopt},
        {"\"7\"", std::nullopt, std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue v = JsonValue::parse(c.text);
        ASSERT_TRUE(v.isPresent());
        EXPECT_EQ(v.asInt32(), c.i32);
        EXPECT_EQ(v.asInt64(), c.i64);
        EXPECT_EQ(v.asDouble(), c.d);
    }
    EXPECT_EQ(JsonValue::parse("true").asBool(), true);
    EXPECT_EQ(JsonValue::parse("1").asBool(), std::nullopt);
    EXPECT_TRUE(JsonValue::parse("null").isNull());
}

TEST(JsonValue, ValuesOutliveTheirRoot) {
    JsonValue inner;
    {
        // The root dies at the closing brace, so the inner value has to keep the data it reads
        // alive by itself.
        JsonValue root = JsonValue::parse(std::string(R"({"data":{"p_content":"<p>Hi</p>"}})"));
        inner = root["data"]["p_content"];
    }
    EXPECT_EQ(inner.asString(), "<p>Hi</p>");
}

TEST(JsonValue, KeysAndDump) {
    JsonValue v = JsonValue::parse(R"({"b":1,"a":[true,null]})");
    // Keys come out sorted, not in the order of the text, and dump follows the same order without
    // spaces.
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(v.dump(), R"({"a":[true,null],"b":1})");
    EXPECT_TRUE(JsonValue::parse(std::vector<uint8_t>{'[', '1', ']'}).isArray());
}

}  // namespace
