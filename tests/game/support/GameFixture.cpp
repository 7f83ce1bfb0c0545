/*
 * Runs the game module headless for a test and drives it by hand. setUpPlatform puts a null
 * renderer, a recording audio engine, a fake transport and a recording host channel behind the
 * engine's singletons, boot starts the application on top of them, and frames moves the fake
 * network and the director forward together. Input helpers dispatch straight to the director's
 * event dispatcher, and node paths are resolved by walking the running scene. The singletons
 * outlive a test, so resetGameModule runs before and after each one. Raw pointers to the transport
 * and host channel are good only until that reset.
 */
#include "support/GameFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/AppDelegate.h"
#include "app/MivoScreenManager.h"
#include "audio/recording/RecordingAudioEngine.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "framework/MivoConfig.h"
#include "framework/MivoSingleton.h"
#include "host/HostChannel.h"
#include "net/HttpClient.h"
#include "net/fake/FakeTransport.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "render/null/NullRenderer.h"
#include "state/MivoData.h"

using namespace petal;
namespace fs = std::filesystem;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
}

void resetGameModule() {
    // The scene first: it holds the layers, their listeners and every running action.
    Director::getInstance()->reset();
    petal::Application::setInstance(nullptr);
    MivoSingletons::resetAll();  // every game singleton, the newest first
    // The engine's cache: pictures of the same name from the last test must not be reused.
    TextureCache::getInstance()->removeAll();
    MivoConfig::setServiceUrl("");
    HostChannel::install(nullptr);
    HttpClient::setInstance(nullptr);
    AudioEngine::set(nullptr);
    FileUtils::getInstance()->reset();
}

GameFixture::GameFixture() = default;
GameFixture::~GameFixture() = default;

void GameFixture::SetUp() {
    // Clears what an earlier test in the same process may have left in the singletons, before this
    // one installs its own.
    resetGameModule();
    fs::path base = fs::temp_directory_path() / "mivo-game-XXXXXX";
    std::string pattern = base.string();
    // mkdtemp overwrites the X characters in place, so it needs the writable copy in pattern. On
    // failure tempRoot_ stays empty, which TearDown checks before deleting anything.
    if (!mkdtemp(pattern.data())) FAIL() << "cannot make a temp folder";
    tempRoot_ = pattern;
    fixtureRoot_ = tempRoot_ + "/res";
    dataDir_ = tempRoot_ + "/data";
    fs::create_directories(fixtureRoot_);
    fs::create_directories(dataDir_);
    // The sink captures this, so TearDown has to remove it before the fixture dies. Lines logged
    // during the final reset still land in logs_.
    setLogSink([this](LogLevel, const std::string& tag, const std::string& line) {
        logs_.push_back("[" + tag + "] " + line);
    });
}

void GameFixture::TearDown() {
    resetGameModule();
    // The director was given only a bare pointer to the renderer, so the renderer is freed after
    // the module and its scene are gone.
    renderer_.reset();
    setLogSink(nullptr);
    std::error_code ec;
    // The error_code overload keeps a failed delete from throwing out of TearDown.
    if (!tempRoot_.empty()) fs::remove_all(tempRoot_, ec);
}

void GameFixture::setUpPlatform(const GameBootOptions& o) {
    options_ = o;
    Director* director = Director::getInstance();
    director->setWinSize(Size(o.width, o.height));
    // The strip is cut from the top because y grows upwards: height 1280 with safeTop 80 leaves a
    // safe area from 0 to 1200.
    director->setSafeArea(Rect(0, 0, o.width, o.height - o.safeTop));
    // Frames are drawn through the null renderer, so every node's drawing path runs without GL.
    renderer_ = createNullRenderer(Size(o.width, o.height));
    director->setRenderer(renderer_.get());

    usingArtPack_ = false;
#ifdef MIVO_TEST_ASSETS
    // An art pack folder that is missing or empty counts as no pack, and the fixture folder
    // becomes the resource root instead.
    if (o.useArtPack && fs::is_directory(MIVO_TEST_ASSETS) && !fs::is_empty(MIVO_TEST_ASSETS)) usingArtPack_ = true;
#endif
    FileUtils* files = FileUtils::getInstance();
    files->reset();
#ifdef MIVO_TEST_ASSETS
    files->setResourceRoot(usingArtPack_ ? std::string(MIVO_TEST_ASSETS) : fixtureRoot_);
#else
    files->setResourceRoot(fixtureRoot_);
#endif
    Settings::getInstance()->setDataDir(dataDir_);

    AudioEngine::set(std::make_unique<RecordingAudioEngine>());
    auto transport = std::make_unique<FakeTransport>();
    // The bare pointer is taken before the move, since ownership passes to the HttpClient; host_
    // is handled the same way below.
    http_ = transport.get();
    HttpClient::setInstance(std::make_unique<HttpClient>(std::move(transport)));
    auto channel = std::make_unique<RecordingHostChannel>();
    host_ = channel.get();
    HostChannel::install(std::move(channel));
    MivoConfig::setServiceUrl("http://service.test");
    platformReady_ = true;
}

