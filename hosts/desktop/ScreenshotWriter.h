// The headless run's screenshots, encoded and written on worker threads while the run goes on.
// The window is read back into a buffer as the renderer holds it (an OpenGL window bottom up,
// with no flip), which a worker deflates straight from there with an encoder it keeps: the main
// thread only draws and reads back. Buffers are kept from one screenshot to the next (a run takes
// its screenshots at one size), so no picture's pages are mapped and zeroed afresh.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Memory.h"

namespace mivo {

class ScreenshotWriter {
public:
    // `workers` threads and `buffers` buffers (at least one of each): with one of each a screenshot
    // is encoded while the run goes on to the next, and waits only for the one before it.
    explicit ScreenshotWriter(int workers = 1, int buffers = 1);
    ~ScreenshotWriter();  // waits for every queued picture
    ScreenshotWriter(const ScreenshotWriter&) = delete;
    ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

    // A buffer for a w x h picture, waiting for one while all are queued. Its rows start at
    // pixels() and lie pitch() bytes apart: fill each with the 4 * w bytes of a row (from the
    // bottom when fromBottom is set), then submit() or release() it.
    struct Buffer {
        int width = 0, height = 0;
        petal::PixelBytes bytes;  // straight RGBA
        bool fromBottom = false;
        bool busy = false;
        uint8_t* pixels() { return bytes.data(); }
        size_t pitch() const { return size_t(width) * 4; }
    };
    Buffer* take(int w, int h);
    // Gives a buffer back unwritten.
    void release(Buffer* buffer);

    // Queues the filled buffer for `path`. The file is created now (as path + ".part", renamed when
    // whole), so a path that cannot be written is an error here, in `error`; later failures
    // (encoding, a full disk) are kept for finish().
    bool submit(Buffer* buffer, const std::string& path, std::string& error);

    // Waits until every queued picture is written; the failures since the last call, one line each
    // ("" when none).
    std::string finish();

private:
    struct Job {
        Buffer* buffer;
        std::string path;
        std::FILE* file;
    };
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    std::deque<Job> jobs_;
    int writing_ = 0;
    std::string failures_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace mivo
