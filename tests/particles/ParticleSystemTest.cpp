/*
 * Particle files are parsed from text built in the tests, and emitters are then run on fixed time
 * steps, with parsing checked apart from emission. The parsing half catches log lines while it
 * parses and holds the parser to a contract: broken text gives no config and one line, while a bad
 * single value gives a config with that default kept and one line. The emitter half advances
 * systems by calling update directly or by stepping the shared Director, then checks particle
 * counts, removal from the parent and drawn positions. Tests that use the Director reset it before
 * and after, since it is one instance for the whole process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/Director.h"
#include "core/Log.h"
#include "particles/ParticleKeys.h"
#include "particles/ParticleSystem.h"
#include "render/Image.h"
#include "render/null/NullRenderer.h"

namespace petal {
namespace {

// The body goes in unescaped, so callers write complete key and value elements; the malformed
// cases use this to plant a wrong value inside an otherwise sound document.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// Collects the text of log lines for as long as it lives. The sink captures `this`, so an instance
// must stay where it was built, and since the destructor clears the sink instead of restoring an
// earlier one, two must not overlap.
class LogLines {
public:
    LogLines() {
        setLogSink([this](LogLevel, const std::string&, const std::string& l) { lines.push_back(l); });
    }
    ~LogLines() { setLogSink(nullptr); }
    std::vector<std::string> lines;
};

TEST(ParticleFileTest, DefaultsAndValues) {
    auto c = parseParticleConfig(plist(""), "empty.plist");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->maxParticles, 50);
    EXPECT_EQ(c->duration, -1);
    EXPECT_FLOAT_EQ(c->emissionRate, 50);  // maxParticles / particleLifespan
    EXPECT_EQ(c->angle, 90);
    EXPECT_EQ(c->startSize, 16);
    EXPECT_EQ(c->endSize, -1);
    EXPECT_EQ(c->endColor, Color4F(1, 1, 1, 0));
    EXPECT_FALSE(c->additive);

    // Only some keys are given, and emissionRate is not among them, so the rate is derived again:
    // 20 particles / 0.5 s = 40. The unknown key with an array value must not make the parse fail.
    c = parseParticleConfig(plist("<key>emitterType</key><integer>1</integer>"
                                  "<key>maxParticles</key><integer>20</integer>"
                                  "<key>particleLifespan</key><real>0.5</real>"
                                  "<key>startColorRed</key><real>0.25</real>"
                                  "<key>finishColorAlpha</key><real>0.75</real>"
                                  "<key>blendAdditive</key><true/>"
                                  "<key>textureFileName</key><string>star.png</string>"
                                  "<key>somethingElse</key><array/>"),
                            "full.plist");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->mode, ParticleConfig::Mode::Radial);
    EXPECT_FLOAT_EQ(c->emissionRate, 40);
    EXPECT_FLOAT_EQ(c->startColor.r, 0.25f);
    EXPECT_FLOAT_EQ(c->endColor.a, 0.75f);
    EXPECT_TRUE(c->additive);
    EXPECT_EQ(c->textureFile, "star.png");
}

TEST(ParticleFileTest, MalformedFilesGiveNoEmitterAndOneLine) {
    // text, and what the line mentions besides the file name
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not xml at all <", "XML"},
        {"<?xml version=\"1.0\"?><plist><array/></plist>", "dict"},
        {plist("<key>maxParticles</key><real>3.5</real>"), "maxParticles"},
        {plist("<key>duration</key><string>long</string>"), "duration"},
        {plist("<key>angle</key><real>abc</real>"), "angle"},
        {plist("<key>blendAdditive</key><integer>1</integer>"), "blendAdditive"},
        {plist("<key>speed</key>"), "speed"},
    };
    // A new LogLines for each text keeps the count of one line per file exact. The size is
    // asserted before lines[0] is read, so a silent failure stops the test instead of indexing an
    // empty vector.
    for (auto& [text, mention] : cases) {
        LogLines log;
        EXPECT_FALSE(parseParticleConfig(text, "bad.plist")) << text;
        ASSERT_EQ(log.lines.size(), 1u) << text;
        EXPECT_NE(log.lines[0].find("bad.plist"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(mention), std::string::npos) << log.lines[0];
    }
}

// Every number of the config, in one list, to compare a config with the defaults.
std::vector<float> numbers(const ParticleConfig& c) {
    // The 47 entries match the 47 numeric keys counted in the range test. A field missing here
    // would hide a wrong change to it, and the key that sets it would fail the `taken` check.
    return {float(c.mode), float(c.maxParticles), c.duration, c.emissionRate, c.life, c.lifeVar, c.angle, c.angleVar,
            c.speed, c.speedVar, c.gravity.x, c.gravity.y, c.radialAccel, c.radialAccelVar, c.tangentialAccel,
            c.tangentialAccelVar, c.maxRadius, c.maxRadiusVar, c.minRadius, c.rotatePerSecond, c.rotatePerSecondVar,
            c.posVar.x, c.posVar.y, c.startSize, c.startSizeVar, c.endSize, c.endSizeVar, c.startSpin, c.startSpinVar,
            c.endSpin, c.endSpinVar, c.startColor.r, c.startColor.g, c.startColor.b, c.startColor.a,
            c.startColorVar.r, c.startColorVar.g, c.startColorVar.b, c.startColorVar.a, c.endColor.r, c.endColor.g,
            c.endColor.b, c.endColor.a, c.endColorVar.r, c.endColorVar.g, c.endColorVar.b, c.endColorVar.a};
}

std::string numberValue(const ParticleKey& k, double v) {
    char buf[64];
    // 17 significant digits carry a double through text unchanged, so a range's end arrives
    // exactly at the end and not just past it. Whole values print without a decimal point, as an
    // integer element needs: 50 gives "50".
    std::snprintf(buf, sizeof buf, "%.17g", v);
    const char* type = k.type == ParticleValue::Integer ? "integer" : "real";
    return std::string("<key>") + k.name + "</key><" + type + ">" + buf + "</" + type + ">";
}

// For every number a particle file holds: a value beyond either end of its range is refused with
// one line naming the file and the key, and the emitter keeps that key's default; the ends are kept.
TEST(ParticleFileTest, NumbersOutsideTheirRangeKeepTheirDefault) {
    const std::vector<float> defaults = numbers(*parseParticleConfig(plist(""), "empty.plist"));
    size_t keys = 0;
    for (const ParticleKey& k : kParticleKeys) {
        if (k.type != ParticleValue::Real && k.type != ParticleValue::Integer) continue;
        ++keys;
        const NumberRange& r = k.range;
        // One value above and one below, each more than the range's own width away: 0 to 10 would
        // give 21 and -12. The added constants keep both outside even when the two ends are equal.
        for (double v : {r.max + (r.max - r.min) + 1, r.min - (r.max - r.min) - 2 - std::fabs(r.min)}) {
            LogLines log;
            auto c = parseParticleConfig(plist(numberValue(k, v)), "range.plist");
            ASSERT_TRUE(c) << k.name << " " << v;
            // Comparing the whole list also shows that a refused value leaves the other fields
            // alone, including the emission rate worked out from maxParticles and the lifespan.
            EXPECT_EQ(numbers(*c), defaults) << k.name << " " << v;
            ASSERT_EQ(log.lines.size(), 1u) << k.name << " " << v;
            EXPECT_NE(log.lines[0].find("range.plist"), std::string::npos) << log.lines[0];
            // The space after the name stops a key from passing on a line about a longer key that
            // begins with the same letters.
            EXPECT_NE(log.lines[0].find(std::string("key ") + k.name + " "), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[0].find("default kept"), std::string::npos) << log.lines[0];
        }
        bool taken = false;  // one of the ends differs from the default
        // With an open minimum the end itself is refused, so a value 0.5 above it stands in for
        // the lowest one accepted.
        for (double v : {r.min + (r.openMin ? 0.5 : 0), r.max}) {
            LogLines log;
            auto c = parseParticleConfig(plist(numberValue(k, v)), "range.plist");
            ASSERT_TRUE(c) << k.name << " " << v;
            // The message reads lines[0] only when the check fails, and then there is at least one
            // line.
            EXPECT_TRUE(log.lines.empty()) << k.name << " " << v << ": " << log.lines[0];
            // One end may equal the default and change nothing, so it is enough that either end
            // alters the config; that proves the key reaches a field.
            taken = taken || numbers(*c) != defaults;
        }
        EXPECT_TRUE(taken) << k.name;
    }
    // Catches a numeric key added to or dropped from the table; a new one also needs its field in
    // numbers().
    EXPECT_EQ(keys, 47u) << "every number of the format has a range";
}

// A refused name costs only the picture: the config is still returned. The names cover an absolute
// path, parent steps at the start and in the middle, a "." part, an empty part, a backslash and a
// trailing slash.
TEST(ParticleFileTest, PictureNamesThatLeaveThePackAreLeftOut) {
    for (const char* name : {"/etc/hostname", "../../../../etc/hostname", "particle/../../x.png", "./star.png",
                             "particle//star.png", "particle\\star.png", "particle/"}) {
        LogLines log;
        auto c = parseParticleConfig(plist(std::string("<key>textureFileName</key><string>") + name + "</string>"),
                                     "fx.plist");
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(c->textureFile, "") << name;
        ASSERT_EQ(log.lines.size(), 1u) << name;
        EXPECT_NE(log.lines[0].find("fx.plist"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("textureFileName"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(name), std::string::npos) << log.lines[0];
    }
    // Dots are refused only as a whole path part, so two dots inside or at the start of a longer
    // file name are accepted, as is a plain subfolder.
    for (const char* name : {"particle/star.png", "star..png", "..star.png"}) {
        LogLines log;
        auto c = parseParticleConfig(plist(std::string("<key>textureFileName</key><string>") + name + "</string>"),
                                     "fx.plist");
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(c->textureFile, name);
        EXPECT_TRUE(log.lines.empty()) << name;
    }
}

TEST(ParticleSystemTest, MissingOrMalformedFileGivesNull) {
    // The process id keeps test processes running at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("petal_particles_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string bad = (dir / "bad.plist").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // create reads it.
    std::ofstream(bad) << "<plist>";
    LogLines log;
    EXPECT_FALSE(ParticleSystem::create(bad));
    EXPECT_FALSE(ParticleSystem::create((dir / "missing.plist").string()));
    EXPECT_EQ(log.lines.size(), 2u);
    std::filesystem::remove_all(dir);
}

// 100 a second for 0.1 s makes about 10 particles, which is also the limit. Each lives 0.5 s, so
// the last should be gone by about 0.6 s.
ParticleConfig burst() {
    ParticleConfig c;
    c.maxParticles = 10;
    c.duration = 0.1f;
    c.emissionRate = 100;
    c.life = 0.5f;
    c.speed = 60;
    return c;
}

TEST(ParticleSystemTest, BurstEmitsAndEndsAsConfigured) {
    auto parent = Node::create();
    auto ps = ParticleSystem::createWithConfig(burst());
    parent->addChild(ps.get());
    const float dt = 1.0f / 60.0f;
    size_t most = 0;
    int frames = 0;
    // The frame cap ends the loop if the emitter never stops; the count of 6 below then fails
    // instead of the test hanging.
    while (ps->isActive() && frames < 100) {
        ps->update(dt);
        most = std::max(most, ps->getParticleCount());
        ++frames;
    }
    EXPECT_EQ(frames, 6);  // 0.1 s of emission
    EXPECT_GE(most, 8u);   // about rate x duration
    EXPECT_LE(most, 10u);  // never more than maxParticles
    EXPECT_EQ(ps->getParent(), parent.get());
    // Removal drops the parent's reference during update, so one held here keeps the emitter valid
    // for the checks that follow.
    RefPtr<ParticleSystem> keep = ps;
    for (int i = 0; i < 25 && ps->getParent(); ++i) ps->update(dt);
    EXPECT_GT(ps->getParticleCount(), 0u);  // the last ones are still alive at 0.5 s
    // Up to 46 frames in all, about 0.77 s, well past the 0.6 s at which the last particle ends.
    for (int i = 0; i < 15; ++i) ps->update(dt);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_TRUE(ps->isFinished());
    EXPECT_EQ(ps->getParent(), nullptr);  // removed itself
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST(ParticleSystemTest, BurstFromAFileEmitsAndEndsAsTheFileSays) {
    auto dir = std::filesystem::temp_directory_path() / ("petal_burst_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "burst.plist").string();
    std::ofstream(path) << plist("<key>maxParticles</key><integer>12</integer>"
                                 "<key>duration</key><real>0.2</real>"
                                 "<key>emissionRate</key><real>50</real>"
                                 "<key>particleLifespan</key><real>0.5</real>"
                                 "<key>speed</key><real>100</real>"
                                 "<key>angle</key><real>0</real>");
    Director::getInstance()->reset();
    auto scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    auto ps = ParticleSystem::create(path);
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->getConfig().maxParticles, 12);
    scene->addChild(ps.get());
    const float dt = 1.0f / 60.0f;
    size_t most = 0;
    int activeFrames = 0;
    for (int i = 0; i < 30; ++i) {  // 0.5 s
        Director::getInstance()->stepFrame(dt);
        most = std::max(most, ps->getParticleCount());
        // Counts the frames that end with the emitter active; adding up 1/60 in floats may move
        // the end by a frame, hence the tolerance of one.
        activeFrames += ps->isActive();
    }
    EXPECT_NEAR(activeFrames, 12, 1);  // emits for 0.2 s
    EXPECT_GE(most, 9u);               // 50 a second for 0.2 s, under the limit of 12
    EXPECT_LE(most, 10u);
    for (const auto& p : ps->getParticles()) EXPECT_GT(p.pos.x, 0);  // angle 0: to the right
    EXPECT_EQ(ps->getParent(), scene.get());  // the last ones live until about 0.7 s
    EXPECT_GT(ps->getParticleCount(), 0u);
    // 30 + 15 frames make 0.75 s, past the 0.2 s of emission plus 0.5 s of life.
    for (int i = 0; i < 15; ++i) Director::getInstance()->stepFrame(dt);
    EXPECT_EQ(ps->getParent(), nullptr);  // gone at 0.75 s, as the file says
    Director::getInstance()->reset();
    std::filesystem::remove_all(dir);
}

TEST(ParticleSystemTest, StaysWhenAutoRemoveIsOffAndRunsThroughTheDirector) {
    Director::getInstance()->reset();
    auto scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    auto ps = ParticleSystem::createWithConfig(burst());
    ps->setAutoRemoveOnFinish(false);
    scene->addChild(ps.get());
    for (int i = 0; i < 5; ++i) Director::getInstance()->stepFrame(1.0f / 60.0f);
    EXPECT_GT(ps->getParticleCount(), 0u);
    // 65 frames are over a second, so the burst has long finished and only the switched-off
    // removal can keep it in the scene.
    for (int i = 0; i < 60; ++i) Director::getInstance()->stepFrame(1.0f / 60.0f);
    EXPECT_TRUE(ps->isFinished());
    EXPECT_EQ(ps->getParent(), scene.get());
    Director::getInstance()->reset();
}

TEST(ParticleSystemTest, MovingEmitterLeavesATrailInItsParentsSpace) {
    ParticleConfig c;
    c.maxParticles = 100;
    c.emissionRate = 60;
    // No particle dies within the ten steps and none moves after birth, so the stored positions
    // record where the emitter was.
    c.life = 5;
    c.speed = 0;
    auto parent = Node::create();
    parent->setPosition(1000, 1000);  // parent placement does not matter: particles live in its space
    auto ps = ParticleSystem::createWithConfig(c);
    parent->addChild(ps.get());
    for (int step = 0; step < 10; ++step) {
        // The emitter is placed before each update, at x = 0, 10, up to 90. The extra 1e-4 s makes
        // 60 a second come to just over one particle a step, so rounding cannot leave most steps
        // without one.
        ps->setPosition(float(step * 10), 0);
        ps->update(1.0f / 60.0f + 1e-4f);
    }
    ASSERT_GE(ps->getParticleCount(), 9u);
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& p : ps->getParticles()) {
        minX = std::min(minX, p.pos.x);
        maxX = std::max(maxX, p.pos.x);
        EXPECT_FLOAT_EQ(p.pos.y, 0);
    }
    // One step of slack at each end. Particles carried along with the emitter would all sit near
    // its last x, and the minimum would fail.
    EXPECT_LE(minX, 10);
    EXPECT_GE(maxX, 80);

    // Drawn where they were born, through the parent's transform.
    NullRenderer r;
    auto tex = Texture::create(*Image::create(2, 2));
    ps->setTexture(tex);
    parent->visit(r, AffineTransform::identity(), 0);
    ASSERT_EQ(r.getDrawCalls().size(), 1u);
    const auto& quads = r.getDrawCalls()[0].quads;
    float qMin = 1e9f;
    // Averaging two opposite corners gives the quad's centre, so the particle's size drops out.
    // The expected x adds only the parent's 1000; adding the emitter's own 90 as well would fail.
    for (const Quad& q : quads) qMin = std::min(qMin, (q.v[0].pos.x + q.v[2].pos.x) / 2);
    EXPECT_NEAR(qMin, 1000 + minX, 0.01);
}

}  // namespace
}  // namespace petal
