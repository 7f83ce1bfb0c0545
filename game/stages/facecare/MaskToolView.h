// The face-care tray: eight pages of tools (sprayer, towel, pimple pen, cotton swab, the sponges
// and the water basin, lip balm and gloss, mask applicator and brushes, fruit slices, skincare
// brushes, eye cream) dragged onto the face of the MaskView that owns the tray.
//
// Picking a tool up makes its dragged copy, arms the painting surface the tool works on and marks
// the tool's group; the stage is finished at the first drop after every one of the fourteen groups
// has been picked up. While a tool is dragged it acts at its working point on the copy (the
// nozzle, the brush tip) on the face layers it passes; lifting the finger ends the stroke and flies
// the copy home. The sponge puzzle: the wet sponge can only be taken after the dry sponge has been
// dipped into the basin, and turning the page puts the dry sponge back.
//
// The definitions are split by concern: MaskToolView.cpp holds the tray itself (layout, pick-up,
// taps, pages, completion), MaskToolEffects.cpp what every tool does on the face.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/MoveToolView.h"

class MaskToolView : public MoveToolView {
public:
    MIVO_CREATE_FUNC(MaskToolView)

    // The tray's layout file.
    static constexpr const char* kLayout = "Scene3_tool.csb";
    // The tool groups whose first pick-up counts toward finishing the stage.
    static constexpr int kGroups = 14;
    // The sprayer's loop sound, and the pictures of the bare mask and eye-cream layers (what a
    // stroke's end or leaving the stage restores).
    static constexpr const char* kSprayerSound = "pentou.mp3";
    static constexpr const char* kBareMask = "3/mianmotouming.png";
    static constexpr const char* kBareEyeCream = "3/3.png";

    void onRun() override;
    // Restores the face-mask picture for the next visit; a sprayer still sounding stops.
    void onExit() override;
    bool onToolDropBegan(petal::Touch* touch) override;
    void onToolDropMoved(petal::Touch* touch) override;
    void onToolDropEnded(petal::Touch* touch) override;
    void onToolClick(petal::Touch* touch) override;
    void onDropEndCallBack(petal::Touch* touch) override;
    void onDecodePage() override;

    const std::array<bool, kGroups>& getStepDone() const { return stepDone; }
    int32_t getDirtCount() const { return dirtCount; }
    int32_t getCreamCount() const { return creamCount; }
    bool getSpongeWet() const { return spongeWet; }

private:
    struct PickUp;  // one row of the pick-up table (MaskToolView.cpp)
    struct Effect;  // one row of the effect table (MaskToolEffects.cpp)
    static const PickUp* pickUpOf(const std::string& name);
    static const Effect* effectOf(const std::string& name);

    // --- the tray (MaskToolView.cpp) ---
    // A face layer of the owning view, or null.
    petal::Node* face(const char* name) const;
    // A node of a tray page ("tool4" ...), or null.
    petal::Node* trayPart(const char* page, const char* name) const;
    // Stops the hint jumps (tools back home), ends any gray flash white and shows what a hint hid.
    void stopHints();
    // Jumps the node once on the spot and hides the first child of `page` tagged `tag` for 0.5 s.
    void hint(petal::Node* node, petal::Node* page, int tag);
    void finishIfComplete();
    // Pick-up steps of single tools.
    void pickUpSprayer(petal::Sprite* copy);
    void pickUpEyeCream(petal::Sprite* copy);
    void pickUpSwab(petal::Sprite* copy);
    void pickUpDrySponge(petal::Sprite* copy);
    void pickUpWetSponge(petal::Sprite* copy);
    void pickUpBrush(petal::Sprite* copy);

    // --- the effects (MaskToolEffects.cpp) ---
    // Where the dragged tool acts, for the touch at `at`.
    petal::Vec2 workingPoint(const Effect& effect, const petal::Vec2& at) const;
    void paintAt(const petal::Vec2& p);
    bool hits(petal::Node* node, const petal::Vec2& p) const { return node && getIsClickNode(node, p); }
    // Effects of one move at the working point `p` (the touch itself at `at`).
    void spray(const Effect& e, const petal::Vec2& p, const petal::Vec2& at);
    void towel(const Effect& e, const petal::Vec2& p, const petal::Vec2& at);
    void paint(const Effect& e, const petal::Vec2& p, const petal::Vec2& at);
    void eyeCream(const Effect& e, const petal::Vec2& p, const petal::Vec2& at);
    void pimplePen(const Effect& e, const petal::Vec2& p, const petal::Vec2& at);
    void swab(const Effect& e, const petal::Vec2& p, const petal::Vec2& at);
    void wetSponge(const Effect& e, const petal::Vec2& p, const petal::Vec2& at);
    void lipGloss(const Effect& e, const petal::Vec2& p, const petal::Vec2& at);
    void laySlice(const Effect& e, const petal::Vec2& p, const petal::Vec2& at);
    void slideSlices(const Effect& e, const petal::Vec2& p, const petal::Vec2& at);
    void dipSponge(const Effect& e, const petal::Vec2& p, const petal::Vec2& at);
    // Steps of a drop end.
    void endSponge();
    void endSprayer();
    void endEyeCream();
    void endSkincare();
    // A faint layer comes up under the tool: random size 0.5 ... 0.7, then fades in from opacity 2.
    void popIn(petal::Node* node);
    // A drop of `picture` that runs down the node and fades, over and over.
    void addRunningDrop(petal::Node* node, const char* picture);
    // A shown layer dries off: fades to opacity 1, its running drops removed.
    void dryOff(petal::Node* node);
    // A painted layer fades out, then shows its file's picture again, unpainted.
    void fadeAndRestore(petal::Node* node, const char* picture);
    // A slice slides down off its eye, then its spot is empty again at `home`.
    void slideOff(petal::Node* slice, const petal::Vec2& home);
    // Ends the drag at once: no drop node, no copy.
    void endDragNow();

    std::array<bool, kGroups> stepDone{};
    int32_t dirtCount = 0;
    int32_t creamCount = 0;
    bool spongeWet = false;
    // Nodes flashed from gray by a tap, whitened when the hints stop; nodes a hint has hidden for a
    // moment, shown again when the hints stop. All are nodes of the tray's own layout.
    std::vector<petal::Node*> flashed;
    std::vector<petal::Node*> hintHidden;
};
