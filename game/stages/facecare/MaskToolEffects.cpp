// What every face-care tool does on the face while it is dragged, and the steps of a drop end.
#include <cstdlib>

#include "core/Action.h"
#include "painting/MivoDrawManager.h"
#include "render/Sprite.h"
#include "stages/facecare/MaskToolView.h"
#include "state/MivoSoundManager.h"

using namespace petal;

// One tool's work: where on its copy it acts (the touch location plus (ax·w + bx, ay·h + by)·s,
// with w × h the copy's content size and s its scale), what each move does there, and its own step
// when the finger lifts.
struct MaskToolView::Effect {
    // Compared with the name of the dragged tray node.
    const char* name;
    float ax, bx, ay, by;
    // p is the tool's working point and at is the bare finger position, which only dipSponge uses.
    void (MaskToolView::*move)(const Effect& e, const Vec2& p, const Vec2& at);
    void (MaskToolView::*end)();  // null: none
    const char* picture;          // the drop a pop-in adds, or the slice a fruit slice lays
};

namespace {
// Opacity doubles as the state of a wet spot: 1 is dry, 255 is wet, and values between mean a fade
// is running. Wetting starts only at 1 or below and drying only at 255, so a spot in mid-fade is
// left alone by both.
constexpr uint8_t kFaint = 1;
constexpr uint8_t kShown = 255;
constexpr uint8_t kFadingIn = 2;
constexpr uint8_t kDrying = 254;
constexpr float kFade = 0.5f;
constexpr float kDropRun = 1.0f;
constexpr float kDropFall = 100.0f;
constexpr int kDirtMoves = 10;   // the dirt goes on the move after this many
constexpr int kCreamMoves = 5;   // the cream blob fades on the move after this many
constexpr float kSlideTime = 1.5f;
constexpr float kSlideDrop = 1000.0f;
constexpr float kBasinJumpHeight = 20.0f;
// The texture a slice sprite gets once its fruit has slid off.
constexpr const char* kEmptySpot = "alpha0";

// The fruit-slice spots over the two eyes and where each slice lies when its spot is empty.
struct EyeSpot {
    // area is the node tested for a hit, slice the sprite that shows the fruit, and home the place
    // that sprite returns to after sliding off.
    const char* area;
    const char* slice;
    Vec2 home;
};
const EyeSpot kEyeSpots[] = {
    {"shuiguo1", "alpha0_70", Vec2(277.78f, 627.2f)},
    {"shuiguo2", "alpha0_71", Vec2(520.94f, 624.64f)},
};
}  // namespace

// Finds a tool's row by its exact name, so "haimian" and "haimian2" stay apart. The table is
// static, which keeps a returned pointer valid after the drag has ended. A tool without a row gets
// null and is merely dragged.
const MaskToolView::Effect* MaskToolView::effectOf(const std::string& name) {
    using T = MaskToolView;
    static const Effect kEffects[] = {
        {"pentou1", -0.5f, 0, 0, 0, &T::spray, &T::endSprayer, "3/lianshi.png"},
        {"maojin", -0.5f, 0, 0.5f, -30, &T::towel, nullptr, nullptr},
        {"mianmopu", 0, 0, 0, 0, &T::paint, nullptr, nullptr},
        {"haimian_0001_1_1", 0, 0, 0, 0, &T::wetSponge, nullptr, nullptr},
        {"haimian", 0, 0, 0, 0, &T::dipSponge, &T::endSponge, nullptr},
        {"shuiguo1", 0, 0, 0, 0, &T::laySlice, nullptr, "3/shuiguopian_4.png"},
        {"shuiguo2", 0, 0, 0, 0, &T::laySlice, nullptr, "3/shuiguopian_3.png"},
        {"shuiguo3", 0, 0, 0, 0, &T::laySlice, nullptr, "3/shuiguopian_2.png"},
        {"shuiguo4", 0, 0, 0, 0, &T::laySlice, nullptr, "3/shuiguopian_1.png"},
        {"yanshuang", -1, -50, 1, -5, &T::eyeCream, &T::endEyeCream, nullptr},
        {"qudoubi", -0.5f, 0, 0.5f, 0, &T::pimplePen, nullptr, nullptr},
        {"mianbang", -1, 0, 1, 0, &T::swab, nullptr, nullptr},
        {"chungao", -0.5f, 0, 0.5f, -70, &T::paint, nullptr, nullptr},
        {"chuncai", -0.5f, 0, 0.5f, -70, &T::lipGloss, nullptr, "3/shi.png"},
        {"mianmo1", -0.5f, 0, 0.5f, -50, &T::paint, nullptr, nullptr},
        {"mianmo2", -0.5f, 0, 0.5f, -50, &T::paint, nullptr, nullptr},
        {"mianmo3", -0.5f, 0, 0.5f, -50, &T::paint, nullptr, nullptr},
        {"mianmo4", -0.5f, 0, 0.5f, -50, &T::paint, nullptr, nullptr},
        {"hufu1", -0.5f, 50, 0.5f, -120, &T::paint, &T::endSkincare, nullptr},
        {"hufu2", -0.5f, 50, 0.5f, -120, &T::paint, &T::endSkincare, nullptr},
        {"hufu3", -0.5f, 50, 0.5f, -120, &T::paint, &T::endSkincare, nullptr},
        {"hufu4", -0.5f, 50, 0.5f, -120, &T::paint, &T::endSkincare, nullptr},
        {"haimian2", -0.5f, 50, 0.5f, -80, &T::slideSlices, nullptr, nullptr},
    };
    for (const Effect& row : kEffects)
        if (name == row.name) return &row;
    return nullptr;
}

