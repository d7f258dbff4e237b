// The web view's page reader on hostile pages of the view's full 1 MB: one tag
// with 180,000 distinct attribute names, `&` with no `;`, markup nested 140,000
// deep, and one block of text. Each is read in turn with an ordinary page of
// the same size (long paragraphs with inline markup, links and a form), the
// baseline, so that the ratio tells whether a shape costs more than its bytes.
// BM_HostileScaling reads each shape at a quarter, half and all of the limit
// and fits the growth to O(N): a small RMS means the reading is linear.

#include <benchmark/benchmark.h>

#include <string>

#include "Compare.h"
#include "uikit/HtmlPage.h"
#include "uikit/WebView.h"

namespace {

constexpr size_t kLimit = static_cast<size_t>(uikit::WebView::kMaxPageBytes);

enum Shape { kAttributes, kAmpersands, kNesting, kText, kShapes };
const char* const kShapeNames[] = {"attributes", "ampersands", "nesting", "text"};

// A short distinct name for n: "a0", "a1" ... in base 36.
std::string attributeName(size_t n) {
    std::string s;
    do {
        s.insert(s.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
        n /= 36;
    } while (n);
    return "a" + s;
}

std::string hostile(Shape shape, size_t bytes) {
    std::string page;
    page.reserve(bytes + 64);
    switch (shape) {
        case kAttributes: {
            page = "<form action=/login method=post><input type=text";
            for (size_t n = 0; page.size() + 32 < bytes; ++n) page += " " + attributeName(n);
            page += " name=user></form>";
            break;
        }
        case kAmpersands:
            page = "<p>";
            page.append(bytes - page.size(), '&');
            break;
        case kNesting: {
            const std::string open = "<div><span class=x><b>";
            while (page.size() + open.size() <= bytes) page += open;
            break;
        }
        case kText: {
            page = "<p>";
            const std::string words = "一段很长的文字 and some words ";
            while (page.size() + words.size() <= bytes) page += words;
            break;
        }
        case kShapes: break;
    }
    return page;
}

// Sections of long paragraphs with inline markup, entities and a link, and a
// login form: read to its end (far fewer items than the reader keeps).
std::string ordinary(size_t bytes) {
    std::string paragraph;
    while (paragraph.size() < 4000)
        paragraph += "一段说明 &amp; text with an entity &#x4E2D; and <b>bold</b> or "
                     "<span class=\"note\" title=\"注\">noted</span> words. ";
    std::string page = "<html><head><title>登录</title></head><body>";
    for (size_t n = 0; page.size() + paragraph.size() + 400 < bytes; ++n) {
        const std::string i = std::to_string(n);
        page += "<h2>第" + i + "节</h2><p>" + paragraph + "</p>";
        page += "<a href=\"/page?id=" + i + "&amp;x=1\" class=\"link\" title=\"下一页\">下一页 " + i + "</a>";
    }
    page += "<form action=\"/login\" method=\"post\"><input type=\"text\" name=\"user\" placeholder=\"用户名\">"
            "<input type=\"password\" name=\"pw\"><input type=\"submit\" value=\"登录\"></form></body></html>";
    return page;
}

void BM_HostileAgainstOrdinary(benchmark::State& state) {
    const Shape shape = static_cast<Shape>(state.range(0));
    const std::string page = hostile(shape, kLimit), plain = ordinary(kLimit);
    bench::Comparison cmp(kShapeNames[shape], "ordinary");
    for (auto _ : state) {
        size_t items = 0;
        const double ours = bench::timed([&] { items += uikit::HtmlPage::parse(page).items.size(); });
        const double base = bench::timed([&] { items += uikit::HtmlPage::parse(plain).items.size(); });
        benchmark::DoNotOptimize(items);
        cmp.add(state, ours, base);
    }
    cmp.report(state);
    state.SetLabel(kShapeNames[shape]);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_HostileAgainstOrdinary)
    ->DenseRange(0, kShapes - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

// Each shape a family of its own, so that the growth is fitted shape by shape.
void BM_HostileScaling(benchmark::State& state, Shape shape) {
    const std::string page = hostile(shape, static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(uikit::HtmlPage::parse(page).items.size());
    state.SetComplexityN(state.range(0));
}
[[maybe_unused]] const bool kScalingRegistered = [] {
    for (int shape = 0; shape < kShapes; ++shape)
        benchmark::RegisterBenchmark((std::string("BM_HostileScaling/") + kShapeNames[shape]).c_str(), BM_HostileScaling,
                                     static_cast<Shape>(shape))
            ->RangeMultiplier(2)
            ->Range(static_cast<int64_t>(kLimit / 4), static_cast<int64_t>(kLimit))
            ->Complexity(benchmark::oN)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
