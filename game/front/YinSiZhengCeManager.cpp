#include "front/YinSiZhengCeManager.h"

#include <memory>

#include "app/MivoConfig.h"
#include "core/Log.h"
#include "json/JsonValue.h"
#include "net/HttpClient.h"

using namespace petal;

namespace {
constexpr const char* kPolicyTag = "http_yinsizhengce";
// The raw text is logged for diagnosis; a body of megabytes would flood the log, so the line
// carries its start only.
constexpr size_t kLoggedBytes = 1024;

std::unique_ptr<YinSiZhengCeManager>& slot() {
    static std::unique_ptr<YinSiZhengCeManager> instance;
    return instance;
}

// The start of `text`, at most `limit` bytes, not cutting a UTF-8 sequence in two.
std::string head(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

// One pass of "erase from the first `open` through the first `close` after it, `replacement` in its
// place, and again on the result". An erased span never leaves an `open` before the next one (the
// text before it had none, the replacement is none), so the next span always starts after the last.
std::string eraseSpans(const std::string& text, char open, char close, const char* replacement) {
    std::string out;
    out.reserve(text.size());
    size_t p = 0;
    while (p < text.size()) {
        size_t begin = text.find(open, p);
        if (begin == std::string::npos) break;
        size_t end = text.find(close, begin + 1);
        if (end == std::string::npos) break;  // no closing mark: the rest stays as it is
        out.append(text, p, begin - p);
        out.append(replacement);
        p = end + 1;
    }
    out.append(text, p, std::string::npos);
    return out;
}
}  // namespace

YinSiZhengCeManager* YinSiZhengCeManager::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<YinSiZhengCeManager>();
    return s.get();
}

void YinSiZhengCeManager::resetInstance() { slot().reset(); }

void YinSiZhengCeManager::addYinSiHttp() {
    HttpRequest request;
    request.url = MivoConfig::serviceUrlFor("/port/api/protocal?p_type=1");
    request.tag = kPolicyTag;
    request.callback = [](const HttpResponse& response) { YinSiZhengCeManager::getInstance()->onResponseCallback(response); };
    HttpClient::getInstance()->send(std::move(request));
}

void YinSiZhengCeManager::onResponseCallback(const HttpResponse& response) {
    if (!response.succeeded) {
        logInfo("http", "http fail: %s", response.errorText.c_str());
        return;
    }
    if (response.tag != kPolicyTag) return;
    JsonValue root = JsonValue::parse(response.body);
    std::optional<std::string> content = root["data"]["p_content"].asString();
    if (!root["data"].isObject() || !content) return;
    logInfo("http", "http yinsizhengce neirong:%s", head(*content, kLoggedBytes).c_str());
    decodeNeiRong(*content);
}

void YinSiZhengCeManager::decodeNeiRong(const std::string& text) {
    std::string output;
    output.reserve(text.size() + 1);
    for (const std::string& paragraph : decodeNeiRongQie(text, "</p>"))
        for (const std::string& line : decodeNeiRongQie(paragraph, "<br/>")) {
            output += decodeNeiRongQu(line);
            output += '\n';
        }
    setYinSiNeiRong(output);
}

std::vector<std::string> YinSiZhengCeManager::decodeNeiRongQie(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    size_t p = 0;
    if (!separator.empty()) {
        while (p < text.size()) {
            size_t at = text.find(separator, p);
            if (at == std::string::npos) break;
            pieces.emplace_back(text, p, at - p);
            p = at + separator.size();
        }
    }
    if (p < text.size()) pieces.emplace_back(text, p, std::string::npos);
    if (pieces.empty()) pieces.push_back(text);
    return pieces;
}

std::string YinSiZhengCeManager::decodeNeiRongQu(const std::string& line) {
    return eraseSpans(eraseSpans(line, '<', '>', ""), '&', ';', " ");
}
