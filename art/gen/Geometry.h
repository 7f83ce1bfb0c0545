// Where the girl's face and its parts lie, in the root space (y up) of the face-care and makeup
// layouts, and where the dress-up girl's item holders lie in her own space. Pictures and layouts
// are both built from these numbers.
#pragma once

namespace mivo::artgen::geo {

struct Box {
    double cx, cy, w, h;
};

// Eye centres: where the second sponge puts the fruit slices back.
constexpr double kEyeLX = 277.78, kEyeLY = 627.2;
constexpr double kEyeRX = 520.94, kEyeRY = 624.64;
constexpr double kMidX = (kEyeLX + kEyeRX) / 2;
constexpr double kEyeY = (kEyeLY + kEyeRY) / 2;

constexpr Box kFace{kMidX, 640, 540, 680};  // the makeup "face" node (anchor 0.5, 0.5)
constexpr Box kEyes{kMidX, kEyeY, 400, 140};
// The liner's wing, the closed lids' long outer lashes and the shadow's wing reach past the eyes'
// box; each part's box holds its drawing whole, with a clear border.
constexpr Box kLiner{kMidX, kEyeY, 460, 140};
constexpr Box kClosedEyes{kMidX, kEyeY, 480, 140};
constexpr Box kLashes{kMidX, kEyeY + 14, 470, 170};
constexpr Box kLids{kMidX, kEyeY + 34, 460, 120};
constexpr Box kBrows{kMidX, 716, 440, 90};
constexpr Box kCheeks{kMidX, 528, 540, 140};
constexpr Box kMouth{kMidX, 450, 180, 100};
constexpr Box kMask{kMidX, 652, 500, 640};
constexpr Box kUnderEye{kMidX, 574, 440, 90};
constexpr Box kDarkCircles{kMidX, 580, 420, 60};
constexpr Box kDirt{kMidX, 600, 460, 520};
constexpr Box kHairBack{kMidX, 585, 700, 950};  // long hair, cut off behind the bust
constexpr Box kHairFront{kMidX, 905, 640, 300};
constexpr Box kBust{kMidX, 250, 700, 300};

// Dress-up girl, in the space of the node "girl" (420 x 960, anchor 0.5, 0.5). Each item box holds
// every worn picture of its category whole, with a clear border.
constexpr double kGirlW = 420, kGirlH = 960;
constexpr double kFaceScale = 160.0 / 540.0;
constexpr Box kGirlFace{210, 800, 160, 680 * kFaceScale};
constexpr Box kShoe{210, 64, 210, 130};
constexpr Box kDress{210, 463, 300, 450};
constexpr Box kNeck{210, 668, 140, 100};
constexpr Box kEarring{210, 745, 220, 90};
constexpr Box kHair{210, 830, 320, 384};
constexpr Box kHeadwear{210, 946, 240, 134};
// Her hands rest at her hips, kHandDX either side of the centre line; the held item is centred
// beside the right hand.
constexpr double kHandDX = 104, kHandY = 478;
constexpr Box kHand{210 + kHandDX + 13, kHandY + 10, 150, 220};
// The home screen's girl picture covers her space from her soles up to here (the bow on her head).
constexpr double kHomeGirlTop = 1010;
constexpr Box kHairBack0{210, 695, 320, 470};
constexpr Box kHairBack8{210, 760, 280, 260};

// The stage map ("Scene2.csb", root space, y up): the four stage buttons and the path that joins
// them. The path is drawn in the layout beside the buttons (not in the cover-scaled background) so
// the two stay together on every window shape and when the banner raises the stage layer; each end
// of the path lies under a button's centre. The buttons keep clear of the settings column at the
// top left (two buttons wide at the top, one below): the first stage sits on the right, the second
// below the column's reach.
struct Point {
    double x, y;
};
constexpr Point kMapStages[4] = {{560, 1000}, {300, 810}, {560, 620}, {300, 430}};
constexpr Box kMapPath{430, 715, 500, 650};

}  // namespace mivo::artgen::geo
