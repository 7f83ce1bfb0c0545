// Any bytes as a catalogue's list file and policy text: the service answers with valid JSON or
// not at all, keeps every app, turns every relative picture path into a URL on its own address,
// and wraps any policy text as {"data":{"p_content": text}}.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Catalogue.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBase = "http://127.0.0.1:8080";

// mkdtemp fills in the X's in place. The copy is static because a lambda passed to atexit cannot
// capture, and it is built before the handler is registered, so it still exists when the handler
// runs.
std::string makeFolder() {
    char tmpl[] = "/tmp/catalogue-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    static std::string remove = tmpl;
    std::atexit([] { fs::remove_all(remove); });
    return tmpl;
}

void checkList(const std::string& text) {
    auto answer = mivo::absoluteListUrls(text, std::string(kBase) + "/");
    auto source = nlohmann::ordered_json::parse(text, nullptr, false);
    // The order of the tests matters: each [] runs only after the member is known to exist in an
    // object, so the check neither throws nor adds members to source.
    bool isList = !source.is_discarded() && source.is_object() && source.contains("data") &&
                  source["data"].is_object() && source["data"].contains("apps") && source["data"]["apps"].is_array();
    // Fails in both directions: an answer for text that is no list, or none for text that is one.
    if (answer.has_value() != isList) std::abort();
    if (!answer) return;
    auto doc = nlohmann::ordered_json::parse(*answer, nullptr, false);
    if (doc.is_discarded()) std::abort();
    const auto& apps = doc["data"]["apps"];
    const auto& before = source["data"]["apps"];
    if (!apps.is_array() || apps.size() != before.size()) std::abort();
    for (size_t i = 0; i < apps.size(); ++i) {
        if (!apps[i].is_object()) continue;
        for (const char* key : {"app_image", "ac_image1", "ac_image2"}) {
            if (!apps[i].contains(key) || !apps[i][key].is_string()) continue;
            // A picture string in the answer must come from a string under the same key, never
            // from a missing or non-string value.
            if (!before[i].contains(key) || !before[i].at(key).is_string()) std::abort();
            std::string was = before[i].at(key).get<std::string>();
            std::string now = apps[i][key].get<std::string>();
            // Only relative paths such as "img/a.png" must gain the base; for empty and absolute
            // ones nothing more is checked.
            if (was.empty() || was.find("://") != std::string::npos) continue;
            if (now.rfind(std::string(kBase) + "/", 0) != 0) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string dir = makeFolder();
    static mivo::Catalogue catalogue(dir);
    std::string text(reinterpret_cast<const char*>(data), size);
    checkList(text);

    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before policy() is called.
    std::ofstream(dir + "/policy-7.html", std::ios::binary | std::ios::trunc) << text;
    auto policy = catalogue.policy("7");
    if (!policy) std::abort();
    auto doc = nlohmann::json::parse(*policy, nullptr, false);
    // Checks only that p_content is a string, not that it equals the input.
    if (doc.is_discarded() || !doc["data"]["p_content"].is_string()) std::abort();
    return 0;
}
