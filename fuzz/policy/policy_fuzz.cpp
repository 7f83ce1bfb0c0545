// Any bytes as the policy answer: the response handling must neither crash nor hang, and the
// decoded text stays within a bounded size of the input (one pass; at most one newline per piece).
// The first byte chooses whether the bytes are the whole body or the content of a well-formed
// answer, so the decoders see arbitrary markup too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Log.h"
#include "front/YinSiZhengCeManager.h"
#include "net/HttpClient.h"

namespace {
// The content as a JSON string: every byte escaped, so that any bytes survive the trip.
std::string asJsonString(const uint8_t* data, size_t size) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (size_t i = 0; i < size; ++i) {
        uint8_t c = data[i];
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + "\"";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        petal::setLogLevel(petal::LogLevel::Warn);
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    petal::HttpResponse response;
    response.succeeded = true;
    response.tag = "http_yinsizhengce";
    size_t markupSize = size - 1;
    if (data[0] & 1) {
        std::string body = R"({"data":{"p_content":)" + asJsonString(data + 1, markupSize) + "}}";
        response.body.assign(body.begin(), body.end());
    } else {
        response.body.assign(data + 1, data + size);
    }
    YinSiZhengCeManager* manager = YinSiZhengCeManager::getInstance();
    manager->setYinSiNeiRong("");
    manager->onResponseCallback(response);
    std::string text = manager->getYinSiNeiRong();
    // Each "\n" stands for a piece of at least one byte of markup, or for the one empty line; the
    // rest is what is left of the markup.
    if (text.size() > 2 * response.body.size() + 1) std::abort();
    if (data[0] & 1) {
        if (text.empty() || text.back() != '\n') std::abort();  // a well-formed answer always decodes
    }
    return 0;
}
