// The makeup stage: the girl's face with the parts the tools paint, the tool tray along the bottom
// and the swatch strip at the right edge, which shows one category at a time.
#pragma once

#include <string>

#include "photo/SaveFaceView.h"

class MakeUpListView;
class MakeUpToolView;

class MakeUpView : public SaveFaceView {
public:
    MIVO_CREATE_FUNC(MakeUpView)

    void onRun() override;

    // The open category (a MAKE_UP_LIST value), or -1.
    virtual int32_t getCurrentList() const { return currentList; }
    virtual void setCurrentList(int32_t list) { currentList = list; }

    // Shows the eye colour of MivoData YanJing, with a burst of stars when `withEffect`.
    void addYanJing(bool withEffect);
    // Opens the strip for `list`, or slides it out when it shows that category already.
    void onAddList(int32_t list);
    // Points the player at the tray tool `name` (a colour has been chosen for it).
    void onJumpTool(const std::string& name);

    MakeUpListView* getMakeUpListView() const { return makeUpListView; }
    MakeUpToolView* getMakeUpToolView() const { return makeUpToolView; }
    // A part under "face" (what the tools paint), or null.
    petal::Node* facePart(const char* name) const;

protected:
    // Face parts whose picture the painting engine still holds from an earlier visit show it, and
    // the eyes the chosen colour.
    void showKeptPainting();

    MakeUpListView* makeUpListView = nullptr;
    MakeUpToolView* makeUpToolView = nullptr;
    int32_t currentList = -1;
};
