/*
 * Reads an XML property list into a ParticleConfig. The parser builds a table from key names to
 * the places their values go, walks the dict as pairs of key and value, and checks each known
 * value against the shared key description before writing it through the table. Some values land
 * in locals first and become fields after the walk. Broken structure or a wrong type loses the
 * whole file, whereas an unknown key, a number out of range or a refused picture name costs only
 * that key.
 */
#include "particles/ParticleFile.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/PackName.h"
#include "particles/ParticleKeys.h"

namespace petal {

namespace {

const char* kTag = "particles";

// Where the value of a key goes.
struct Target {
    // Each table entry sets one of these pointers. It must agree with the type findParticleKey
    // reports for the name, because the parser dereferences it unchecked.
    float* real = nullptr;
    int* integer = nullptr;
    std::string* string = nullptr;
    bool* boolean = nullptr;
};

// Accepts one number with white space around it and nothing else: " 12 " gives 12, "12px" fails at
// the p, and "1.5" fails as an integer because strtoll stops at the dot.
bool parseNumber(const char* text, bool integer, double& out) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    if (!*text) return false;
    char* end = nullptr;
    if (integer) {
        long long v = std::strtoll(text, &end, 10);
        // Too many digits saturate at the limits of long long, so a huge value stays huge for the
        // caller's range check.
        out = double(v);
    } else {
        out = std::strtod(text, &end);
    }
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // The finite test refuses "inf", "nan" and overflowing reals such as "1e999", which strtod
    // accepts.
    return *end == '\0' && std::isfinite(out);
}

// Ties the key table to the limit constant: changing one without the other stops the build.
static_assert(findParticleKey("maxParticles")->range.max == kMaxParticlesLimit);

}  // namespace

