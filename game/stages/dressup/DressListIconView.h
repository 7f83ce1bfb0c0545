// One item of the dress-up strip: choosing it stores the item and puts it on the girl.
#pragma once

#include "stages/common/MivoListIconView.h"

class DressListIconView : public MivoListIconView {
public:
    MIVO_CREATE_FUNC(DressListIconView)

    void onClick() override;
};
