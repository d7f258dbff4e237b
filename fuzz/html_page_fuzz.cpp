// The web view's page reader on outside bytes, as a login page or any page a
// link or redirect reaches hands them over: reading ends, keeps within its
// item limit, ties every item to a form that exists, gives well-formed text
// for well-formed text, and a character reference never grows what it
// stands for. A page of up to the view's 1 MB limit is read in one pass: the
// seeds hold two shapes that once cost quadratic time (one tag with 180,000
// attribute names, a megabyte of '&'), and the per-input time limit of
// scripts/fuzz.sh stops a return of either.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzProcess.h"
#include "base/Utf8.h"
#include "uikit/HtmlPage.h"

namespace {

bool wellFormed(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const size_t n = base::utf8::charLength(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

void checkPage(const uikit::HtmlPage& page, bool utf8) {
    FUZZ_CHECK(page.items.size() <= uikit::HtmlPage::kMaxItems);
    FUZZ_CHECK(!page.truncated || page.items.size() == uikit::HtmlPage::kMaxItems);
    for (const auto& form : page.forms) FUZZ_CHECK(form.method == "get" || form.method == "post");
    if (utf8) FUZZ_CHECK(wellFormed(page.title));
    for (const auto& item : page.items) {
        FUZZ_CHECK(item.form >= -1 && item.form < static_cast<int>(page.forms.size()));
        if (item.kind == uikit::HtmlItem::Kind::Heading) FUZZ_CHECK(item.level >= 1 && item.level <= 6);
        if (!utf8) continue;
        for (const std::string* s : {&item.text, &item.href, &item.name, &item.value, &item.placeholder})
            FUZZ_CHECK(wellFormed(*s));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool utf8 = wellFormed(bytes);

    checkPage(uikit::HtmlPage::parse(bytes), utf8);
    checkPage(uikit::HtmlPage::plainText(bytes), utf8);

    const std::string decoded = uikit::decodeHtmlEntities(bytes);
    FUZZ_CHECK(decoded.size() <= bytes.size());
    if (bytes.find('&') == std::string_view::npos) FUZZ_CHECK(decoded == bytes);
    if (utf8) FUZZ_CHECK(wellFormed(decoded));
    return 0;
}
