// The policy markup decoders (YinSiZhengCeManager::decodeNeiRong):
//  - BM_DecodePolicy: the demo service's policy grown to 30,000 characters (goal: under 2 ms).
//  - BM_DecodeAdversarial/<shape>: 4 MB of markup made to hurt a decoder that searches from the
//    start again after every erase: unclosed tags, tags and entities back to back, nothing but
//    separators, random tokens (goal: under 100 ms each).
//  - BM_LayoutPolicy/<text>: wrapping the decoded text to the page's 640-pixel label, which the page
//    does once when the text arrives: the 30,000-character policy, and 4 MB of Chinese text (the
//    largest body the HTTP client accepts).
//  - BM_PolicyFrames/<text>: the page's label as the page uses it (laid out 8 KiB of text a frame,
//    scaled as on a 1080 x 1920 screen, drawn through the null renderer so only the CPU side
//    counts) from setString on, one frame at a time while it scrolls down at 3000 pixels a second:
//    counters open_ms (setString and the first frame), max_frame_ms (the slowest later frame: a
//    layout slice, a piece made into a picture), max_frame_cpu_ms (the same in CPU time of the
//    thread, free of the waits of a busy machine), layout_frames (frames after the first until the
//    text is laid out whole), frames (the policies: to their end; the 1 M
//    character and 4 MB texts: until they are all laid out, their end then lies many minutes of
//    such scrolling away). Texts: the demo service's policy (about 19,000 characters of markup),
//    the 30,000-character policy, a million characters of it, 4 MB of it.
//   ./policy_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <chrono>
#include <ctime>

#include "front/YinSiZhengCeManager.h"
#include "render/null/NullRenderer.h"
#include "text/Label.h"

namespace {

constexpr size_t kAdversarialBytes = 4 * 1024 * 1024;
// The policy page lays its text out 8 KiB a frame (YinSiZhengCeKuangView).
constexpr size_t kPageLayoutBudget = 8 * 1024;

size_t characters(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string policyOf(size_t wanted) {
    std::ifstream in(MIVO_BENCH_POLICY, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string one = s.str(), text;
    if (one.empty()) return text;
    while (characters(text) < wanted) text += one;
    // Cut at a character boundary at exactly `wanted` characters.
    size_t n = 0, i = 0;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == wanted) break;
    }
    return text.substr(0, i);
}

std::string repeated(const std::string& piece) {
    std::string s;
    s.reserve(kAdversarialBytes + piece.size());
    while (s.size() < kAdversarialBytes) s += piece;
    return s;
}

std::string randomTokens() {
    const char* tokens[] = {"<", ">", "&", ";", "</p>", "<br/>", "<b>", "&nbsp;", "x", "隐"};
    std::mt19937 rng(1);
    std::string s;
    while (s.size() < kAdversarialBytes) s += tokens[rng() % 10];
    return s;
}

void decode(benchmark::State& state, const std::string& markup) {
    YinSiZhengCeManager* manager = YinSiZhengCeManager::getInstance();
    for (auto _ : state) {
        manager->decodeNeiRong(markup);
        benchmark::DoNotOptimize(manager);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * markup.size()));
    state.counters["characters"] = static_cast<double>(characters(markup));
    std::string text = manager->getYinSiNeiRong();
    state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}

void layout(benchmark::State& state, const std::string& text) {
    auto label = petal::Label::create("", 28, 640);
    for (auto _ : state) {
        label->setString(text);
        benchmark::DoNotOptimize(label->getTextHeight());
        label->setString("");
    }
    label->setString(text);
    state.counters["lines"] = static_cast<double>(label->getLineCount());
}