// Shifts the touch to the part of the picture that does the work. For the towel with a 200 x 100
// copy at scale 0.5 and a touch at (300, 400), x is 300 + (-100 + 0) * 0.5 = 250 and y is 400 +
// (50 - 30) * 0.5 = 410. The x scale serves both axes.
Vec2 MaskToolView::workingPoint(const Effect& e, const Vec2& at) const {
    Sprite* copy = getDropingView();
    if (!copy) return at;
    Size size = copy->getContentSize();
    float s = copy->getScaleX();
    return Vec2(at.x + (e.ax * size.width + e.bx) * s, at.y + (e.ay * size.height + e.by) * s);
}

void MaskToolView::onToolDropMoved(Touch* touch) {
    Node* drop = getDropNode();
    if (!drop || !touch) return;
    Vec2 at = touch->getLocation();
    // The effect runs before the copy moves and may end the drag or remove the copy, so drop and
    // the copy must not be assumed to be current after this call.
    if (const Effect* e = effectOf(drop->getName())) (this->*e->move)(*e, workingPoint(*e, at), at);
    // The copy follows the finger; a laid slice or a dipped sponge has no copy left to follow.
    onDropMove(touch);
}

void MaskToolView::onToolDropEnded(Touch* touch) {
    Node* drop = getDropNode();
    // A laid fruit slice has already cleared the drop node, so lifting the finger afterwards stops
    // here, with no sound and no flight home.
    if (!drop) return;
    finishIfComplete();
    MivoSoundManager::getInstance()->onRandomEffect();
    if (const Effect* e = effectOf(drop->getName()); e && e->end) (this->*e->end)();
    if (getDropingView()) {
        onDropEnd(touch);
    } else {
        setDropNode(nullptr);  // the dipped dry sponge: nothing flies home, it stays hidden
    }
}

// --- moves ------------------------------------------------------------------------------------

void MaskToolView::paintAt(const Vec2& p) { MivoDrawManager::getInstance()->onDrawMoved(p); }

void MaskToolView::paint(const Effect&, const Vec2& p, const Vec2&) { paintAt(p); }

// Paints, wears off the dirt and wets the spots under the nozzle, all in the same move.
void MaskToolView::spray(const Effect& e, const Vec2& p, const Vec2&) {
    paintAt(p);
    if (Node* dirt = face("zangni"); hits(dirt, p)) {
        // The old count is compared: the first ten hits see 0 to 9, and the eleventh sees 10 and
        // hides the dirt.
        if (dirtCount++ >= kDirtMoves) dirt->setVisible(false);
    }
    Node* wet = face("shi");
    if (!wet) return;
    for (const auto& spot : wet->getChildren()) {
        if (spot->getOpacity() > kFaint || !hits(spot.get(), p)) continue;
        popIn(spot.get());
        // Only spots named "shi" get a drop running down; the others just pop in.
        if (spot->getName() == "shi") addRunningDrop(spot.get(), e.picture);
    }
}

void MaskToolView::towel(const Effect&, const Vec2& p, const Vec2&) {
    Node* wet = face("shi");
    if (!wet) return;
    // Drying clears the spot's own children, not the list this loop walks.
    for (const auto& spot : wet->getChildren())
        if (spot->getOpacity() == kShown && hits(spot.get(), p)) dryOff(spot.get());
}

