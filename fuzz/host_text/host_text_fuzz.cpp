// Any bytes as the host's installed-package list (comma-separated) and as its banner height answer:
// the game keeps every package name, none with a comma in it, and loses none of the text, and the
// banner height is a finite number.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Log.h"
#include "host/HostChannel.h"
#include "host/MivoSDKManager.h"
#include "host/RecordingHostChannel.h"
#include "state/MivoData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RecordingHostChannel* host = [] {
        petal::setLogSink([](petal::LogLevel, const std::string&, const std::string&) {});
        auto channel = std::make_unique<RecordingHostChannel>();
        RecordingHostChannel* raw = channel.get();
        HostChannel::install(std::move(channel));
        return raw;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);

    MivoSDKManager::setAppList(text);
    std::string joined;
    const auto names = MivoData::getInstance()->getAppList();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].find(',') != std::string::npos) std::abort();
        joined += (i ? "," : "") + names[i];
    }
    // The names joined again give the text, less a comma that ended the last name.
    if (joined != text && joined + "," != text) std::abort();

    host->setAnswer("getBannerHeight", text);
    host->clear();
    float height = MivoSDKManager::getBannerHeight();
    if (!std::isfinite(height)) std::abort();
    return 0;
}
