/*
 * Provides the single play-through record and moves its stage flags forward. Each enter method
 * tests the flag of the stage before and its own, so calling one early or twice changes nothing.
 */
#include "state/MivoData.h"

#include <memory>

#include "framework/MivoSingleton.h"
#include "render/RenderTexture.h"

namespace {
// MivoData's constructor is protected; this derived type can reach it, and the virtual destructor
// lets it be deleted as a MivoData.
struct MivoDataAccess : MivoData {};
}  // namespace

MivoData* MivoData::getInstance() {
    return MivoSingleton<MivoData>::get([] { return std::unique_ptr<MivoData>(new MivoDataAccess()); });
}

void MivoData::resetInstance() { MivoSingleton<MivoData>::reset(); }

MivoData::~MivoData() = default;

void MivoData::setSaveFace(petal::RefPtr<petal::RenderTexture> v) { SaveFace = std::move(v); }

std::vector<std::string> MivoData::getStringVector(const std::string& text, const std::string& separator) const {
    std::vector<std::string> out;
    if (separator.empty()) {
        out.push_back(text);
        return out;
    }
    size_t p = 0;
    while (p < text.size()) {
        size_t at = text.find(separator, p);
        if (at == std::string::npos) break;
        out.push_back(text.substr(p, at - p));
        p = at + separator.size();
    }
    // Splitting "a,,b," at "," gives "a", "" and "b": the search position ends at the text's
    // length, so no empty last piece is added.
    if (p < text.size()) out.push_back(text.substr(p));
    return out;
}

void MivoData::finishFaceCare() {
    setMapMask(true);
    setMapMaskFirst(true);
}

void MivoData::enterMakeupStage() {
    if (getMapMask() && !getMapMakeup()) {
        setMapMakeup(true);
        setMapMakeupFirst(true);
    }
}

void MivoData::enterDressStage() {
    if (getMapMakeup() && !getMapDress()) {
        setMapDress(true);
        setMapDressFirst(true);
    }
}
