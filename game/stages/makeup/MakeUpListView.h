// The makeup stage's item strip: builds the swatches of a category from the catalogue.
#pragma once

#include "stages/common/MivoListView.h"

class MakeUpListView : public MivoListView {
public:
    MIVO_CREATE_FUNC(MakeUpListView)

    void onRun() override;
    // Builds the swatches of `list` (a MAKE_UP_LIST value; others give an empty strip) and slides
    // the strip in, scrolled from its end to its start.
    void onAddList(int32_t list);
};
