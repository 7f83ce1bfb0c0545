// The dress-up stage: the girl (wearing the captured face) in the middle, the tray of category
// buttons along the bottom and the item strip at the right edge. Choosing an item puts it on the
// girl at once with a burst.
#pragma once

#include <cstdint>

#include "photo/SaveFaceView.h"

class DressListView;
class DressToolView;

class DressView : public SaveFaceView {
public:
    MIVO_CREATE_FUNC(DressView)

    void onRun() override;

    // The dressing operations: the stored item of each category on the girl, with the burst when
    // `withEffect`. A stored number below 0 wears nothing.
    void addXieZi(bool withEffect);
    void addTouShi(bool withEffect);
    void addErHuan(bool withEffect);
    void addLianYiQun(bool withEffect);
    void addXiangLian(bool withEffect);
    void addTouFa(bool withEffect);
    void addShouChi(bool withEffect);
    // The dressing operation of a DRESS_LIST category; other values do nothing.
    void addDressItem(int32_t list, bool withEffect);

    // Fills the strip with a category (always rebuilt and slid in).
    void onAddList(int32_t list);

    DressListView* getDressListView() const { return dressListView; }
    DressToolView* getDressToolView() const { return dressToolView; }

protected:
    void wear(int32_t list, bool withEffect);

    DressListView* dressListView = nullptr;
    DressToolView* dressToolView = nullptr;
};
