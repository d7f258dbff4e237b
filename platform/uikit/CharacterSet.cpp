/*
 * Keeps a set of code points decoded from UTF-8 plus an inversion flag, so inverting copies the
 * set and flips the flag instead of building a complement; text tests decode and check each
 * character.
 */
#include "uikit/CharacterSet.h"

#include "uikit/Font.h"

namespace uikit {

CharacterSet CharacterSet::characterSetWithCharactersInString(std::string_view utf8) {
    CharacterSet set;
    for (char32_t c : utf8ToUtf32(utf8)) set.chars_.insert(c);
    return set;
}

CharacterSet CharacterSet::invertedSet() const {
    CharacterSet set = *this;
    set.inverted_ = !inverted_;
    return set;
}

// A stored character answers the opposite of the flag's meaning: with inverted_ true, a character
// in chars_ is not a member and every other one is.
bool CharacterSet::characterIsMember(char32_t c) const { return chars_.count(c) != 0 ? !inverted_ : inverted_; }

bool CharacterSet::intersectsText(std::string_view utf8) const {
    for (char32_t c : utf8ToUtf32(utf8))
        if (characterIsMember(c)) return true;
    return false;
}

}  // namespace uikit
