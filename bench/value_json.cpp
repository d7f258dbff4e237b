// The price of the shared-value model: parsing a list reply (500 MV rows,
// about 1 MB) into base::Value, against a RapidJSON DOM parse of the same
// bytes (the baseline) and a parse into nlohmann::json, plus writing each back
// to text and reading the rows through the lenient accessors.
//
// RapidJSON is asked for the same work as our reader: every string checked as
// UTF-8 and numbers read to full precision. BM_ParseCompared runs the parses
// interleaved and reports the median ratio Value / RapidJSON, with RapidJSON's
// unchecked default parse and nlohmann::json beside it for reference.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <nlohmann/json.hpp>
#include <string>

#include "Compare.h"
#include "base/Value.h"

namespace {

// Builds the reply text: a totalCount and 500 rows, each with a nested artist, tags, a null, a
// boolean, fractional and large numbers, CJK text and long padded strings, so the parsers meet
// every kind of JSON value.
std::string listReply() {
    std::string body = R"({"totalCount":500,"videos":[)";
    for (int i = 0; i < 500; ++i) {
        // A comma goes before every row but the first.
        if (i) body += ',';
        std::string id = std::to_string(100000 + i);
        // Inside the raw string, the title's \"Live\" and the description's \n are JSON escapes,
        // so each parser has to unescape them.
        body += R"({"id":)" + id + R"(,"title":"第)" + std::to_string(i) +
                R"(首 MV \"Live\" 版","artistName":"歌手 )" + std::to_string(i % 37) +
                R"(","description":")" + std::string(600, 'd') + R"( 这是一段中文描述。\n第二行",)" +
                R"("posterPic":"http://img1.example.cn/video/)" + id + R"(/poster_640x360.jpg",)" +
                R"("thumbnailPic":"http://img1.example.cn/video/)" + id + R"(/thumb_240x135.jpg",)" +
                R"("url":"http://media.example.cn/mv/)" + id + R"(/standard.mp4?sig=)" + std::string(64, 'a') + R"(",)" +
                R"("hdUrl":"http://media.example.cn/mv/)" + id + R"(/hd.mp4?sig=)" + std::string(64, 'b') + R"(",)" +
                R"("uhdUrl":"http://media.example.cn/mv/)" + id + R"(/uhd.mp4?sig=)" + std::string(64, 'c') + R"(",)" +
                R"("videoSize":)" + std::to_string(10000000 + i * 977) + R"(,"hdVideoSize":)" +
                std::to_string(20000000 + i * 1977) + R"(,"uhdVideoSize":)" + std::to_string(40000000 + i * 2977) +
                R"(,"duration":)" + std::to_string(180 + i % 120) + R"(,"status":200,"score":)" +
                std::to_string(7.5 + (i % 25) / 10.0) + R"(,"totalViews":")" + std::to_string(i * 1234) +
                R"(","totalFavorites":)" + std::to_string(i * 17) + R"(,"isFav":false,"regdate":"2013-05-)" +
                std::to_string(10 + i % 18) + R"( 12:00:00","promoTitle":null,"artists":[{"artistId":)" +
                std::to_string(i % 37) + R"(,"artistName":"歌手 )" + std::to_string(i % 37) +
                R"(","smallAvatar":"http://img1.example.cn/artist/)" + std::to_string(i % 37) +
                R"(.jpg"}],"tags":["live","hd","2013",")" + std::string(300, 't') + R"("]})";
    }
    body += "]}";
    return body;
}

// The text is built once on first use, which keeps building the reply out of every timed loop.
const std::string& reply() {
    static const std::string r = listReply();
    return r;
}

void BM_ParseIntoValue(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        base::Value v = base::Value::parseJSON(text);
        // Checking the row count stops a parse that fails and returns little from being reported
        // as fast.
        if (v.arrayValue("videos").size() != 500) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(v);
    }
    // Throughput is the number of iterations times the reply's size in bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["reply_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseIntoValue)->Unit(benchmark::kMillisecond);

