/*
 * Owns the installed host channel in a function-local static, which is created on first use.
 */
#include "host/HostChannel.h"

namespace {
std::unique_ptr<HostChannel>& slot() {
    static std::unique_ptr<HostChannel> channel;
    return channel;
}
}  // namespace

HostChannel* HostChannel::get() { return slot().get(); }

void HostChannel::install(std::unique_ptr<HostChannel> channel) { slot() = std::move(channel); }
