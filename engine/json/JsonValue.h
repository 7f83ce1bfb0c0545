// Read-only access to JSON documents from outside (network bodies, files). Nothing here throws:
// a text that does not parse, a missing member or a member of another type is an absent value,
// and every getter returns an empty optional for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace petal {

namespace detail {
struct JsonDocument;
}

class JsonValue {
public:
    // An absent value.
    JsonValue() = default;

    // Parses UTF-8 text. Absent when the text is not one complete JSON value (or nests too deeply).
    static JsonValue parse(std::string_view text);
    static JsonValue parse(const std::vector<uint8_t>& bytes);

    bool isPresent() const { return node_ != nullptr; }
    explicit operator bool() const { return isPresent(); }

    bool isNull() const;
    bool isBool() const;
    bool isNumber() const;
    bool isInteger() const;
    bool isString() const;
    bool isArray() const;
    bool isObject() const;

    // The member of an object; absent when this is not an object or has no such member.
    JsonValue operator[](std::string_view key) const;
    JsonValue operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    // The element of an array; absent when this is not an array or the index is out of range.
    JsonValue at(size_t index) const;
    // Elements of an array or members of an object; 0 for anything else.
    size_t size() const;
    // Member names of an object, sorted by byte value; empty for anything else.
    std::vector<std::string> keys() const;

    std::optional<std::string> asString() const;
    std::optional<bool> asBool() const;
    // Integral numbers only (no fractions), and only when they fit the type.
    std::optional<int64_t> asInt64() const;
    std::optional<int32_t> asInt32() const;
    // Any number.
    std::optional<double> asDouble() const;

    // Convenience: the member's string or integer, or the fallback when absent or of another type.
    std::string stringOr(std::string_view key, std::string fallback) const;
    int32_t intOr(std::string_view key, int32_t fallback) const;

    // Compact text of this value; "" when absent.
    std::string dump() const;

private:
    JsonValue(std::shared_ptr<const detail::JsonDocument> doc, const void* node)
        : doc_(std::move(doc)), node_(node) {}

    std::shared_ptr<const detail::JsonDocument> doc_;  // keeps the parsed tree alive
    const void* node_ = nullptr;                       // the value inside doc_
};

}  // namespace petal
