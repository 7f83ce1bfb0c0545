// Writes the particle files into `dir` (folders "particle" and "moregames" must exist).
#pragma once

#include <string>

namespace mivo::artgen {

void writeParticles(const std::string& dir);

}  // namespace mivo::artgen
