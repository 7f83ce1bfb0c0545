// The range a number read from a file must lie in. The readers of pack files (layouts, particle
// files) keep one of these for every number they take and refuse a value outside it before it is
// used, so that nothing downstream meets a size or a position that overflows. Header only, so that
// tools which check packs without the engine apply the same ranges.
#pragma once

#include <cstdio>
#include <string>

namespace petal {

struct NumberRange {
    double min = 0, max = 0;
    bool openMin = false;        // (min, max]: min itself lies outside
    bool allowsMinusOne = false; // -1 lies inside too (a value's "none" or "for ever")

    // False for NaN and the infinities.
    constexpr bool contains(double v) const {
        if (allowsMinusOne && v == -1) return true;
        return (openMin ? v > min : v >= min) && v <= max;
    }

    // "[0, 100000]", "(0, 1024]", "-1 or [0, 3600]": for log lines and problem reports.
    std::string describe() const {
        auto num = [](double v) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.10g", v);
            return std::string(buf);
        };
        std::string s = std::string(openMin ? "(" : "[") + num(min) + ", " + num(max) + "]";
        return allowsMinusOne ? "-1 or " + s : s;
    }
};

}  // namespace petal
