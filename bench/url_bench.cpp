// bench-links: url-core
#include <string>

#include <benchmark/benchmark.h>

#include "ondrel/url/url.hpp"

namespace {

void BM_ParseCameraUrl(benchmark::State& state) {
    const std::string text =
        "rtsp://admin:secret@192.0.2.10:554/Streaming/Channels/101?transportmode=unicast&token=abc";
    for (auto _ : state) benchmark::DoNotOptimize(ondrel::url::parse(text));
}
BENCHMARK(BM_ParseCameraUrl);

void BM_ResolveControl(benchmark::State& state) {
    const auto base = ondrel::url::parse("rtsp://192.0.2.10:554/live/stream.sdp");
    for (auto _ : state) {
        const auto url = ondrel::url::parse("trackID=1", *base);
        benchmark::DoNotOptimize(ondrel::url::href(*url));
    }
}
BENCHMARK(BM_ResolveControl);

void BM_SanitizeSteps(benchmark::State& state) {
    const std::string text = "rtsp://admin:secret@192.0.2.10:554/live?token=abc&channel=1";
    for (auto _ : state) {
        auto url = ondrel::url::parse(text);
        ondrel::url::set_username(*url, "");
        ondrel::url::set_password(*url, "");
        ondrel::url::set_query(*url, "token=<redacted>&channel=1");
        benchmark::DoNotOptimize(ondrel::url::href(*url));
    }
}
BENCHMARK(BM_SanitizeSteps);

}  // namespace

BENCHMARK_MAIN();