// After an explicit setUpPlatform, the window size, safe area and art pack choice of that call
// stay in force, and only consent is acted on here. Pass the same height to both, because tap
// flips y with the options stored last. A failed assertion leaves boot but not the test body that
// called it.
void GameFixture::boot(const GameBootOptions& o) {
    if (!platformReady_) setUpPlatform(o);
    options_ = o;
    // Stored before the application starts, so that start-up already finds it.
    if (o.consent) Settings::getInstance()->setBool("yinsi_agree", true);
    mivoAppInit();
    ASSERT_NE(petal::Application::getInstance(), nullptr);
    ASSERT_TRUE(petal::Application::getInstance()->applicationDidFinishLaunching());
}

// Clearing platformReady_ makes boot install new backends, so references taken earlier from
// host(), http() or audio() are dead afterwards. The temp folders and logs_ carry over.
void GameFixture::relaunch() {
    GameBootOptions o = options_;
    o.consent = false;  // whatever the first launch stored stays in the settings folder
    resetGameModule();
    platformReady_ = false;
    boot(o);
}

void GameFixture::frames(int n) {
    for (int i = 0; i < n; ++i) {
        // The network moves first, by the same time step, so the director's step comes after
        // whatever the transport delivered. The pointer is null until the platform is set up.
        if (http_) http_->advance(kFrame);
        Director::getInstance()->stepFrame(kFrame);
    }
}

// Each call rounds on its own: 0.5 s gives 30 frames, while 0.005 s gives 0.3 and so none at all.
void GameFixture::advance(float seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

void GameFixture::touchDown(const Vec2& world) {
    // Each press gets a new id, and moves and releases use the latest one. Only one finger can be
    // followed: a second press before the release leaves the first touch without an end.
    ++touchId_;
    Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(touchId_, world);
}

void GameFixture::touchMove(const Vec2& world) {
    Director::getInstance()->getEventDispatcher()->dispatchTouchMoved(touchId_, world);
}

void GameFixture::touchUp(const Vec2& world) {
    Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(touchId_, world);
}

void GameFixture::tapWorld(const Vec2& world) {
    touchDown(world);
    frames(1);
    touchUp(world);
    frames(1);
}

// With a height of 1280, a window y of 100 becomes world y 1180.
void GameFixture::tap(float x, float y) { tapWorld(Vec2(x, options_.height - y)); }

Vec2 GameFixture::worldCentre(Node* node) {
    Rect box = node->getWorldBoundingBox();
    return Vec2(box.origin.x + box.size.width * 0.5f, box.origin.y + box.size.height * 0.5f);
}

bool GameFixture::tapNode(const std::string& path) {
    Node* node = find(path);
    if (!node) return false;
    tapWorld(worldCentre(node));
    return true;
}

void GameFixture::dragWorld(const Vec2& from, const Vec2& to, float seconds) {
    // At least one step, so a zero duration still makes one move to the end point and never
    // divides by zero. A drag of 0.5 s makes 30 moves, the last with t = 1, so the touch is
    // already at the target before release.
    int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
    touchDown(from);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from + (to - from) * t);
        frames(1);
    }
    touchUp(to);
    frames(1);
}

bool GameFixture::dragNode(const std::string& fromPath, const std::string& toPath, float seconds) {
    Node* a = find(fromPath);
    Node* b = find(toPath);
    if (!a || !b) return false;
    // Both centres are read before the press, because the drag itself may move the nodes.
    Vec2 from = worldCentre(a), to = worldCentre(b);
    dragWorld(from, to, seconds);
    return true;
}

void GameFixture::pressBack() {
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    events->dispatchKey(KeyCode::Back, true);
    events->dispatchKey(KeyCode::Back, false);
}