void BM_ParseIntoNlohmannJson(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(text);
        if (j["videos"].size() != 500) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseIntoNlohmannJson)->Unit(benchmark::kMillisecond);

// These flags ask for encoding checks and full-precision numbers, the same work base::Value's
// reader does.
constexpr unsigned kRapidJsonFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

bool parseRapidJson(const std::string& text) {
    rapidjson::Document d;
    d.Parse<kRapidJsonFlags>(text.data(), text.size());
    // A parse error, or a top level that is not an object, fails the check before "videos" is
    // looked up.
    if (d.HasParseError() || !d.IsObject()) return false;
    auto it = d.FindMember("videos");
    return it != d.MemberEnd() && it->value.IsArray() && it->value.Size() == 500;
}

void BM_ParseIntoRapidJson(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state)
        if (!parseRapidJson(text)) state.SkipWithError("parse failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseIntoRapidJson)->Unit(benchmark::kMillisecond);

// Each iteration times four parses of the same text back to back. Only Value and the checked
// RapidJSON parse form the reported ratio; the other two are added beside it.
void BM_ParseCompared(benchmark::State& state) {
    const std::string& text = reply();
    bench::Comparison cmp("value", "rapidjson");
    for (auto _ : state) {
        bool ok = true;
        double ours = bench::timed([&] {
            base::Value v = base::Value::parseJSON(text);
            ok = v.arrayValue("videos").size() == 500;
        });
        // parseRapidJson comes before && ok, so the parse always runs and is timed even after an
        // earlier failure, where ok && parseRapidJson would skip it.
        double base = bench::timed([&] { ok = parseRapidJson(text) && ok; });
        // For reference: RapidJSON with its defaults, which neither check UTF-8 nor round exactly.
        double lax = bench::timed([&] {
            rapidjson::Document d;
            d.Parse(text.data(), text.size());
            ok = !d.HasParseError() && ok;
        });
        double other = bench::timed([&] {
            nlohmann::json j = nlohmann::json::parse(text);
            ok = j["videos"].size() == 500 && ok;
        });
        // A failure in any of the four parses marks the whole run as errored.
        if (!ok) state.SkipWithError("parse failed");
        cmp.add(state, ours, base);
        cmp.addOther("nlohmann", other);
        cmp.addOther("rapidjson_lax", lax);
    }
    cmp.report(state);
}
BENCHMARK(BM_ParseCompared)->UseManualTime()->Unit(benchmark::kMillisecond);

// Reading every row the way a list screen does, through the lenient accessors.
void BM_ReadRowsFromValue(benchmark::State& state) {
    // The parse happens once, outside the loop, so only the reads are timed.
    base::Value v = base::Value::parseJSON(reply());
    for (auto _ : state) {
        long long sum = 0;
        for (const base::Value& row : v.arrayValue("videos").items()) {
            // Summing what is read gives every accessor call a result that DoNotOptimize keeps
            // alive.
            sum += row.longLongValue("id") + row.intValue("duration") + row.stringValue("title").size();
            // Index 0 is read for each row, and every generated row has exactly one artist.
            sum += row.arrayValue("artists")[0].stringValue("artistName").size();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadRowsFromValue)->Unit(benchmark::kMicrosecond);

void BM_WriteValue(benchmark::State& state) {
    base::Value v = base::Value::parseJSON(reply());
    // The tree is parsed once, so each iteration times only writing the whole tree back to text.
    for (auto _ : state) benchmark::DoNotOptimize(v.toJSON());
}
BENCHMARK(BM_WriteValue)->Unit(benchmark::kMillisecond);

void BM_WriteNlohmannJson(benchmark::State& state) {
    nlohmann::json j = nlohmann::json::parse(reply());
    for (auto _ : state) benchmark::DoNotOptimize(j.dump());
}
BENCHMARK(BM_WriteNlohmannJson)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
