// The makeup tray: five pages of pencils, brushes, mascaras, the lipstick, the eyeliner, palettes,
// colour boxes and the box of eye-colour lenses. Tapping a tool opens its swatch strip (or plays
// a hint, or applies a lens); a colour chosen in the strip makes its tool hop with the colour on
// its tip; pulling a tool up paints with it on the face (MakeUpToolEffects.cpp).
#pragma once

#include <string>
#include <vector>

#include "tools/MoveToolView.h"

class MakeUpView;

class MakeUpToolView : public MoveToolView {
public:
    MIVO_CREATE_FUNC(MakeUpToolView)

    static constexpr int32_t kPages = 5;
    // A hint hop: a jump on the spot.
    static constexpr float kHopDuration = 0.5f;
    static constexpr float kHopHeight = 50.0f;
    // A shadow hidden by a tap hint comes back after this.
    static constexpr float kShadowReturnDelay = 0.5f;
    static constexpr const char* kBrushSound = "shua.mp3";

    void onRun() override;
    void onExit() override;

    void onToolClick(petal::Touch* touch) override;
    void onDecodePage() override;
    bool onToolDropBegan(petal::Touch* touch) override;
    void onToolDropMoved(petal::Touch* touch) override;
    void onToolDropEnded(petal::Touch* touch) override;
    void onDropEndCallBack(petal::Touch* touch) override;

    // On every page: a child named `name` is shown when `closed`, its twin `name` + "kai" otherwise.
    void onToolState(const std::string& name, bool closed);
    // Makes the tool `name` hop until the next hint stop, with the current colour on its tip.
    void onJumpTool(const std::string& name);

    // Shows on the face parts the pictures the painting engine has kept from an earlier visit.
    void showKeptPainting(petal::Node* face) const;

private:
    MakeUpView* stageView() const;
    petal::Node* stagePart(const char* name) const;  // a part under the stage's "face"
    petal::Node* pagePath(const char* page, const char* tool) const;
    // The tool's "flag" gets a fresh picture `file` (the old ones go).
    static void setTip(petal::Node* tool, const std::string& file);
    // One hop on the spot.
    static void hopOnce(petal::Node* tool);
    // Hides `shadows` and shows them again after kShadowReturnDelay.
    void hideShadowsForAWhile(std::vector<petal::Node*> shadows);
    void onBoxHint(petal::Node* box, const char* brush);
    void onPencilBoxHint(petal::Node* box);
    void onLens(petal::Node* lens);
};
