/*
 * Reads a particle property list into a ParticleConfig. loadParticleConfig finds and reads the
 * file, and parseParticleConfig walks the dict's key and value pairs, using a table that maps each
 * known key to a type and the variable to fill. Range checks and derived values follow once all
 * pairs are read. Any malformed pair, wrong type or value out of range is logged and gives
 * nullopt, so a half-filled config never reaches the caller.
 */
#include "particles/ParticleFile.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/FileUtils.h"
#include "core/Log.h"

namespace petal {

namespace {

const char* kTag = "particles";

enum class Type { Real, Integer, String, Bool };

// Where the value of one key goes. Only the pointer that matches type is set, and it points into
// the running parse call, so an entry must not outlive that call.
struct Entry {
    Type type;
    float* real = nullptr;
    int* integer = nullptr;
    std::string* string = nullptr;
    bool* boolean = nullptr;
};

// Accepts a number with white space around it and nothing else: " 12 " passes, while "12abc" fails
// because parsing stops at the a. The value in out is meaningful only when the result is true.
bool parseNumber(const char* text, bool integer, double& out) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    // Blank text has to be refused here; with nothing converted, the end check below could take it
    // for a valid 0.
    if (!*text) return false;
    char* end = nullptr;
    if (integer) {
        // A value too large for long long is clamped rather than reported; the caller's int range
        // check then refuses it. "3.5" fails because parsing stops at the point.
        long long v = std::strtoll(text, &end, 10);
        out = double(v);
    } else {
        out = std::strtod(text, &end);
    }
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // strtod also reads "inf" and "nan", and turns 1e999 into infinity; the finite test refuses
    // all three.
    return *end == '\0' && std::isfinite(out);
}

}  // namespace

