#pragma once
// What text inputs (text field, text view) share: ranges in UTF-16 units, as
// the phone counts them, keyboard traits, and the operations the keyboard
// drives on the first responder (Keyboard::type, paste, deleteBackward, pressReturn).

#include <cstddef>
#include <string>

namespace uikit {

struct TextRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad,
                          EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };

class TextInput {
public:
    virtual ~TextInput() = default;
    // One key (or a pasted text): asks the delegate, then changes the text.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    // The return key.
    virtual void returnKey() = 0;
    virtual bool hasText() const = 0;
    virtual KeyboardType keyboardType() const = 0;
    virtual ReturnKeyType returnKeyType() const = 0;
    // The keyboard disables its return key while the input holds no text.
    virtual bool enablesReturnKeyAutomatically() const = 0;
};

// Replaces the UTF-16 range of text (clamped) with replacement.
std::string replaceUtf16Range(const std::string& text, TextRange range, const std::string& replacement);
// The range of the last character (empty at 0 for an empty text).
TextRange lastCharacterRange(const std::string& text);

}  // namespace uikit
