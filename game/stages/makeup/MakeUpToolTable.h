// What every makeup tool paints: the picture that follows the finger, its colour tip, the face part
// and the pictures it paints with (chosen from the game state), the brush radius and where on the
// dragged picture the brush point lies.
#pragma once

#include <cstdint>
#include <string>

#include "core/Math.h"

class MivoData;

struct MakeUpTool {
    const char* node;   // tray node
    const char* copy;   // picture of the dragged copy
    // Colour tip for the current choice (also shown on the tray tool's "flag"); null: none.
    std::string (*tip)(const MivoData&);
    petal::Vec2 tipPosition;  // in the copy's own space
    int32_t tipZ;             // -1: behind the pencil picture
    const char* part;         // face part under "face"
    const char* init;         // the picture painted on
    std::string (*draw)(const MivoData&);  // the picture copied in under the brush
    int32_t radius;
    // The brush point is the copy's top-left corner moved further left and up by this (copy units).
    petal::Vec2 brushOffset;
    bool soundAtFinger;  // the brush sound tests the finger, not the brush point
    bool endsStroke;     // the drag's end also ends the painting stroke
};

// The tool of a tray node, or null.
const MakeUpTool* makeUpTool(const std::string& node);
// Every tool, in table order.
const MakeUpTool* makeUpToolsBegin();
const MakeUpTool* makeUpToolsEnd();

// Init pictures under "4-1/": restored from their files when the stage is left, so their painting
// lasts one visit. The others keep their painting for the next visit.
extern const char* const kMakeUpVisitPictures[3];
