// Writes every layout file of the pack into `dir` (folders must exist).
#pragma once

#include <string>

#include "Canvas.h"

namespace mivo::artgen {

void writeLayouts(const std::string& dir, const Registry& reg);

}  // namespace mivo::artgen
