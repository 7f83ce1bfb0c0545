// The parsed form of a layout file: plain data, no nodes. LayoutReader parses a file into this and
// then builds the node tree from it; tools that only check layouts (lint, fuzzing) stop after parsing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace petal {

enum class LayoutNodeKind { Node, Sprite, Text, Particle };

enum class LayoutTextAlign { Left, Center, Right };

struct LayoutNodeDesc {
    LayoutNodeKind kind = LayoutNodeKind::Node;
    std::string path;  // name path from the root, for log lines ("root/di/#2" for an unnamed third child)

    std::string name;
    int tag = -1;
    float position[2] = {0, 0};
    std::optional<std::array<float, 2>> anchor;  // unset: the kind's default
    std::optional<std::array<float, 2>> size;    // unset: the kind's default
    float scale[2] = {1, 1};
    float rotation = 0;
    uint8_t opacity = 255;
    bool visible = true;
    uint8_t color[3] = {255, 255, 255};
    int z = 0;

    // sprite
    std::string picture;
    bool flipX = false;
    bool flipY = false;

    // text
    std::string text;
    float fontSize = 24;
    uint8_t textColor[3] = {0, 0, 0};
    float width = 0;
    LayoutTextAlign align = LayoutTextAlign::Left;

    // particle
    std::string file;

    std::vector<LayoutNodeDesc> children;
};

enum class TimelineProperty { Position, Scale, Rotation, Opacity };

enum class TimelineEase { Linear, EaseIn, EaseOut, EaseInOut, BackIn, BackOut };

struct TimelineKeyDesc {
    float t = 0;
    float value[2] = {0, 0};  // rotation and opacity use value[0]; a single scale number fills both
    TimelineEase ease = TimelineEase::Linear;  // shapes the segment from this key to the next
};

struct TimelineTrackDesc {
    std::string target;  // name path, matched against the end of each node's full name path
    TimelineProperty property = TimelineProperty::Position;
    std::vector<TimelineKeyDesc> keys;  // at least one, sorted by t
};

struct TimelineDesc {
    float duration = 0;
    std::vector<TimelineTrackDesc> tracks;
};

struct LayoutDocument {
    int version = 1;
    std::optional<std::array<float, 2>> designSize;
    LayoutNodeDesc root;
    std::optional<TimelineDesc> timeline;
};

}  // namespace petal
