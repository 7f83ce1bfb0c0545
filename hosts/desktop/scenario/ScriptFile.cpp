/*
 * Loads a whole script into memory in pieces of up to 64 KB and stops as soon as it proves too
 * long. A failure at any step leaves `text` empty and the reason in `error`; success does not
 * touch `error`.
 */
#include "scenario/ScriptFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mivo::scenario {

bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "it is a folder, not a file";
        ::close(fd);
        return false;
    }
    // Devices and pipes are read like files, but never past the limit.
    char buf[64 * 1024];
    bool ok = true;
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        // One byte above the limit is let in, to tell a file of exactly 4194304 bytes (accepted)
        // from a longer one. With 4194304 bytes held, room is 1: a further read of 10 bytes
        // appends one, and the size test ends the load.
        size_t room = kMaxScriptBytes + 1 - text.size();
        text.append(buf, static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room);
        if (text.size() > kMaxScriptBytes) {
            error = "larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB";
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) text.clear();
    return ok;
}

}  // namespace mivo::scenario
