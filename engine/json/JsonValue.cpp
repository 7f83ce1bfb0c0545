/*
 * Wraps a parsed nlohmann tree in small handles, each a shared pointer to the document plus an
 * untyped pointer to one value inside it. parse builds the tree and returns a handle to its root;
 * operator[] and at return handles that share the same document. An absent value is a null node_,
 * and every accessor tests for it or for the type before touching the tree, so lookups can be
 * chained without checks between them. The pointers stay valid because the tree is not changed
 * after parsing.
 */
#include "json/JsonValue.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace petal {

namespace detail {
struct JsonDocument {
    nlohmann::json root;
};
}  // namespace detail

namespace {

using Json = nlohmann::json;

// Deeper documents are refused before parsing: printing and comparing trees recurse.
constexpr int kMaxDepth = 256;

// Counts open brackets outside strings in one pass, without recursion. It does not check that they
// pair up, which is left to the parser. 256 nested arrays pass; the 257th opening bracket ends the
// scan.
bool nestingWithinLimit(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it stay uncounted. In a pair of backslashes the second is
            // the skipped one, and a quote after them does end it.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// The header holds the pointer as void to stay free of the JSON library; node_ must therefore
// always point to a Json.
const Json* node(const void* p) { return static_cast<const Json*>(p); }

}  // namespace

JsonValue JsonValue::parse(std::string_view text) {
    if (!nestingWithinLimit(text)) return {};
    auto doc = std::make_shared<detail::JsonDocument>();
    doc->root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc->root.is_discarded()) return {};
    // Taken before doc is moved from. Moving the shared pointer leaves the document at the same
    // address.
    const void* root = &doc->root;
    return JsonValue(std::move(doc), root);
}

JsonValue JsonValue::parse(const std::vector<uint8_t>& bytes) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A JSON null is a present value and gives true; an absent value gives false.
bool JsonValue::isNull() const { return node_ && node(node_)->is_null(); }
bool JsonValue::isBool() const { return node_ && node(node_)->is_boolean(); }
bool JsonValue::isNumber() const { return node_ && node(node_)->is_number(); }
// Also true for integers too large for int64_t, for which asInt64 is empty. 3.0 counts as a
// fraction type and gives false.
bool JsonValue::isInteger() const { return node_ && node(node_)->is_number_integer(); }
bool JsonValue::isString() const { return node_ && node(node_)->is_string(); }
bool JsonValue::isArray() const { return node_ && node(node_)->is_array(); }
bool JsonValue::isObject() const { return node_ && node(node_)->is_object(); }

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!isObject()) return {};
    const Json& obj = *node(node_);
    auto it = obj.find(key);
    if (it == obj.end()) return {};
    // The copied doc_ keeps the tree alive even after the parent handle is gone.
    return JsonValue(doc_, &*it);
}

JsonValue JsonValue::at(size_t index) const {
    if (!isArray()) return {};
    const Json& arr = *node(node_);
    if (index >= arr.size()) return {};
    return JsonValue(doc_, &arr[index]);
}

size_t JsonValue::size() const {
    // The library reports size 1 for a string or number, hence the type test.
    if (!isArray() && !isObject()) return 0;
    return node(node_)->size();
}

std::vector<std::string> JsonValue::keys() const {
    std::vector<std::string> out;
    if (!isObject()) return out;
    for (auto it = node(node_)->begin(); it != node(node_)->end(); ++it) out.push_back(it.key());
    return out;
}

std::optional<std::string> JsonValue::asString() const {
    if (!isString()) return std::nullopt;
    return node(node_)->get_ref<const std::string&>();
}

std::optional<bool> JsonValue::asBool() const {
    if (!isBool()) return std::nullopt;
    return node(node_)->get<bool>();
}

std::optional<int64_t> JsonValue::asInt64() const {
    if (!node_) return std::nullopt;
    const Json& n = *node(node_);
    // Must come before the general integer test, which is true for unsigned values too:
    // 9223372036854775808 would wrap to a negative number there.
    if (n.is_number_unsigned()) {
        uint64_t u = n.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (n.is_number_integer()) return n.get<int64_t>();
    return std::nullopt;
}

std::optional<int32_t> JsonValue::asInt32() const {
    auto v = asInt64();
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

std::optional<double> JsonValue::asDouble() const {
    if (!isNumber()) return std::nullopt;
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    return node(node_)->get<double>();
}

std::string JsonValue::stringOr(std::string_view key, std::string fallback) const {
    // Works on an absent value too, since operator[] then returns another absent one. An empty
    // string member is returned as it is, not replaced.
    auto v = (*this)[key].asString();
    return v ? *v : std::move(fallback);
}

int32_t JsonValue::intOr(std::string_view key, int32_t fallback) const {
    // An integer outside the 32-bit range, such as 3000000000, also gives the fallback.
    auto v = (*this)[key].asInt32();
    return v ? *v : fallback;
}

std::string JsonValue::dump() const {
    if (!node_) return {};
    // Indent -1 puts everything on one line, and the replace handler avoids an exception on
    // invalid UTF-8. A JSON null prints as "null", unlike an absent value.
    return node(node_)->dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace petal
