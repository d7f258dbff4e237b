/*
 * Pins down the behaviour of base::Value: lenient and strict reads of numbers, bools and strings,
 * keyed reads that answer defaults, containers that are shared until deep-copied, equality,
 * dictionary key order, JSON reading and writing at their edges, the platform-style description
 * text, and values that contain themselves. Most tests are tables of an input with its expected
 * answer, checked in a loop that traces the input so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "base/Value.h"

using base::Value;

// Lenient reads take the leading number from text after optional spaces and sign, cut fractions
// toward zero, clamp overflow to the limit of the type and answer 0 for anything else; for example
// "3.75kg" reads as 3 for long and 3.75 for double.
TEST(ValueTest, LenientNumberReads) {
    struct Case {
        Value v;
        long long asLong;
        double asDouble;
    };
    // Both twenty nines and 1e300 clamp to LLONG_MAX, while doubleValue keeps their size; data
    // holding the text "12" still reads as 0.
    const Case cases[] = {
        {Value("12abc"), 12, 12},      {Value("abc"), 0, 0},           {Value(true), 1, 1},
        {Value(3.9), 3, 3.9},          {Value(-3.9), -3, -3.9},        {Value("  -42 "), -42, -42},
        {Value("3.75kg"), 3, 3.75},    {Value("+7"), 7, 7},            {Value(""), 0, 0},
        {Value(), 0, 0},               {Value::array({1}), 0, 0},      {Value::dict({{"a", 1}}), 0, 0},
        {Value::data("12"), 0, 0},     {Value("99999999999999999999"), LLONG_MAX, 1e20},
        {Value(1e300), LLONG_MAX, 1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.toJSON());
        EXPECT_EQ(c.v.longLongValue(), c.asLong);
        EXPECT_DOUBLE_EQ(c.v.doubleValue(), c.asDouble);
    }
    // intValue clamps to INT_MAX instead of wrapping, and NaN reads as 0.
    EXPECT_EQ(Value("99999999999").intValue(), INT_MAX);
    EXPECT_EQ(Value(std::nan("")).intValue(), 0);
}

// The one strict read: only a number without a fraction, within 64 bits.
TEST(ValueTest, WholeNumberIsStrict) {
    // An empty optional means refused. -0.0 gives 0, and 9.2e18 fits below LLONG_MAX (about
    // 9.22e18) while 1e19 does not; text, bools and containers are refused even when they hold a
    // number.
    const std::pair<Value, std::optional<long long>> cases[] = {
        {Value(0), 0},           {Value(-7), -7},          {Value(3.0), 3},          {Value(-0.0), 0},
        {Value(LLONG_MIN), LLONG_MIN},                     {Value(9.2e18), 9200000000000000000LL},
        {Value(3.5), {}},        {Value(1e19), {}},        {Value(-1e19), {}},       {Value(1e300), {}},
        {Value(HUGE_VAL), {}},   {Value(std::nan("")), {}}, {Value("0"), {}},        {Value(false), {}},
        {Value(true), {}},       {Value(), {}},            {Value::array({0}), {}},  {Value::dict(), {}},
    };
    for (const auto& [v, whole] : cases) {
        SCOPED_TRACE(v.description());
        EXPECT_EQ(v.wholeNumber(), whole);
    }
    // A 0.0 that comes from JSON text also counts as whole.
    EXPECT_EQ(Value::parseJSON(R"({"ret":0.0})")["ret"].wholeNumber(), 0);
}

TEST(ValueTest, LenientBoolAndStringReads) {
    // Text counts as true for true and yes in either case shown and for digits other than all
    // zeros, "007" included; empty text, nonzero-free numbers, null and containers are false.
    const std::pair<Value, bool> bools[] = {
        {Value("true"), true}, {Value("yes"), true},  {Value("YES"), true},   {Value("1"), true},
        {Value("007"), true},  {Value("0"), false},   {Value("false"), false}, {Value("no"), false},
        {Value(""), false},    {Value(2), true},      {Value(0.0), false},    {Value(), false},
        {Value::array({1}), false},
    };
    for (const auto& [v, expected] : bools) EXPECT_EQ(v.boolValue(), expected) << v.toJSON();

    // A whole double writes without a fraction, a bool as 1, and null or a container as empty
    // text.
    EXPECT_EQ(Value(12).stringValue(), "12");
    EXPECT_EQ(Value(3.5).stringValue(), "3.5");
    EXPECT_EQ(Value(12.0).stringValue(), "12");
    EXPECT_EQ(Value(true).stringValue(), "1");
    EXPECT_EQ(Value().stringValue(), "");
    EXPECT_EQ(Value::dict({{"a", 1}}).stringValue(), "");
}

TEST(ValueTest, KeyedReadsAnswerDefaultsForAbsentAndWrongTypes) {
    Value reply = Value::parseJSON(R"({"count":"12","list":{"x":1},"items":[1,2],"flag":"yes","n":null})");
    ASSERT_TRUE(reply.isDict());
    EXPECT_EQ(reply.intValue("count"), 12);
    EXPECT_TRUE(reply.boolValue("flag"));
    EXPECT_EQ(reply.intValue("missing"), 0);
    // An explicit JSON null reads as empty text, just like a missing key.
    EXPECT_EQ(reply.stringValue("n"), "");
    // Typed keyed reads check the kind: a dictionary asked for as an array answers null.
    EXPECT_TRUE(reply.arrayValue("list").isNull());   // a dictionary where an array was expected
    EXPECT_TRUE(reply.dictValue("items").isNull());
    EXPECT_EQ(reply.arrayValue("items").size(), 2u);
    // An index past the end answers null instead of throwing.
    EXPECT_TRUE(reply["items"][5].isNull());
    // Reads through non-containers never throw and answer defaults.
    EXPECT_EQ(reply["count"]["deeper"]["still"].intValue(), 0);
    EXPECT_TRUE(Value(5)[0].isNull());
    EXPECT_FALSE(Value("x").has("x"));
}

// Copying a Value shares its containers: writes through the copy, or through an element read from
// it, reach the original, and sameObject tells whether two values are the same container. deepCopy
// makes new containers at every level.
TEST(ValueTest, ContainersAreSharedUntilDeepCopied) {
    Value list = Value::array({Value::dict({{"id", 1}})});
    Value alias = list;
    Value row = alias[0];
    row.set("favourite", true);
    EXPECT_TRUE(list[0].boolValue("favourite"));
    EXPECT_TRUE(alias.sameObject(list));

    Value copy = list.deepCopy();
    copy[0].set("favourite", false);
    copy.append(2);
    EXPECT_TRUE(list[0].boolValue("favourite"));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(copy.sameObject(list));
    EXPECT_FALSE(copy[0].sameObject(list[0]));

    // Changes on values of another type do nothing.
    Value text("x");
    text.set("a", 1);
    text.append(1);
    text.removeAt(3);
    EXPECT_EQ(text.stringValue(), "x");

    Value arr = Value::array({1, 2, 3});
    // insert past the end appends, and removeAt past the end does nothing. Trace: [1,2,3] becomes
    // [1,2,3,4], then [0,1,2,3,4], stays the same, then [0,2,3,4].
    arr.insert(99, 4);
    arr.insert(0, 0);
    arr.removeAt(99);
    arr.removeAt(1);
    EXPECT_EQ(arr.toJSON(), "[0,2,3,4]");
}

TEST(ValueTest, EqualityComparesNumbersByValueAndContainersDeeply) {
    EXPECT_TRUE(Value(1).isEqual(Value(1.0)));
    // true counts as the number 1, while the text "1" never equals a number.
    EXPECT_TRUE(Value(1).isEqual(Value(true)));
    EXPECT_FALSE(Value(1).isEqual(Value("1")));
    EXPECT_FALSE(Value(9007199254740993LL).isEqual(Value(9007199254740992.0)));  // no rounding through double
    EXPECT_TRUE(Value().isEqual(Value()));
    // Null equals only null, not zero.
    EXPECT_FALSE(Value().isEqual(Value(0)));
    EXPECT_TRUE(Value::data("ab").isEqual(Value::data("ab")));
    EXPECT_FALSE(Value::data("ab").isEqual(Value("ab")));
    EXPECT_TRUE(Value::date(5).isEqual(Value::date(5)));
    // A NaN read back from stored bytes still equals itself, and only NaN.
    const double nan = std::nan("");
    EXPECT_TRUE(Value(nan).isEqual(Value(nan)));
    EXPECT_FALSE(Value(nan).isEqual(Value(0.0)));
    EXPECT_FALSE(Value(1).isEqual(Value(nan)));

    Value a = Value::parseJSON(R"({"x":[1,{"y":"z"}],"n":2})");
    Value b = Value::parseJSON(R"({"n":2.0,"x":[1,{"y":"z"}]})");
    // Key order and 2 against 2.0 make no difference; one changed or one extra entry deep inside
    // does.
    EXPECT_EQ(a, b);
    b["x"][1].set("y", "w");
    EXPECT_NE(a, b);
    EXPECT_NE(a, Value::parseJSON(R"({"x":[1,{"y":"z"}],"n":2,"m":0})"));
}

TEST(ValueTest, DictionariesKeepKeyOrderWhateverTheOrderOfWriting) {
    // Read out of order, with a repeated key among many: key order, the last value.
    std::string text = "{";
    // Keys k99 down to k0 are written in falling order, then k7 again and the empty key, so 100
    // distinct keys plus the empty one make 101.
    for (int i = 99; i >= 0; --i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"k7\":\"again\",\"\":0}";
    Value v = Value::parseJSON(text);
    ASSERT_EQ(v.size(), 101u);
    EXPECT_EQ(v.stringValue("k7"), "again");
    EXPECT_EQ(v.intValue("k42"), 42);
    EXPECT_TRUE(v.has(""));
    const std::vector<std::string> keys = v.keys();
    // keys() is in plain byte order, so k10 comes before k2.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    // Written one by one and removed again; a literal keeps the first of a repeated key.
    Value d = Value::dict({{"b", 1}, {"a", 2}, {"b", 3}});
    EXPECT_EQ(d.intValue("b"), 1);
    d.set("c", 4);
    d.set("0", 5);
    d.set("a", 6);
    d.remove("b");
    d.remove("missing");
    // toJSON writes the keys in byte order too, so "0" comes before the letters, whatever the
    // order they were set in.
    EXPECT_EQ(d.toJSON(), R"({"0":5,"a":6,"c":4})");
    EXPECT_EQ(d, Value::parseJSON(R"({"c":4,"a":6,"0":5})"));
    EXPECT_TRUE(d.deepCopy().isEqual(d));
}

TEST(ValueTest, ParsesEveryShapeAndRefusesScalarsAndBrokenText) {
    Value v = Value::parseJSON(R"( {"s":"a\"b\u00e9\ud83d\ude00","i":-5,"u":18446744073709551615,
        "d":1.5e2,"t":true,"f":false,"n":null,"a":[[],{}],"o":{"k":[1,"2",3.0]}} )");
    ASSERT_TRUE(v.isDict());
    EXPECT_EQ(v.stringValue("s"), "a\"b\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(v["i"].isInt());
    EXPECT_EQ(v.intValue("i"), -5);
    EXPECT_TRUE(v["u"].isDouble());  // beyond 64-bit signed: kept as a number
    EXPECT_TRUE(v["d"].isDouble());
    EXPECT_EQ(v.intValue("d"), 150);
    EXPECT_TRUE(v["t"].isBool());
    EXPECT_TRUE(v.has("n"));
    EXPECT_TRUE(v["n"].isNull());
    EXPECT_TRUE(v["a"][0].isArray());
    EXPECT_TRUE(v["a"][1].isDict());
    EXPECT_EQ(v["o"]["k"].size(), 3u);
    EXPECT_TRUE(Value::parseJSON("[1,2]").isArray());

    // Only an object or array at the top is accepted; bare scalars, unclosed or trailing text, a
    // trailing comma, markup and bytes that are not UTF-8 all give null.
    for (const char* bad : {"", "12", "\"text\"", "null", "true", "{", "[1,2", "{\"a\":}", "{} extra", "<html>",
                            "{\"a\":1,}", "\xff\xfe", "[\"\xC3\"]"}) {
        EXPECT_TRUE(Value::parseJSON(bad).isNull()) << bad;
    }
    std::string deep(100000, '[');
    EXPECT_TRUE(Value::parseJSON(deep + std::string(100000, ']')).isNull());  // refused, not a stack overflow
}

TEST(ValueTest, ReadsEdgesOfNumbersStringsAndNesting) {
    // Texts that read, with what a value in them reads as.
    Value bom = Value::parseJSON("\xEF\xBB\xBF{\"a\":1}");
    EXPECT_EQ(bom.intValue("a"), 1);
    EXPECT_EQ(Value::parseJSON(std::string("[7] \0 trailing", 14))[0].intValue(), 7);  // a NUL ends the text
    EXPECT_EQ(Value::parseJSON(R"({"a":1,"a":[2]})")["a"][0].intValue(), 2);          // the last of a repeated key
    // The integers at the exact 64-bit limits stay ints, one past either limit becomes a double,
    // -0 stays an int, 1e-400 underflows to zero, and the smallest subnormal 4.9e-324 survives.
    Value v = Value::parseJSON(
        R"([9223372036854775807,-9223372036854775808,9223372036854775808,-9223372036854775809,)"
        R"(123456789012345678901234567890,-0,0.1,1E2,1e-400,4.9e-324,"\ud83d\ude00\u0000\/"," \t\n\r"])");
    ASSERT_EQ(v.size(), 12u);
    EXPECT_TRUE(v[0].isInt());
    EXPECT_EQ(v[0].longLongValue(), 9223372036854775807LL);
    EXPECT_TRUE(v[1].isInt());
    EXPECT_EQ(v[1].longLongValue(), -9223372036854775807LL - 1);
    EXPECT_TRUE(v[2].isDouble());
    EXPECT_EQ(v[2].doubleValue(), 9223372036854775808.0);
    EXPECT_TRUE(v[3].isDouble());
    EXPECT_EQ(v[4].doubleValue(), 1.2345678901234568e29);
    EXPECT_TRUE(v[5].isInt());
    EXPECT_EQ(v[6].doubleValue(), 0.1);
    EXPECT_TRUE(v[7].isDouble());
    EXPECT_EQ(v[8].doubleValue(), 0.0);  // too small reads as zero
    EXPECT_EQ(v[9].doubleValue(), 4.9e-324);
    EXPECT_EQ(v[10].stringRef(), std::string("\xF0\x9F\x98\x80\0/", 6));
    EXPECT_EQ(v[11].stringRef(), " \t\n\r");

    // 512 levels of nesting are accepted; wrapping them in one object makes 513, which is refused.
    std::string deepest = std::string(512, '[') + std::string(512, ']');
    EXPECT_TRUE(Value::parseJSON(deepest).isArray());
    EXPECT_TRUE(Value::parseJSON("{\"a\":" + deepest + "}").isNull());  // one level too deep

    // Each text holds one fault: a number, literal or separator out of form, a bad escape or lone
    // surrogate, bytes that are not valid UTF-8, a control character inside a string, or stray
    // bytes before the value. All must give null.
    for (const char* bad : {"[1e400]", "[-1e309]", "[01]", "[1.]", "[.5]", "[1e]", "[-]", "[+1]", "[tru]", "[1 2]",
                            "{\"a\" 1}", "{1:2}", "[\"\\ud800\"]", "[\"\\udc00\"]", "[\"\\ud800\\u0041\"]", "[\"\\x\"]",
                            "[\"\\u12\"]", "[\"tab\there\"]", "[\"\xC0\xAF\"]", "[\"\xED\xA0\x80\"]", "[\"\xF4\x90\x80\x80\"]",
                            "[\"\xE4\xB8\"]", "\f[]", "\xEF\xBB[]", "[\"a\"\"b\"]"}) {
        EXPECT_TRUE(Value::parseJSON(bad).isNull()) << bad;
    }
    EXPECT_TRUE(Value::parseJSON(std::string("[1\0]", 4)).isNull());  // a NUL inside the value is no end
}

TEST(ValueTest, WritesEscapedJSONThatReadsBack) {
    Value v = Value::dict({{"q", "say \"hi\"\\\n\t\x01"},
                           {"u", "\xE4\xB8\xAD\xE6\x96\x87"},
                           {"bad", std::string("a\xFF" "b")},
                           {"d", 2.0},
                           {"i", 7},
                           {"nan", std::nan("")},
                           {"data", Value::data("hi")},
                           {"list", Value::array({Value(), false})}});
    std::string json = v.toJSON();
    EXPECT_NE(json.find(R"("q":"say \"hi\"\\\n\t\u0001")"), std::string::npos) << json;
    EXPECT_NE(json.find("\"u\":\"\xE4\xB8\xAD\xE6\x96\x87\""), std::string::npos) << json;  // UTF-8 kept
    // A byte that is not UTF-8 is written as the replacement character, so the output is always
    // valid JSON text.
    EXPECT_NE(json.find("\"bad\":\"a\xEF\xBF\xBD" "b\""), std::string::npos) << json;
    // A whole double keeps its .0, so it reads back as a double, as checked on back["d"] below.
    EXPECT_NE(json.find("\"d\":2.0"), std::string::npos) << json;
    // NaN has no JSON form and is written as null; data is written as base64 text.
    EXPECT_NE(json.find("\"nan\":null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"data\":\"aGk=\""), std::string::npos) << json;

    EXPECT_EQ(Value::quoteJSON("a\"b\\c"), R"("a\"b\\c")");

    Value back = Value::parseJSON(json);
    ASSERT_TRUE(back.isDict());
    EXPECT_EQ(back.stringValue("q"), v.stringValue("q"));
    EXPECT_TRUE(back["d"].isDouble());
    EXPECT_TRUE(back["list"].isEqual(v["list"]));
    // The indented form from toJSON(true) must read back equal to the compact one.
    EXPECT_TRUE(Value::parseJSON(v.toJSON(true)).isEqual(back));
}

TEST(ValueTest, DescriptionIsThePlatformsText) {
    // Data prints as hex in groups of four bytes, null as <null>, arrays in parentheses and
    // dictionaries as key = value; with a four-space indent; a string with spaces or quotes is
    // quoted inside a container, a single word is not.
    struct Case {
        Value v;
        const char* text;
    } cases[] = {
        {Value::data(std::string("\x1a\x2b\x3c\x4d", 4)), "<1a2b3c4d>"},
        {Value::data(std::string("\x00\x01\x02\x03\xff\xfe", 6)), "<00010203 fffe>"},
        {Value::data(""), "<>"},
        {Value(), "<null>"},
        {Value("plain text \"as is\""), "plain text \"as is\""},
        {Value(12), "12"},
        {Value(2.5), "2.5"},
        {Value(true), "1"},
        {Value::date(0), "1970-01-01 00:00:00 +0000"},
        {Value::date(6.2e303), "9999-12-31 23:59:59 +0000"},  // a damaged file's date
        {Value::array(), "()"},
        {Value::dict(), "{}"},
        {Value::array({1, "two words", "word"}), "(\n    1,\n    \"two words\",\n    word\n)"},
        {Value::dict({{"aps", Value::dict({{"badge", 3}})}, {"data type", "say \"hi\""}}),
         "{\n    aps = {\n        badge = 3;\n    };\n    \"data type\" = \"say \\\"hi\\\"\";\n}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.description(), c.text);
}

TEST(ValueTest, SelfContainingValueDoesNotOverflow) {
    Value a = Value::array();
    // Because containers are shared, appending an array to itself makes a cycle; writing,
    // describing and deep-copying it must still end.
    a.append(a);
    EXPECT_FALSE(a.toJSON().empty());
    EXPECT_FALSE(a.description().empty());
    Value copy = a.deepCopy();
    EXPECT_TRUE(copy.isArray());
    a.clear();  // break the cycle so the test does not leak
    Value inner = copy;
    // Walks down the copy while each level is a one-element array, at most 600 steps, and clears
    // the last array reached, so a copy that still holds itself is freed too.
    for (int i = 0; i < 600 && inner.isArray() && inner.size() == 1; ++i) inner = inner[0];
    if (inner.isArray()) inner.clear();
}