std::optional<ParticleConfig> parseParticleConfig(const std::string& text, const std::string& name) {
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size());
    if (!res) {
        logError(kTag, "particle file %s is not valid XML: %s", name.c_str(), res.description());
        return std::nullopt;
    }
    pugi::xml_node root = doc.child("plist");
    // A dict at the top level is accepted too, but only when there is no plist element.
    pugi::xml_node dict = root ? root.child("dict") : doc.child("dict");
    if (!dict) {
        logError(kTag, "particle file %s is not a property list with a dict", name.c_str());
        return std::nullopt;
    }

    ParticleConfig c;
    // These locals hold values that need a further step after the loop. The finish colour starts
    // as white with alpha 0, so a file that names only some channels keeps those defaults for the
    // others.
    int emitterType = 0;
    bool hasRate = false;
    float rate = 0;
    float finishR = 1, finishG = 1, finishB = 1, finishA = 0;
    // Built anew for each call because it points at this call's variables. A key the file leaves
    // out keeps the value its variable already has.
    const std::map<std::string, Entry> keys = {
        {"emitterType", {Type::Integer, nullptr, &emitterType}},
        {"maxParticles", {Type::Integer, nullptr, &c.maxParticles}},
        {"duration", {Type::Real, &c.duration}},
        {"emissionRate", {Type::Real, &rate}},
        {"particleLifespan", {Type::Real, &c.life}},
        {"particleLifespanVariance", {Type::Real, &c.lifeVar}},
        {"angle", {Type::Real, &c.angle}},
        {"angleVariance", {Type::Real, &c.angleVar}},
        {"speed", {Type::Real, &c.speed}},
        {"speedVariance", {Type::Real, &c.speedVar}},
        {"gravityx", {Type::Real, &c.gravity.x}},
        {"gravityy", {Type::Real, &c.gravity.y}},
        {"radialAcceleration", {Type::Real, &c.radialAccel}},
        {"radialAccelVariance", {Type::Real, &c.radialAccelVar}},
        {"tangentialAcceleration", {Type::Real, &c.tangentialAccel}},
        {"tangentialAccelVariance", {Type::Real, &c.tangentialAccelVar}},
        {"maxRadius", {Type::Real, &c.maxRadius}},
        {"maxRadiusVariance", {Type::Real, &c.maxRadiusVar}},
        {"minRadius", {Type::Real, &c.minRadius}},
        {"rotatePerSecond", {Type::Real, &c.rotatePerSecond}},
        {"rotatePerSecondVariance", {Type::Real, &c.rotatePerSecondVar}},
        {"sourcePositionVariancex", {Type::Real, &c.posVar.x}},
        {"sourcePositionVariancey", {Type::Real, &c.posVar.y}},
        {"startParticleSize", {Type::Real, &c.startSize}},
        {"startParticleSizeVariance", {Type::Real, &c.startSizeVar}},
        {"finishParticleSize", {Type::Real, &c.endSize}},
        {"finishParticleSizeVariance", {Type::Real, &c.endSizeVar}},
        {"rotationStart", {Type::Real, &c.startSpin}},
        {"rotationStartVariance", {Type::Real, &c.startSpinVar}},
        {"rotationEnd", {Type::Real, &c.endSpin}},
        {"rotationEndVariance", {Type::Real, &c.endSpinVar}},
        {"startColorRed", {Type::Real, &c.startColor.r}},
        {"startColorGreen", {Type::Real, &c.startColor.g}},
        {"startColorBlue", {Type::Real, &c.startColor.b}},
        {"startColorAlpha", {Type::Real, &c.startColor.a}},
        {"startColorVarianceRed", {Type::Real, &c.startColorVar.r}},
        {"startColorVarianceGreen", {Type::Real, &c.startColorVar.g}},
        {"startColorVarianceBlue", {Type::Real, &c.startColorVar.b}},
        {"startColorVarianceAlpha", {Type::Real, &c.startColorVar.a}},
        {"finishColorRed", {Type::Real, &finishR}},
        {"finishColorGreen", {Type::Real, &finishG}},
        {"finishColorBlue", {Type::Real, &finishB}},
        {"finishColorAlpha", {Type::Real, &finishA}},
        {"finishColorVarianceRed", {Type::Real, &c.endColorVar.r}},
        {"finishColorVarianceGreen", {Type::Real, &c.endColorVar.g}},
        {"finishColorVarianceBlue", {Type::Real, &c.endColorVar.b}},
        {"finishColorVarianceAlpha", {Type::Real, &c.endColorVar.a}},
        {"blendAdditive", {Type::Bool, nullptr, nullptr, nullptr, &c.additive}},
        {"textureFileName", {Type::String, nullptr, nullptr, &c.textureFile}},
    };

    // Works through siblings in pairs. Comments and stray text between the elements are skipped,
    // and when a key occurs twice the later value wins.
    for (pugi::xml_node k = dict.first_child(); k; k = k.next_sibling()) {
        if (k.type() != pugi::node_element) continue;
        if (std::strcmp(k.name(), "key") != 0) {
            logError(kTag, "particle file %s: expected a key, found <%s>", name.c_str(), k.name());
            return std::nullopt;
        }
        std::string key = k.child_value();
        // The next element is taken as the value whatever its name, so a key directly followed by
        // another key takes that one as its value.
        pugi::xml_node v = k.next_sibling();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        if (!v) {
            logError(kTag, "particle file %s: key %s has no value", name.c_str(), key.c_str());
            return std::nullopt;
        }
        k = v;  // the value is consumed with its key
        auto it = keys.find(key);
        // Its value has already been stepped over, so even a nested array or dict under an unknown
        // key does no harm.
        if (it == keys.end()) continue;  // unknown keys are ignored
        const Entry& e = it->second;
        const char* vn = v.name();
        bool ok = false;
        switch (e.type) {
            case Type::Real:
            case Type::Integer: {
                bool integer = e.type == Type::Integer;
                double d = 0;
                // The element name must match exactly: <integer>5</integer> under duration is
                // refused, although 5 would be a fine real.
                ok = std::strcmp(vn, integer ? "integer" : "real") == 0 && parseNumber(v.child_value(), integer, d);
                if (ok && integer) {
                    // Checked while still a double, since casting a value outside the range of int
                    // is undefined; 3000000000 is refused here.
                    ok = d >= -2147483647.0 && d <= 2147483647.0;
                    if (ok) *e.integer = int(d);
                } else if (ok) {
                    // Just under the largest float, about 3.4e38, so the narrowing below cannot
                    // overflow: 1e39 is refused.
                    ok = std::fabs(d) <= 3.0e38;
                    if (ok) *e.real = float(d);
                }
                // Comparing the target pointer singles out emissionRate. The flag is needed
                // because a rate of 0 written in the file differs from no rate at all.
                if (ok && e.real == &rate) hasRate = true;
                break;
            }
            case Type::String:
                ok = std::strcmp(vn, "string") == 0;
                if (ok) *e.string = v.child_value();
                break;
            case Type::Bool:
                // A property list writes booleans as empty elements, so the element's name is the
                // value.
                ok = std::strcmp(vn, "true") == 0 || std::strcmp(vn, "false") == 0;
                if (ok) *e.boolean = std::strcmp(vn, "true") == 0;
                break;
        }
        if (!ok) {
            logError(kTag, "particle file %s: key %s has a value of the wrong type", name.c_str(), key.c_str());
            return std::nullopt;
        }
    }

    if (emitterType != 0 && emitterType != 1) {
        logError(kTag, "particle file %s: key emitterType must be 0 or 1", name.c_str());
        return std::nullopt;
    }
    // Checked before maxParticles is used below to derive a rate.
    if (c.maxParticles < 0 || c.maxParticles > kMaxParticlesLimit) {
        logError(kTag, "particle file %s: key maxParticles must be within 0..%d", name.c_str(), kMaxParticlesLimit);
        return std::nullopt;
    }
    c.mode = emitterType == 1 ? ParticleConfig::Mode::Radial : ParticleConfig::Mode::Gravity;
    c.endColor = Color4F{finishR, finishG, finishB, finishA};
    // Without a rate in the file, one is derived that replaces particles as fast as they die: 100
    // particles living 2 seconds give 50 per second. A life of 0 or less would make that division
    // useless, so the particle count itself serves as the rate.
    if (hasRate)
        c.emissionRate = rate;
    else
        c.emissionRate = c.life > 0 ? float(c.maxParticles) / c.life : float(c.maxParticles);
    // Only a rate from the file can be negative here, as the derived one comes from a count of at
    // least 0.
    if (c.emissionRate < 0) c.emissionRate = 0;
    return c;
}

// Messages name the path as the caller gave it, not the resolved one. The result is empty when the
// file is not found, cannot be read or does not parse.
std::optional<ParticleConfig> loadParticleConfig(const std::string& path) {
    auto* fu = FileUtils::getInstance();
    std::string full = fu->fullPathFor(path);
    if (full.empty()) return std::nullopt;  // FileUtils logs the missing name once
    std::optional<std::string> text = fu->readText(full);
    if (!text) {
        logError(kTag, "cannot read particle file %s", path.c_str());
        return std::nullopt;
    }
    return parseParticleConfig(*text, path);
}

}  // namespace petal
