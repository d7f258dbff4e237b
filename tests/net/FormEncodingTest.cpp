// The URL escaping that texts the service decodes twice go through, against
// the form encoding that carries them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/FormEncoding.h"

namespace {

TEST(FormEncodingTest, UrlEscapingKeepsTheLegalUrlCharactersAndEscapesEveryOtherByte) {
    struct Case {
        std::string text, escaped;
    };
    for (const Case& c : std::vector<Case>{
             {"", ""},
             {"AZaz09", "AZaz09"},
             {"-_.!~*'();/?:@&=+$,", "-_.!~*'();/?:@&=+$,"},
             {"a b", "a%20b"},
             {"#%[]", "%23%25%5B%5D"},
             {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
             {"\n\t\r", "%0A%09%0D"},
             {std::string("a\0b", 3), "a%00b"},
             {"你好", "%E4%BD%A0%E5%A5%BD"},
             {"\xff\x80", "%FF%80"},  // not UTF-8: byte by byte all the same
             {"%41", "%2541"},        // an escape already there is escaped again
         })
        EXPECT_EQ(net::addPercentEscapes(c.text), c.escaped) << "'" << c.text << "'";
}

TEST(FormEncodingTest, TheUrlEscapingSurvivesTheFormAndOneMoreDecoding) {
    const std::string text = "意见 a&b=c+d 100% #1\n[ok]";
    const std::string once = net::addPercentEscapes(text);
    const auto decoded = net::formDecode(net::formEncode({{"content", once}}));
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].second, once) << "the form carries the escaped text as it is";
    EXPECT_EQ(net::removePercentEscapes(decoded[0].second), text);
    // The form's own decoding would turn the user's "+" into a blank.
    EXPECT_NE(net::percentDecode(once), text);
    // Broken escapes stay as they are.
    EXPECT_EQ(net::removePercentEscapes("%zz%4"), "%zz%4");
}

}  // namespace
