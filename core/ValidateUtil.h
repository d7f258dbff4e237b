#pragma once
// Validation of user input and of image addresses with regular expressions
// (case-insensitive, compiled on every call, bounded in time).

#include <optional>
#include <string>

class ValidateUtil {
public:
    // YES when the pattern matches anywhere in the text.
    static bool validator(const std::string& pattern, const std::string& text);
    static bool isValidateEmail(const std::string& text);
    // An 11-digit mainland mobile number.
    static bool isValidateMobileNumber(const std::string& text);
    // A number of the operator's own ranges (130-132, 155, 156, 185, 186).
    static bool isValidateTVMobileNumber(const std::string& text);
    // YES when the text holds no Chinese ideograph (U+4E00..U+9FA5).
    static bool isValidateChineseChar(const std::string& text);
    // YES when the text holds no full-width character (U+FF00..U+FFFF).
    static bool isValidateFullChar(const std::string& text);
    static bool isValidateFullChineseChar(const std::string& text);

    // The direct image address inside url by the settings board's image-address
    // pattern (ShareConfig::filterImageUrlStr), as below.
    static std::optional<std::string> validateImageUrl(const std::optional<std::string>& url);
    // The direct image address inside url by the image-address pattern: the first match, with "http://" put in
    // front when it has no scheme; no pattern, a bad one, no match or an empty
    // match give the address unchanged; nil gives nil.
    static std::optional<std::string> validateImageUrl(const std::optional<std::string>& url,
                                                       const std::string& pattern);
};
