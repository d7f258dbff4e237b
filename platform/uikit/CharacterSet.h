#pragma once
// A set of characters (Unicode code points), as text inputs use to accept or
// refuse what is typed: built from the characters of a string, or the
// complement of such a set.

#include <set>
#include <string_view>

namespace uikit {

class CharacterSet {
public:
    static CharacterSet characterSetWithCharactersInString(std::string_view utf8);
    // Every character that is not in this set.
    CharacterSet invertedSet() const;

    bool characterIsMember(char32_t c) const;
    // Whether any character of the text belongs to the set.
    bool intersectsText(std::string_view utf8) const;

private:
    std::set<char32_t> chars_;
    bool inverted_ = false;
};

}  // namespace uikit
