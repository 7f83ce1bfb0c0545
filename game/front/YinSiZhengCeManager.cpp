#include "front/YinSiZhengCeManager.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "core/Log.h"
#include "framework/MivoConfig.h"
#include "framework/MivoSingleton.h"
#include "json/JsonValue.h"
#include "net/HttpClient.h"

using namespace petal;

namespace {
constexpr const char* kPolicyTag = "http_yinsizhengce";
// The raw text is logged for diagnosis; a body of megabytes would flood the log, so the line
// carries its start only.
constexpr size_t kLoggedBytes = 1024;

// The start of `text`, at most `limit` bytes, not cutting a UTF-8 sequence in two.
std::string head(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

// Calls `piece` for every piece of `text` between occurrences of `separator`: empty pieces
// included, an empty rest after the last occurrence left out, and the whole (empty) text when
// that leaves no piece at all.
template <class F>
void forEachPiece(std::string_view text, std::string_view separator, F&& piece) {
    size_t p = 0;
    bool any = false;
    if (!separator.empty()) {
        while (p < text.size()) {
            size_t at = p;
            // Separators back to back are common (and the worst case): test the spot first.
            if (text.compare(p, separator.size(), separator) != 0) {
                const void* hit = memmem(text.data() + p, text.size() - p, separator.data(), separator.size());
                if (!hit) break;
                at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
            }
            piece(text.substr(p, at - p));
            any = true;
            p = at + separator.size();
        }
    }
    if (p < text.size()) {
        piece(text.substr(p));
        any = true;
    }
    if (!any) piece(text);
}

// One pass of "erase from the first `open` through the first `close` after it, `replacement` in its
// place, and again on the result", appended to `out`. An erased span never leaves an `open` before
// the next one (the text before it had none, the replacement is none), so the next span always
// starts after the last one.
void appendErased(std::string& out, std::string_view text, char open, char close, std::string_view replacement) {
    size_t p = 0;
    while (p < text.size()) {
        const void* begin = std::memchr(text.data() + p, open, text.size() - p);
        if (!begin) break;
        size_t b = static_cast<size_t>(static_cast<const char*>(begin) - text.data());
        const void* end = std::memchr(text.data() + b + 1, close, text.size() - b - 1);
        if (!end) break;  // no closing mark: the rest stays as it is
        out.append(text.data() + p, b - p);
        out.append(replacement);
        p = static_cast<size_t>(static_cast<const char*>(end) - text.data()) + 1;
    }
    out.append(text.data() + p, text.size() - p);
}

// decodeNeiRongQu of `line`, appended to `out`; `scratch` holds the text between the two passes.
void appendCleaned(std::string& out, std::string& scratch, std::string_view line) {
    scratch.clear();
    appendErased(scratch, line, '<', '>', "");
    appendErased(out, scratch, '&', ';', " ");
}
}  // namespace

YinSiZhengCeManager* YinSiZhengCeManager::getInstance() { return MivoSingleton<YinSiZhengCeManager>::get(); }

void YinSiZhengCeManager::resetInstance() { MivoSingleton<YinSiZhengCeManager>::reset(); }

void YinSiZhengCeManager::addYinSiHttp() {
    HttpRequest request;
    request.url = MivoConfig::serviceUrlFor("/port/api/protocal?p_type=1");
    request.tag = kPolicyTag;
    request.parseJson = true;
    request.callback = [](const HttpResponse& response) { YinSiZhengCeManager::getInstance()->onResponseCallback(response); };
    HttpClient::getInstance()->send(std::move(request));
}

void YinSiZhengCeManager::onResponseCallback(const HttpResponse& response) {
    if (!response.succeeded) {
        logInfo("http", "http fail: %s", response.errorText.c_str());
        return;
    }
    if (response.tag != kPolicyTag) return;
    JsonValue root = response.bodyJson();
    std::optional<std::string> content = root["data"]["p_content"].asString();
    if (!root["data"].isObject() || !content) return;
    logInfo("http", "http yinsizhengce neirong:%s", head(*content, kLoggedBytes).c_str());
    decodeNeiRong(*content);
}

void YinSiZhengCeManager::decodeNeiRong(const std::string& text) {
    std::string output, scratch;
    output.reserve(text.size() + 1);
    forEachPiece(text, "</p>", [&](std::string_view paragraph) {
        forEachPiece(paragraph, "<br/>", [&](std::string_view line) {
            appendCleaned(output, scratch, line);
            output += '\n';
        });
    });
    setYinSiNeiRong(output);
}

std::vector<std::string> YinSiZhengCeManager::decodeNeiRongQie(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    forEachPiece(text, separator, [&](std::string_view piece) { pieces.emplace_back(piece); });
    return pieces;
}

std::string YinSiZhengCeManager::decodeNeiRongQu(const std::string& line) {
    std::string out, scratch;
    appendCleaned(out, scratch, line);
    return out;
}
