// mivo-catalogue-publish's work, as functions: its command line, and laying a catalogue out for a
// static web server (the list answers with absolute picture URLs on the base address, the policy
// answers and the other files under the request paths the game uses). Shared by the program and
// its fuzz target.
#pragma once

#include <string>
#include <vector>

namespace mivo {

struct PublishOptions {
    std::string baseUrl;  // http:// or https:// address; trailing "/" dropped
    std::string outDir;
    std::string dataDir;  // empty: defaultCatalogueDir()
};

// True for "http://HOST…" and "https://HOST…".
bool isHttpBase(const std::string& url);

// Reads the arguments after the program name ("--option VALUE" or "--option=VALUE"); false with
// the reason in `why` for a bad command line.
bool parsePublishArgs(const std::vector<std::string>& args, PublishOptions& options, std::string& why);

// Writes the catalogue of `options.dataDir` into `options.outDir`: the number of files written, or
// -1 with the reason in `why`. Symbolic links leading out of the catalogue are skipped.
int publishCatalogue(const PublishOptions& options, std::string& why);

}  // namespace mivo