std::optional<ParticleConfig> parseParticleConfig(const std::string& text, const std::string& name) {
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size());
    if (!res) {
        logError(kTag, "particle file %s is not valid XML: %s", name.c_str(), res.description());
        return std::nullopt;
    }
    pugi::xml_node root = doc.child("plist");
    // Both a dict inside a plist and a bare dict as the top element are accepted.
    pugi::xml_node dict = root ? root.child("dict") : doc.child("dict");
    if (!dict) {
        logError(kTag, "particle file %s is not a property list with a dict", name.c_str());
        return std::nullopt;
    }

    // Fields whose key is absent keep their defaults from here, except mode, endColor and
    // emissionRate, which are assigned after the loop in every case.
    ParticleConfig c;
    int emitterType = 0;
    bool hasRate = false;
    float rate = 0;
    // With no finish colour keys, the end colour is white at alpha 0.
    float finishR = 1, finishG = 1, finishB = 1, finishA = 0;
    // Built anew for each call because it points into this call's config and locals.
    const std::map<std::string_view, Target> keys = {
        {"emitterType", {nullptr, &emitterType}},
        {"maxParticles", {nullptr, &c.maxParticles}},
        {"duration", {&c.duration}},
        {"emissionRate", {&rate}},
        {"particleLifespan", {&c.life}},
        {"particleLifespanVariance", {&c.lifeVar}},
        {"angle", {&c.angle}},
        {"angleVariance", {&c.angleVar}},
        {"speed", {&c.speed}},
        {"speedVariance", {&c.speedVar}},
        {"gravityx", {&c.gravity.x}},
        {"gravityy", {&c.gravity.y}},
        {"radialAcceleration", {&c.radialAccel}},
        {"radialAccelVariance", {&c.radialAccelVar}},
        {"tangentialAcceleration", {&c.tangentialAccel}},
        {"tangentialAccelVariance", {&c.tangentialAccelVar}},
        {"maxRadius", {&c.maxRadius}},
        {"maxRadiusVariance", {&c.maxRadiusVar}},
        {"minRadius", {&c.minRadius}},
        {"rotatePerSecond", {&c.rotatePerSecond}},
        {"rotatePerSecondVariance", {&c.rotatePerSecondVar}},
        {"sourcePositionVariancex", {&c.posVar.x}},
        {"sourcePositionVariancey", {&c.posVar.y}},
        {"startParticleSize", {&c.startSize}},
        {"startParticleSizeVariance", {&c.startSizeVar}},
        {"finishParticleSize", {&c.endSize}},
        {"finishParticleSizeVariance", {&c.endSizeVar}},
        {"rotationStart", {&c.startSpin}},
        {"rotationStartVariance", {&c.startSpinVar}},
        {"rotationEnd", {&c.endSpin}},
        {"rotationEndVariance", {&c.endSpinVar}},
        {"startColorRed", {&c.startColor.r}},
        {"startColorGreen", {&c.startColor.g}},
        {"startColorBlue", {&c.startColor.b}},
        {"startColorAlpha", {&c.startColor.a}},
        {"startColorVarianceRed", {&c.startColorVar.r}},
        {"startColorVarianceGreen", {&c.startColorVar.g}},
        {"startColorVarianceBlue", {&c.startColorVar.b}},
        {"startColorVarianceAlpha", {&c.startColorVar.a}},
        {"finishColorRed", {&finishR}},
        {"finishColorGreen", {&finishG}},
        {"finishColorBlue", {&finishB}},
        {"finishColorAlpha", {&finishA}},
        {"finishColorVarianceRed", {&c.endColorVar.r}},
        {"finishColorVarianceGreen", {&c.endColorVar.g}},
        {"finishColorVarianceBlue", {&c.endColorVar.b}},
        {"finishColorVarianceAlpha", {&c.endColorVar.a}},
        {"blendAdditive", {nullptr, nullptr, nullptr, &c.additive}},
        {"textureFileName", {nullptr, nullptr, &c.textureFile}},
    };

    for (pugi::xml_node k = dict.first_child(); k; k = k.next_sibling()) {
        // Text and comments between the elements are skipped, so layout does not disturb the
        // pairing.
        if (k.type() != pugi::node_element) continue;
        if (std::strcmp(k.name(), "key") != 0) {
            logError(kTag, "particle file %s: expected a key, found <%s>", name.c_str(), k.name());
            return std::nullopt;
        }
        std::string key = k.child_value();
        pugi::xml_node v = k.next_sibling();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        if (!v) {
            logError(kTag, "particle file %s: key %s has no value", name.c_str(), key.c_str());
            return std::nullopt;
        }
        // Done before the lookup, so the value of an unknown key, even a nested dict, is stepped
        // over too. Otherwise the next round would meet it where a key is expected and refuse the
        // file.
        k = v;  // the value is consumed with its key
        const ParticleKey* known = findParticleKey(key);
        // A key must be in both tables to have an effect; one that is described there but has no
        // entry here is ignored without a log line.
        auto target = known ? keys.find(known->name) : keys.end();
        if (target == keys.end()) continue;  // unknown keys are ignored
        const Target& t = target->second;
        const char* vn = v.name();
        bool ok = false;
        switch (known->type) {
            case ParticleValue::Real:
            case ParticleValue::Integer: {
                bool integer = known->type == ParticleValue::Integer;
                double d = 0;
                // The element name must fit exactly: an integer element for a key of type Real
                // counts as a wrong type and loses the file.
                ok = std::strcmp(vn, integer ? "integer" : "real") == 0 && parseNumber(v.child_value(), integer, d);
                if (!ok) break;
                if (!known->range.contains(d)) {
                    // Refused like a wrong type, but only this key: the emitter keeps its default.
                    logError(kTag, "particle file %s: key %s must lie in %s; default kept", name.c_str(),
                             key.c_str(), known->range.describe().c_str());
                    // Goes on with the next key, past the wrong-type check below. It also skips
                    // hasRate, so a refused emission rate is derived as if it had not been given.
                    continue;
                }
                if (integer)
                    *t.integer = int(d);
                else
                    *t.real = float(d);
                // The address tells which key this was. A flag is needed because a rate of 0 given
                // in the file is different from no rate.
                if (t.real == &rate) hasRate = true;
                break;
            }
            case ParticleValue::String:
                ok = std::strcmp(vn, "string") == 0;
                if (!ok) break;
                // The result is null for a usable name, otherwise the reason, which goes into the
                // log line.
                if (const char* problem = packNameProblem(v.child_value())) {
                    logError(kTag, "particle file %s: key %s \"%s\" %s; left out, the particles have no picture",
                             name.c_str(), key.c_str(), v.child_value(), problem);
                    continue;
                }
                *t.string = v.child_value();
                break;
            case ParticleValue::Bool:
                // The element name itself is the value, as in <true/>; its content is not read.
                ok = std::strcmp(vn, "true") == 0 || std::strcmp(vn, "false") == 0;
                if (ok) *t.boolean = std::strcmp(vn, "true") == 0;
                break;
        }
        if (!ok) {
            logError(kTag, "particle file %s: key %s has a value of the wrong type", name.c_str(), key.c_str());
            return std::nullopt;
        }
    }

    // A missing emitterType leaves 0 and means Gravity, as does every number other than 1.
    c.mode = emitterType == 1 ? ParticleConfig::Mode::Radial : ParticleConfig::Mode::Gravity;
    c.endColor = Color4F{finishR, finishG, finishB, finishA};
    // Without a given rate, maxParticles are spread over one lifespan: 100 particles living 2 s
    // give 50 per second. A life of 0 or less takes the count itself as the rate, which avoids
    // dividing by zero.
    if (hasRate)
        c.emissionRate = rate;
    else
        c.emissionRate = c.life > 0 ? float(c.maxParticles) / c.life : float(c.maxParticles);
    return c;
}

std::optional<ParticleConfig> loadParticleConfig(const std::string& path) {
    auto* fu = FileUtils::getInstance();
    std::string full = fu->fullPathFor(path);
    if (full.empty()) return std::nullopt;  // FileUtils logs the missing name once
    std::optional<std::string> text = fu->readText(full);
    if (!text) {
        logError(kTag, "cannot read particle file %s", path.c_str());
        return std::nullopt;
    }
    // The path as the caller gave it, not the resolved one, names the file in the parser's log
    // lines.
    return parseParticleConfig(*text, path);
}

}  // namespace petal
