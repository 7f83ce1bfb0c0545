// The item strip of the dress-up stage: the icons of one category from the catalogue.
#pragma once

#include <cstdint>

#include "stages/common/MivoListView.h"

class DressListView : public MivoListView {
public:
    MIVO_CREATE_FUNC(DressListView)

    void onRun() override;
    // Rebuilds the strip with the icons of a DRESS_LIST category (empty for other values) and
    // slides it in, also when it shows that category already.
    void onAddList(int32_t list);
};
