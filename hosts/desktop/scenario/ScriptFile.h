// Reading a scenario script from disk: bounded, and only from a regular file, so a typo such as a
// folder or a device (/dev/zero) is refused before the game starts instead of running or eating
// memory.
#pragma once

#include <cstddef>
#include <string>

namespace mivo::scenario {

// A script longer than this is refused (real scripts are a few kilobytes).
inline constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;

// Reads at most kMaxScriptBytes + 1 bytes of `path`. False with a reason ("is a folder",
// "larger than 4 MB", the system's error) when the file cannot be used as a script.
bool readScriptFile(const std::string& path, std::string& text, std::string& error);

}  // namespace mivo::scenario