void MaskToolView::eyeCream(const Effect&, const Vec2& p, const Vec2&) {
    paintAt(p);
    Node* blob = face("yanshuang");
    if (!hits(blob, p)) return;
    // Hits one to five see counts 0 to 4; the sixth sees 5 and starts the fade.
    if (creamCount++ >= kCreamMoves) blob->runAction(FadeTo::create(kFade, 0));
}

// Pops a pimple and lets its water grow from nothing. The two are siblings paired by tag: a
// "doudou" with tag 3 brings out the "doudoushui" with tag 3.
void MaskToolView::pimplePen(const Effect&, const Vec2& p, const Vec2&) {
    Node* pimples = face("doudou");
    if (!pimples) return;
    for (const auto& pimple : pimples->getChildren()) {
        if (pimple->getName() != "doudou" || !hits(pimple.get(), p)) continue;
        pimple->setVisible(false);
        for (const auto& water : pimples->getChildren()) {
            if (water->getName() != "doudoushui" || water->getTag() != pimple->getTag()) continue;
            water->setVisible(true);
            water->setScale(0.0f);
            water->runAction(ScaleTo::create(kFade, 1.0f));
        }
    }
}

// The counterpart of pimplePen: water is wiped away only when the pimple with the same tag is
// already hidden.
void MaskToolView::swab(const Effect&, const Vec2& p, const Vec2&) {
    Node* pimples = face("doudou");
    if (!pimples) return;
    for (const auto& water : pimples->getChildren()) {
        if (water->getName() != "doudoushui" || !hits(water.get(), p)) continue;
        for (const auto& pimple : pimples->getChildren()) {
            if (pimple->getName() != "doudou" || pimple->getTag() != water->getTag() || pimple->isVisible()) continue;
            water->runAction(Sequence::create({FadeTo::create(kFade, 0), Hide::create()}));
        }
    }
}

// Dries the lips only when they are fully wet, so further moves during the fade do not restart it.
void MaskToolView::wetSponge(const Effect&, const Vec2& p, const Vec2&) {
    Node* lips = face("mouth_shi");
    if (lips && lips->getOpacity() == kShown && hits(lips, p)) dryOff(lips);
}

void MaskToolView::lipGloss(const Effect& e, const Vec2& p, const Vec2&) {
    paintAt(p);
    if (Node* flakes = face("mouth_pi"); hits(flakes, p)) flakes->setVisible(false);
    Node* wet = face("mouth_shi");
    // Lips that are wet or still fading in are skipped; otherwise each move would add another
    // running drop.
    if (!wet || wet->getOpacity() > kFaint || !hits(wet, p)) return;
    popIn(wet);
    addRunningDrop(wet, e.picture);
}

// Lays the fruit on the first eye spot hit. The picture comes from the tool and the sprite from
// the spot, so any of the four fruits fits either eye. The return matters: the drag is over, and
// one fruit must not fill both spots.
void MaskToolView::laySlice(const Effect& e, const Vec2& p, const Vec2&) {
    for (const EyeSpot& spot : kEyeSpots) {
        if (!hits(face(spot.area), p)) continue;
        if (auto* slice = dynamic_cast<Sprite*>(face(spot.slice))) slice->setTexture(e.picture);
        if (Node* lids = face("biyan")) lids->setVisible(true);
        endDragNow();
        return;
    }
}

// Wipes slices off while painting. There is no return after a hit, so one move can clear both
// eyes, and touching either opens the lids.
void MaskToolView::slideSlices(const Effect&, const Vec2& p, const Vec2&) {
    paintAt(p);
    for (const EyeSpot& spot : kEyeSpots) {
        if (!hits(face(spot.area), p)) continue;
        if (Node* slice = face(spot.slice)) slideOff(slice, spot.home);
        if (Node* lids = face("biyan")) lids->setVisible(false);
    }
}

void MaskToolView::dipSponge(const Effect&, const Vec2&, const Vec2& at) {
    // Dipping happens while the dry sponge is still carried; afterwards the finger only rests.
    if (!getDropingView()) return;
    Node* basin = trayPart("tool4", "haimian_0001_1_1");
    if (!hits(basin, at)) return;
    // Records that the sponge has been dipped; the steps below show it by fading out the tray's
    // "head" node and making the wet sponge hop.
    spongeWet = true;
    if (Node* water = trayPart("tool4", "head")) {
        water->stopAllActions();
        water->setOpacity(kFaint);
    }
    basin->setOpacity(kShown);
    // A hop or fade still running would overwrite the state set here. The new jump ends where it
    // starts, so the sponge hops in place until stopped.
    basin->stopAllActions();
    basin->runAction(RepeatForever::create(JumpTo::create(kFade, basin->getPosition(), kBasinJumpHeight, 1)));
    // Only the copy goes; the drop node stays set, so lifting the finger still reaches
    // onToolDropEnded, runs endSponge and takes the branch without a copy.
    removeCopy();
}

