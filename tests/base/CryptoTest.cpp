#include <gtest/gtest.h>

#include "base/Crypto.h"

using namespace base::crypto;

TEST(CryptoTest, Md5HexInBothCases) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog", true), "9E107D9D372BB6826BD81D3542A419D6");
    EXPECT_EQ(md5(std::string("a\0b", 3)).size(), 16u);
}

TEST(CryptoTest, Base64RoundTripsAndRejectsGarbage) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {std::string("\0\xff\x10", 3), "AP8Q"}};
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(plain), encoded);
        EXPECT_EQ(base64Decode(encoded), plain);
    }
    EXPECT_EQ(base64Decode("Zm9v\nYmFy"), "foobar");
    for (const char* bad : {"Zm9", "Zm=v", "Zm9v!", "Z==="}) EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
}
