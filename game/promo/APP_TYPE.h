// One promoted app of the publisher, as the app-list service sends it, with its downloaded icon.
#pragma once

#include <cstdint>
#include <string>

#include "core/Ref.h"
#include "render/Image.h"
#include "render/Texture.h"

struct APP_TYPE {
    int32_t app_id = 0;        // 0 when the service sent none (or no 32-bit integer)
    std::string app_name;      // display name; names the icon node in the walls and the icon request
    std::string app_link;      // handed to the host on a tap; the text after its first "=" is the package
    std::string app_image;     // URL of the icon picture
    std::string ac_image2;     // promotional pictures: stored, shown by no view
    std::string ac_image1;
    // Null until the icon's download has succeeded. A body that did not decode leaves an empty
    // picture (0 x 0): a wall shows an empty sprite for it and must not divide by its size.
    petal::RefPtr<petal::Image> icon;
    // The icon as a texture, made the first time a wall shows it and shared by every wall after
    // (one copy and one upload per icon, not one per slot and opening). Null until then.
    mutable petal::RefPtr<petal::Texture> iconTexture;
};