// CPU time of this thread, milliseconds: the label's work in a frame without the waits of a busy
// machine (the null renderer draws on this thread alone).
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void frames(benchmark::State& state, const std::string& text, bool toEnd) {
    using Clock = std::chrono::steady_clock;
    const float scale = 1920.0f / 1024.0f * (680.0f / 768.0f) * 0.96f;  // about the page's small-fit scale
    const float speed = 3000.0f / 60.0f;                                  // screen pixels a frame
    petal::NullRenderer r(petal::Size(1080, 1920));
    double open = 0, worst = 0, worstCpu = 0, count = 0, laidOut = 0;
    for (auto _ : state) {
        auto label = petal::Label::create("", 28, 640);
        label->setAnchorPoint(petal::Vec2(0, 1));
        label->setScale(scale);
        label->setLayoutBudget(kPageLayoutBudget);
        float y = 1800;
        auto frame = [&] {
            label->setPosition(20, y);
            r.beginFrame();
            label->visit(r, petal::AffineTransform::identity(), 0);
        };
        Clock::time_point t0 = Clock::now();
        label->setString(text);
        frame();
        open = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        worst = worstCpu = laidOut = 0;
        int n = 0;
        float end = label->getTextHeight() * scale;
        // Scroll down while the text grows; once it is complete, on to its end.
        for (; n < 200000 && (!label->isLayoutComplete() || y < end); ++n) {
            Clock::time_point f0 = Clock::now();
            double c0 = threadCpuMs();
            label->update(1 / 60.0f);
            end = label->getTextHeight() * scale;
            y = std::min(y + speed, std::max(end, 1800.0f));
            frame();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
            worstCpu = std::max(worstCpu, threadCpuMs() - c0);
            if (label->isLayoutComplete() && laidOut == 0) laidOut = n + 1;
            if (label->isLayoutComplete() && (y >= end || !toEnd)) break;
        }
        count = n;
    }
    state.counters["open_ms"] = open;
    state.counters["max_frame_ms"] = worst;
    state.counters["max_frame_cpu_ms"] = worstCpu;
    state.counters["frames"] = count;
    state.counters["layout_frames"] = laidOut;
    state.counters["characters"] = static_cast<double>(characters(text));
}

[[maybe_unused]] const bool registered = [] {
    static const std::string policy = policyOf(30000);
    benchmark::RegisterBenchmark("BM_DecodePolicy", [](benchmark::State& s) {
        if (policy.empty()) s.SkipWithError("no demo policy");
        else decode(s, policy);
    })->Unit(benchmark::kMillisecond);
    struct Shape {
        const char* name;
        std::string markup;
    };
    static const Shape shapes[] = {
        {"unclosed_tags", repeated("<")},
        {"tags", repeated("<b>")},
        {"tag_then_unclosed", "<p>" + repeated("<x")},
        {"entities", repeated("&amp;")},
        {"lone_ampersands", repeated("&") + ";"},
        {"paragraph_ends", repeated("</p>")},
        {"line_breaks", repeated("<br/>")},
        {"random_tokens", randomTokens()},
    };
    for (const Shape& shape : shapes)
        benchmark::RegisterBenchmark((std::string("BM_DecodeAdversarial/") + shape.name).c_str(),
                                     [&shape](benchmark::State& s) { decode(s, shape.markup); })
            ->Unit(benchmark::kMillisecond);
    static const std::string decodedPolicy = [] {
        YinSiZhengCeManager::getInstance()->decodeNeiRong(policy);
        return YinSiZhengCeManager::getInstance()->getYinSiNeiRong();
    }();
    static const std::string chinese = [] {
        std::string one = decodedPolicy, s;
        while (!one.empty() && s.size() < kAdversarialBytes) s += one;
        return s;
    }();
    benchmark::RegisterBenchmark("BM_LayoutPolicy/policy_30k", [](benchmark::State& s) { layout(s, decodedPolicy); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LayoutPolicy/chinese_4mb", [](benchmark::State& s) { layout(s, chinese); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    static const std::string demoPolicy = [] {
        std::ifstream in(MIVO_BENCH_POLICY, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        YinSiZhengCeManager::getInstance()->decodeNeiRong(s.str());
        return YinSiZhengCeManager::getInstance()->getYinSiNeiRong();
    }();
    static const std::string chinese1m = [] {
        std::string s;
        while (!decodedPolicy.empty() && characters(s) < 1000000) s += decodedPolicy;
        return s;
    }();
    benchmark::RegisterBenchmark("BM_PolicyFrames/demo_policy", [](benchmark::State& s) { frames(s, demoPolicy, true); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_PolicyFrames/policy_30k", [](benchmark::State& s) { frames(s, decodedPolicy, true); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_PolicyFrames/chinese_1m", [](benchmark::State& s) { frames(s, chinese1m, false); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_PolicyFrames/chinese_4mb", [](benchmark::State& s) { frames(s, chinese, false); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