// --- drop ends --------------------------------------------------------------------------------

void MaskToolView::endSponge() { MivoDrawManager::getInstance()->onDrawEnd(); }

// Silences the sprayer's looping sound, which would otherwise play on after the finger lifts.
void MaskToolView::endSprayer() { MivoSoundManager::getInstance()->onStopLoopEffect(kSprayerSound); }

void MaskToolView::endEyeCream() { fadeAndRestore(face("yanshuangtouming"), kBareEyeCream); }

// Uses the mask layer and its bare picture, where endEyeCream uses the eye cream layer; the four
// skincare tools share this step.
void MaskToolView::endSkincare() { fadeAndRestore(face("mianmo"), kBareMask); }

// --- layer changes ----------------------------------------------------------------------------

void MaskToolView::popIn(Node* node) {
    // The remainder is 0, 1 or 2, so the scale is 0.5, 0.6 or 0.7.
    node->setScale(static_cast<float>(std::rand() % 3 + 5) / 10.0f);
    // Starting at 2, just above the dry value, keeps the next move from popping the spot in again.
    node->setOpacity(kFadingIn);
    node->runAction(FadeTo::create(kFade, kShown));
}

// Adds a drop that falls and fades for 1 s, then jumps back and repeats without end. On a 60 x 40
// node it starts at (30, 20) and falls to (30, -80). It lives as a child of the node until dryOff
// removes the children.
void MaskToolView::addRunningDrop(Node* node, const char* picture) {
    auto drop = Sprite::create(picture);
    if (!drop) return;
    Size size = node->getContentSize();
    Vec2 start(size.width * 0.5f, size.height * 0.5f);
    drop->setPosition(start);
    node->addChild(drop.get());
    Sprite* d = drop.get();
    auto back = CallFunc::create([d, start] {
        d->setPosition(start);
        d->setOpacity(kShown);
    });
    drop->runAction(RepeatForever::create(Sequence::create(
        {Spawn::create({MoveTo::create(kDropRun, start - Vec2(0, kDropFall)), FadeTo::create(kDropRun, 0)}), back})));
}

void MaskToolView::dryOff(Node* node) {
    // 254 is just below the fully wet value, so the towel or sponge does not start a second fade
    // on its next move.
    node->setOpacity(kDrying);
    node->runAction(FadeTo::create(kFade, kFaint));
    const std::string& name = node->getName();
    // These are the names that receive running drops. The drops loop forever, so they have to be
    // removed; they go at once while the spot is still fading.
    if (name == "shi" || name == "mouth_shi") node->removeAllChildren();
}

void MaskToolView::fadeAndRestore(Node* node, const char* picture) {
    if (!node) return;
    // The callback runs half a second later, so it keeps its own copy of the file name.
    std::string file = picture;
    node->runAction(Sequence::create({FadeTo::create(kFade, 0), CallFunc::create([node, file] {
                                          // Opacity returns in the same callback that swaps the
                                          // picture, so the painted layer fades out and the bare
                                          // one is in place at full strength, ready for new
                                          // painting.
                                          node->setOpacity(kShown);
                                          if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->setTexture(file);
                                          MivoDrawManager::getInstance()->clearDrawImage(file);
                                      })}));
}

// Lets a slice fall 1000 units in 1.5 s, empties its texture, and only then puts it back. Going to
// the fixed home rather than up by 1000 keeps offsets from adding up, and the sprite is ready for
// another fruit.
void MaskToolView::slideOff(Node* slice, const Vec2& home) {
    auto* sprite = dynamic_cast<Sprite*>(slice);
    slice->runAction(Sequence::create({MoveBy::create(kSlideTime, Vec2(0, -kSlideDrop)), CallFunc::create([slice, sprite, home] {
                                           if (sprite) sprite->setTexture(kEmptySpot);
                                           slice->setPosition(home);
                                       })}));
}

// Ends a drag while the finger is still down. Clearing the drop node is what makes the later moves
// and the lift do nothing; dipSponge, which still needs the lift, calls only removeCopy.
void MaskToolView::endDragNow() {
    setDropNode(nullptr);
    removeCopy();
}
