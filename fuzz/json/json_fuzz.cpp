// Any bytes as a body from the web service, through the JSON reader the game parses those bodies
// with (the app lists and the policy answer): it must neither crash nor throw, whatever the shape.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/JsonValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    petal::JsonValue root = petal::JsonValue::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    // Walk the shapes the game reads, and every member of the top level.
    petal::JsonValue apps = root["data"]["apps"];
    for (size_t i = 0; i < apps.size(); ++i) {
        petal::JsonValue app = apps.at(i);
        (void)app.intOr("app_id", 0);
        (void)app.stringOr("app_name", "");
        (void)app["app_link"].asString();
        for (const char* picture : {"app_image", "ac_image1", "ac_image2"}) (void)app[picture].asString();
    }
    (void)root["data"]["p_content"].asString();
    for (const auto& key : root.keys()) {
        petal::JsonValue v = root[key];
        (void)v.asInt32();
        (void)v.asInt64();
        (void)v.asDouble();
        (void)v.asBool();
        (void)v.size();
    }
    (void)root.dump();
    return 0;
}
