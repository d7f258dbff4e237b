/*
 * Checks user input and image addresses with regular expressions. Each check passes a fixed
 * pattern to validator(), which builds a base::Regex on every call. The two character checks
 * invert the match, so true means the class was not found. validateImageUrl cuts the image address
 * out of a larger text and adds a scheme when hasScheme() finds none.
 */
#include "core/ValidateUtil.h"

#include <cctype>

#include "base/Regex.h"
#include "core/ShareConfig.h"

namespace {

bool hasScheme(const std::string& s) {
    // scheme ":" "//", as in "https://" or "ftp://"
    size_t i = 0;
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
        ++i;
    return s.compare(i, 3, "://") == 0;
}

}  // namespace

bool ValidateUtil::validator(const std::string& pattern, const std::string& text) {
    return base::Regex(pattern, true).matches(text);
}

bool ValidateUtil::isValidateEmail(const std::string& text) {
    return validator(
        R"(^[_A-Za-z0-9-]+(\.[_A-Za-z0-9-]+)*@([A-Za-z0-9-])+(\.[A-Za-z0-9-]+)*((\.[A-Za-z0-9]{2,})|(\.[A-Za-z0-9]{2,}\.[A-Za-z0-9]{2,}))$)",
        text);
}

bool ValidateUtil::isValidateMobileNumber(const std::string& text) {
    // For example, "13912345678" is "1", then "39" from the first branch, then eight digits:
    // eleven characters in all.
    return validator(R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)", text);
}

bool ValidateUtil::isValidateTVMobileNumber(const std::string& text) {
    return validator(R"(^1(3[0-2]|5[256]|8[56])\d{8}$)", text);
}

bool ValidateUtil::isValidateChineseChar(const std::string& text) { return !validator("[一-龥]", text); }

bool ValidateUtil::isValidateFullChar(const std::string& text) { return !validator("[＀-￿]", text); }

bool ValidateUtil::isValidateFullChineseChar(const std::string& text) {
    return isValidateChineseChar(text) && isValidateFullChar(text);
}

std::optional<std::string> ValidateUtil::validateImageUrl(const std::optional<std::string>& url) {
    return validateImageUrl(url, ShareConfig::getInstance().filterImageUrlStr);
}

std::optional<std::string> ValidateUtil::validateImageUrl(const std::optional<std::string>& url,
                                                          const std::string& pattern) {
    if (!url) return std::nullopt;
    if (pattern.empty()) return url;
    base::Regex re(pattern, true);
    if (!re.isValid()) return url;
    auto m = re.firstMatch(*url);
    if (!m || m->text.empty()) return url;
    // Only an address without any scheme gets one; "https://..." stays as it is.
    return hasScheme(m->text) ? m->text : "http://" + m->text;
}
