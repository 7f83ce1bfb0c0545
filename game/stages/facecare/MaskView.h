// The face-care stage: the girl's face with every layer the face-care tools act on (dirt, wet
// spots, pimples and their water, the lips and their flakes, the mask and eye-cream layers, the
// fruit-slice spots over the eyes, closed eyelids, eye patches and dark circles), the stage
// background, and the face-care tray above the face. The view itself only takes the eye patches
// off when they are tapped; the tray finds the other layers by name under this view's UI node.
#pragma once

#include "framework/MivoBaseView.h"

class MaskToolView;

class MaskView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(MaskView)

    void onRun() override;
    // A touch on an eye patch claims it; lifting the finger (wherever it is) takes the patch off.
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    // A face layer: a direct child of the UI node with that name, or null.
    petal::Node* getFacePart(const char* name) const;
    MaskToolView* getToolView() const { return toolView; }

private:
    MaskToolView* toolView = nullptr;  // owned by this view's child list
};
