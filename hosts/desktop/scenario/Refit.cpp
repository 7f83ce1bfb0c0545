/*
 * Moves a script's touch points to another window size by measuring them in the two game frames
 * instead of the windows. refitScript rewrites the parsed commands in place through refitPoint and
 * adds points that land outside as errors. It has to run after parsing and before the commands are
 * played.
 */
#include "scenario/Refit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GameFrame.h"

namespace mivo::scenario {

namespace {

// Whole pixels, halves up; a value inside [0, limit) stays inside it.
float toPixel(double v, int limit) {
    double r = std::floor(v + 0.5);
    // With a limit of 360, 359.7 rounds to 360 and is pulled back to 359; 360.2 was already
    // outside and stays at 360.
    if (v >= 0 && v < limit) r = std::min(r, static_cast<double>(limit - 1));
    return static_cast<float>(r);
}

std::string pixels(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

void refitPoint(WindowSize from, WindowSize to, float& x, float& y) {
    GameFrame a = GameFrame::forWindow(from.width, from.height);
    GameFrame b = GameFrame::forWindow(to.width, to.height);
    double scale = static_cast<double>(b.width) / a.width;
    double fx = (static_cast<double>(x) - a.x) * scale;
    // With frames of 360x640 and 720x1280, y 600 lies 40 above the bottom, which scales to 80 and
    // gives y 1200.
    double fromBottom = (static_cast<double>(a.height) - y) * scale;
    x = toPixel(fx, b.width) + static_cast<float>(b.x);
    y = static_cast<float>(b.height) - toPixel(fromBottom, b.height + 1);
    // A distance of 0.4 rounds to 0 and would put y just below the window. A point at or below the
    // old bottom edge stays outside, for refitScript to report.
    if (y >= static_cast<float>(b.height) && fromBottom > 0) y = static_cast<float>(b.height - 1);
}

void refitScript(Script& script, WindowSize from, WindowSize to) {
    // Equal sizes must leave fractional coordinates as written; refitPoint would round 10.5 to 11.
    if (from == to) return;
    std::vector<ParseError> errors;
    for (Command& c : script.commands) {
        int points = 0;
        switch (c.kind) {
            case CommandKind::Tap:
            case CommandKind::Down:
            case CommandKind::Move:
            case CommandKind::Up: points = 1; break;
            case CommandKind::Drag: points = 2; break;
            default: break;
        }
        for (int p = 0; p < points; ++p) {
            float& x = p == 0 ? c.x1 : c.x2;
            float& y = p == 0 ? c.y1 : c.y2;
            float ox = x, oy = y;
            refitPoint(from, to, x, y);
            if (x < 0 || y < 0 || x >= static_cast<float>(to.width) || y >= static_cast<float>(to.height)) {
                errors.push_back({c.line, "(" + pixels(ox) + ", " + pixels(oy) + ") of the script's " +
                                              std::to_string(from.width) + "x" + std::to_string(from.height) +
                                              " window falls outside the " + std::to_string(to.width) + "x" +
                                              std::to_string(to.height) + " window, at (" + pixels(x) + ", " +
                                              pixels(y) + ")"});
                break;
            }
        }
    }
    script.errors.insert(script.errors.end(), errors.begin(), errors.end());
    // Stable, so errors on the same line keep the order in which they were added.
    std::stable_sort(script.errors.begin(), script.errors.end(),
                     [](const ParseError& a, const ParseError& b) { return a.line < b.line; });
}

}  // namespace mivo::scenario