std::string GameFixture::scene() const { return mivoCurrentSceneName(); }

Node* GameFixture::runningScene() const { return Director::getInstance()->getRunningScene(); }

namespace {
// Compares names from the last part upwards through direct parents: "di/agree" needs a node
// "agree" whose parent is "di". Ancestors above the first part are not checked, and running out of
// parents early is a mismatch.
bool pathEndsWith(Node* node, const std::vector<std::string>& parts) {
    Node* n = node;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!n || n->getName() != *it) return false;
        n = n->getParent();
    }
    return true;
}
// Drawing order from the top: children in reverse, each subtree before its parent. With
// `visibleOnly`, hidden subtrees are skipped (a node counts only with all its ancestors visible).
Node* findFromTop(Node* node, const std::vector<std::string>& parts, bool visibleOnly) {
    if (visibleOnly && !node->isVisible()) return nullptr;
    const auto& children = node->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Node* hit = findFromTop(it->get(), parts, visibleOnly)) return hit;
    return pathEndsWith(node, parts) ? node : nullptr;
}

// Empty parts are kept: "a/" gives "a" and "". An empty path would give one empty part that
// matches unnamed nodes, which is why the callers reject it first.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t p = 0;
    while (true) {
        size_t at = path.find('/', p);
        parts.push_back(path.substr(p, at == std::string::npos ? std::string::npos : at - p));
        if (at == std::string::npos) break;
        p = at + 1;
    }
    return parts;
}
}  // namespace

Node* GameFixture::find(const std::string& path) const {
    Node* root = runningScene();
    if (!root || path.empty()) return nullptr;
    return findFromTop(root, splitPath(path), true);
}

Node* GameFixture::findAny(const std::string& path) const {
    Node* root = runningScene();
    if (!root || path.empty()) return nullptr;
    return findFromTop(root, splitPath(path), false);
}

// The cast holds only while the engine installed by setUpPlatform is in place.
RecordingAudioEngine& GameFixture::audio() { return *static_cast<RecordingAudioEngine*>(AudioEngine::get()); }

FakeTransport& GameFixture::http() { return *http_; }

// Counts lines, not occurrences, and the "[tag] " prefix is searched too.
size_t GameFixture::countLogs(const std::string& needle) const {
    size_t n = 0;
    for (const auto& line : logs_)
        if (line.find(needle) != std::string::npos) ++n;
    return n;
}

// Writes under the fixture folder even when the art pack is the resource root, and replaces a file
// of the same name.
void GameFixture::writeFile(const std::string& relPath, const std::string& content) {
    fs::path full = fs::path(fixtureRoot_) / relPath;
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << content;
}

void GameFixture::writeLayout(const std::string& relPath, const std::string& rootJson) {
    // The root text is pasted in unchecked, so it must be a complete JSON value.
    writeFile(relPath, R"({"format": "mivo-layout", "version": 1, "root": )" + rootJson + "}");
}

void GameFixture::writePicture(const std::string& relPath, int w, int h) {
    auto image = Image::create(w, h);
    ASSERT_NE(image, nullptr);
    uint8_t* px = image->getData();
    // Every byte at 255 gives a plain white picture.
    for (size_t i = 0; i < image->getDataLen(); ++i) px[i] = 255;
    fs::path full = fs::path(fixtureRoot_) / relPath;
    fs::create_directories(full.parent_path());
    ASSERT_TRUE(image->saveToPNG(full.string()));
}

// The three targets do not overlap, so a tap at a centre meets just one: "agree" spans x 50 to
// 210, "disagree" 290 to 450, and the link lies above both at y 200 to 240, while they end at 115.
void GameFixture::writeConsentLayout() {
    writeLayout("yinsizhengce_res/yinsi_view_shu.csb", R"({
      "kind": "node", "name": "yinsi", "size": [680, 1024],
      "children": [
        {"kind": "node", "name": "di", "position": [340, 512], "anchor": [0.5, 0.5], "size": [500, 400],
         "children": [
           {"kind": "node", "name": "agree", "position": [130, 80], "anchor": [0.5, 0.5], "size": [160, 70]},
           {"kind": "node", "name": "disagree", "position": [370, 80], "anchor": [0.5, 0.5], "size": [160, 70]},
           {"kind": "node", "name": "yinsi_lianjie", "position": [250, 220], "anchor": [0.5, 0.5], "size": [300, 40]}
         ]}
      ]})");
}
