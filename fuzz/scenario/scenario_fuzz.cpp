// libFuzzer target: any bytes as a scenario script must parse into commands or line errors; the
// lines a script gives itself must read into values or line errors, and refitting the commands to
// another window must leave every point inside it or name the line.
#include "scenario/Directives.h"
#include "scenario/Refit.h"
#include "scenario/Scenario.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    mivo::scenario::ParseOptions window{720, 1280};
    mivo::scenario::Script script = mivo::scenario::parseScript(text, window);
    int lastLine = 0;
    for (const auto& e : script.errors) {
        // Errors come in line order and always carry a line and a reason.
        if (e.line < lastLine || e.line < 1 || e.reason.empty()) std::abort();
        lastLine = e.line;
        (void)mivo::scenario::formatError("fuzz.scn", e);
    }
    for (const auto& c : script.commands) {
        if (c.frames < 0 || c.frames > mivo::scenario::framesForSeconds(mivo::scenario::kMaxSeconds)) std::abort();
        if (c.x1 < 0 || c.x1 >= 720 || c.y1 < 0 || c.y1 >= 1280) {
            using K = mivo::scenario::CommandKind;
            if (c.kind == K::Tap || c.kind == K::Down || c.kind == K::Move || c.kind == K::Up || c.kind == K::Drag)
                std::abort();
        }
    }
    mivo::scenario::Directives d = mivo::scenario::readDirectives(text);
    for (const auto& e : d.errors)
        if (e.line < 1 || e.reason.empty()) std::abort();
    for (const auto& a : d.args) {
        std::vector<std::string> words;
        std::string error;
        if (!mivo::scenario::splitShellWords(a.value, words, error) && error.empty()) std::abort();
    }
    if (script.ok()) {
        const mivo::scenario::WindowSize sizes[] = {{480, 800}, {1280, 720}, {64, 4096}};
        for (const auto& to : sizes) {
            mivo::scenario::Script fitted = script;
            mivo::scenario::refitScript(fitted, {720, 1280}, to);
            for (const auto& c : fitted.commands) {
                bool bad = false;
                for (const auto& e : fitted.errors) bad = bad || e.line == c.line;
                using K = mivo::scenario::CommandKind;
                bool point = c.kind == K::Tap || c.kind == K::Down || c.kind == K::Move || c.kind == K::Up ||
                             c.kind == K::Drag;
                if (point && !bad && (c.x1 < 0 || c.x1 >= to.width || c.y1 < 0 || c.y1 >= to.height)) std::abort();
            }
        }
    }
    return 0;
}
