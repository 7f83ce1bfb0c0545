/*
 * Keeps the web service's base address for the run, stored without trailing slashes.
 */
#include "framework/MivoConfig.h"

namespace {
std::string& url() {
    static std::string value;
    return value;
}
}  // namespace

void MivoConfig::setServiceUrl(const std::string& value) {
    std::string v = value;
    while (!v.empty() && v.back() == '/') v.pop_back();
    url() = v;
}

const std::string& MivoConfig::getServiceUrl() { return url(); }

std::string MivoConfig::serviceUrlFor(const std::string& pathAndQuery) {
    // "policy" gains a leading slash, "/policy" is appended unchanged, and an empty argument
    // returns the bare base.
    if (!pathAndQuery.empty() && pathAndQuery.front() != '/') return url() + "/" + pathAndQuery;
    return url() + pathAndQuery;
}
