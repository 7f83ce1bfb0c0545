// The policy markup decoders (YinSiZhengCeManager::decodeNeiRong):
//  - BM_DecodePolicy: the demo service's policy grown to 30,000 characters (goal: under 2 ms).
//  - BM_DecodeAdversarial/<shape>: 4 MB of markup made to hurt a decoder that searches from the
//    start again after every erase: unclosed tags, tags and entities back to back, nothing but
//    separators, random tokens (goal: under 100 ms each).
//  - BM_LayoutPolicy/<text>: wrapping the decoded text to the page's 640-pixel label, which the page
//    does once when the text arrives: the 30,000-character policy, and 4 MB of Chinese text (the
//    largest body the HTTP client accepts).
//   ./policy_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "front/YinSiZhengCeManager.h"
#include "text/Label.h"

namespace {

constexpr size_t kAdversarialBytes = 4 * 1024 * 1024;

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
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
