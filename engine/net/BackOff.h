// Back-off for requests that failed: the first retry goes out at once, the next ones after a
// delay that starts at one second and doubles up to a ceiling, each with some jitter. So a client
// asks a failing server a few times a minute instead of many times a second, and clients that
// failed together (a server going down) do not come back in step. Time is the caller's (game
// time from the director); nothing here reads a clock or schedules anything.
#pragma once

#include <cstdint>

namespace petal {

struct BackOffPolicy {
    double firstDelay = 1.0;   // seconds before the second retry
    double maxDelay = 30.0;    // no delay is longer, jitter included
    double jitter = 0.2;       // each delay is drawn within +/- this share of its nominal value
};

class BackOff {
public:
    explicit BackOff(BackOffPolicy policy = {}) : policy_(policy) {}

    // Records a failure at `now` and returns the delay before the next attempt (0 after the first).
    double fail(double now);
    // Forgets the failures: the next failure is retried at once again.
    void reset() { failures_ = 0, due_ = 0.0; }

    // An attempt before `due()` is not to be made.
    bool isWaiting(double now) const { return now < due_; }
    double due() const { return due_; }
    int failures() const { return failures_; }

    // The delay after the n-th failure in a row (n >= 1) for a jitter draw `unit` in [0, 1]
    // (0.5: the nominal delay): 0 for the first, then firstDelay * 2^(n - 2) times a factor in
    // [1 - jitter, 1 + jitter], never above maxDelay.
    static double delayAfter(int failures, double unit, const BackOffPolicy& policy = {});
    // A draw in [0, 1] from a generator seeded once per process from the system's entropy, so
    // separate devices spread their retries. Main thread only.
    static double drawUnit();

private:
    BackOffPolicy policy_;
    int failures_ = 0;
    double due_ = 0.0;
};

}  // namespace petal
