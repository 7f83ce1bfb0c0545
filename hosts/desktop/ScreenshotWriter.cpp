/*
 * Hands picture buffers from the thread that draws to a pool of encoding threads. A buffer goes
 * from take() through submit() and the job queue to work(), which marks it free again; release()
 * is the way back for one that is not wanted. The busy flags, the queue, the count of jobs in hand
 * and the failure text are guarded by one mutex, and one condition variable announces their
 * changes. Pixels are filled and encoded without the lock, because busy gives a buffer one holder
 * at a time.
 */
#include "ScreenshotWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "render/PngEncoder.h"

namespace mivo {

ScreenshotWriter::ScreenshotWriter(int workers, int buffers) {
    workers = std::max(workers, 1);
    for (int i = 0; i < std::max(buffers, 1); ++i) buffers_.push_back(std::make_unique<Buffer>());
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

ScreenshotWriter::~ScreenshotWriter() {
    // The failure text that finish() returns is dropped here, so a caller that wants it has to
    // call finish() itself before the writer goes.
    finish();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& t : threads_) t.join();
}

ScreenshotWriter::Buffer* ScreenshotWriter::take(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    Buffer* free = nullptr;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A caller that already holds every buffer waits here forever: it has to submit or release
        // one before it takes the next.
        changed_.wait(lock, [&] {
            for (auto& b : buffers_)
                if (!b->busy) return true;
            return false;
        });
        // One of the same size first: it needs nothing done.
        for (auto& b : buffers_)
            if (!b->busy && (!free || (b->width == w && b->height == h))) free = b.get();
        free->busy = true;
    }
    // The buffer is already marked busy, so this can run without the lock. A 720 x 1280 picture
    // has a pitch of 2880 and takes 3,686,400 bytes.
    if (free->width != w || free->height != h) {
        free->width = w;
        free->height = h;
        free->bytes = petal::PixelBytes();
        free->bytes.resize(free->pitch() * size_t(h));
    }
    free->fromBottom = false;
    return free;
}

void ScreenshotWriter::release(Buffer* buffer) {
    if (!buffer) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        buffer->busy = false;
    }
    changed_.notify_all();
}

bool ScreenshotWriter::submit(Buffer* buffer, const std::string& path, std::string& error) {
    // Either outcome ends the caller's hold on the buffer: a worker gets it, or the failure path
    // releases it.
    std::FILE* file = std::fopen((path + ".part").c_str(), "wb");
    if (!file) {
        error = "the file could not be written (" + std::string(std::strerror(errno)) + ")";
        release(buffer);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({buffer, path, file});
    }
    changed_.notify_all();
    return true;
}

std::string ScreenshotWriter::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty queue is not enough: a job leaves it before its picture is written, and writing_
    // counts those.
    changed_.wait(lock, [&] { return jobs_.empty() && writing_ == 0; });
    std::string failures;
    failures.swap(failures_);
    return failures;
}

void ScreenshotWriter::work() {
    petal::PngEncoder png;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, nothing left
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++writing_;
        lock.unlock();
        Buffer* b = job.buffer;
        const ptrdiff_t pitch = ptrdiff_t(b->pitch());
        // Bottom-up rows are read from the last one backwards. At 720 x 1280 the top row starts at
        // byte 1279 * 2880 = 3,683,520, and the negative pitch steps down from there.
        const uint8_t* top = b->fromBottom ? b->pixels() + (b->height - 1) * pitch : b->pixels();
        bool ok = png.encodeRows(top, b->width, b->height, b->fromBottom ? -pitch : pitch);
        ok = ok && std::fwrite(png.data(), 1, png.size(), job.file) == png.size();
        // fclose comes first in the condition so that the file is closed even after a failure. It
        // also flushes, so a full disk may show only here.
        ok = std::fclose(job.file) == 0 && ok;
        const std::string part = job.path + ".part";
        if (ok) ok = std::rename(part.c_str(), job.path.c_str()) == 0;
        if (!ok) std::remove(part.c_str());
        lock.lock();
        if (!ok) failures_ += "mivo: the screenshot " + job.path + " could not be written\n";
        // The buffer is kept for the next screenshot of its size: mapping it afresh would have the
        // system zero its pages again every time (about 4 ms of CPU a window at 1080 x 1920).
        b->busy = false;
        --writing_;
        changed_.notify_all();
    }
}

}  // namespace mivo
