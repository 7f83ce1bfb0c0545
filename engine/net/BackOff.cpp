/*
 * Turns a count of failures in a row into a jittered retry delay and the due time that isWaiting()
 * compares with.
 */
#include "net/BackOff.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace petal {

double BackOff::delayAfter(int failures, double unit, const BackOffPolicy& policy) {
    if (failures <= 1) return 0.0;
    // 2^(failures - 2), without overflowing for a long run of failures.
    double nominal = policy.firstDelay * std::ldexp(1.0, std::min(failures - 2, 30));
    nominal = std::min(nominal, policy.maxDelay);
    double factor = 1.0 + policy.jitter * (2.0 * std::clamp(unit, 0.0, 1.0) - 1.0);
    // Capped again because jitter can exceed the ceiling: with the defaults, failure 7 has nominal
    // 32, cut to 30, and the factor 1.2 would make it 36.
    return std::min(nominal * factor, policy.maxDelay);
}

double BackOff::drawUnit() {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

double BackOff::fail(double now) {
    if (failures_ < 1000000) ++failures_;
    double delay = delayAfter(failures_, drawUnit(), policy_);
    due_ = now + delay;
    return delay;
}

}  // namespace petal
