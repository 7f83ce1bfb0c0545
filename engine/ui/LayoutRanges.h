// The range of every number a layout file holds (docs/layout-format.md). The reader refuses a value
// outside its range as it refuses one of the wrong type: logged with the file, the node and the
// member, the member's default kept. The ranges hold everything the art generator writes, with
// room; they keep sizes and positions far from where a conversion to whole pixels could overflow.
// Header only: mivo-asset-lint applies the same ranges.
#pragma once

#include "core/NumberRange.h"

namespace petal::layout_range {

inline constexpr NumberRange kPosition{-100000, 100000};  // each of x, y; also timeline positions
inline constexpr NumberRange kAnchor{-100, 100};          // each of ax, ay
inline constexpr NumberRange kSize{0, 100000};            // each of w, h; also a text's `width`
inline constexpr NumberRange kScale{-1000, 1000};         // each of sx, sy; also timeline scales
inline constexpr NumberRange kRotation{-36000, 36000};    // degrees; also timeline rotations
inline constexpr NumberRange kByte{0, 255};               // opacity, colour components (integers)
inline constexpr NumberRange kInteger{-2147483648.0, 2147483647.0};  // tag, z (integers)
inline constexpr NumberRange kFontSize{0, 1024, true};
inline constexpr NumberRange kDesignSize{0, 100000, true};  // each of w, h
inline constexpr NumberRange kTime{0, 3600};               // seconds: a key's `t`, a timeline's `duration`
inline constexpr NumberRange kOpacity{0, 255};             // timeline opacity values (any number)

}  // namespace petal::layout_range
