// The application delegate's URL routes on an outside URL, as the platform
// hands one over before the main view shows: only the product's own scheme
// is kept for the content routes, no URL turns into a WeChat callback that
// the WeChat client did not issue, and what the parser makes of a URL is an
// item type and a whole id.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "FuzzProcess.h"
#include "app/AppDelegate.h"
#include "base/RunLoop.h"
#include "core/ShareConfig.h"
#include "uikit/Application.h"

namespace {

bool startsWithScheme(const std::string& url, const std::string& scheme) {
    if (url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != std::tolower(static_cast<unsigned char>(scheme[i])))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::prepareProcess();
    static const std::string scheme = ShareConfig::urlScheme();
    const std::string url(reinterpret_cast<const char*>(data), size);

    auto delegate = std::make_shared<AppDelegate>();
    auto& app = uikit::Application::sharedApplication();
    const bool opened = delegate->openURL(app, url, "", base::Value());
    FUZZ_CHECK(!delegate->isWeixin);
    FUZZ_CHECK(!delegate->handleOpenURL(app, url));
    if (opened) {
        FUZZ_CHECK(startsWithScheme(url, scheme));
        FUZZ_CHECK(delegate->isShowDetailView && delegate->detailUrl == url);
    } else {
        FUZZ_CHECK(delegate->detailUrl.empty());
    }

    const base::Value parsed = AppDelegate::urlDataWithUrl(url);
    if (!parsed.isNull()) {
        const std::string type = parsed.stringValue("videoType");
        // The text between the last "/" and the last ":".
        FUZZ_CHECK(!type.empty() && type.find('/') == std::string::npos);
        FUZZ_CHECK(parsed["idx"].isInt() && parsed.longLongValue("idx") >= 0);
    }
    delegate.reset();
    base::RunLoop::main().runUntilIdle();
    return 0;
}
