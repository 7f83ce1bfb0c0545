// The picture families of the pack and the painters they share.
#pragma once

#include "Canvas.h"
#include "Geometry.h"

namespace mivo::artgen {

void addFacePictures(Registry& reg);
void addToolPictures(Registry& reg);
void addDressPictures(Registry& reg);
void addUiPictures(Registry& reg);
void addBackgroundPictures(Registry& reg);  // the stages' backgrounds
// Fits every tool, item and icon picture inside its box with a clear border, holding each tool's
// working point (and colour tip) where the game applies it. Runs after every picture is added.
void fitCutoutPictures(Registry& reg);

// Registers a picture of the box's size whose painter draws in the box's y-up root space.
void addBoxPicture(Registry& reg, const std::string& name, const geo::Box& box, std::function<void(cairo_t*)> paint,
                   double scale = 1.0);

// Face painters, in the root space of the face layouts (y up).
void paintFaceSkin(cairo_t* cr);
void paintEyes(cairo_t* cr, RGB iris);
void paintLips(cairo_t* cr, RGB colour, double gloss, bool dry);
void paintNaturalLashes(cairo_t* cr);
RGB eyeColour(int n);
RGB lipColour(int k);

// The girl (Girl.cpp), one drawing for every screen. Head painters work in the root space of the
// face layouts (y up); `inHeadSpace` runs one on the head of the girl's own space.
extern const RGB kHairBrown;
void inHeadSpace(cairo_t* cr, const std::function<void(cairo_t*)>& paint);
void paintDefaultHairBack(cairo_t* cr);   // her default hairstyle, behind the head
void paintDefaultHairFront(cairo_t* cr);  // and its crown and fringe, over the forehead
void paintEars(cairo_t* cr);
void paintDefaultFace(cairo_t* cr);  // the face as the layout shows it before a capture exists

// Whole-girl painters, in the girl's own space (y up).
void paintGirlBody(cairo_t* cr);
void paintHairBack(cairo_t* cr, int which);  // 0: the default hairstyle's back
void paintWorn(cairo_t* cr, int category, int item);

// Palette shared by the swatches and what they paint.
RGB browColour(int i);
RGB shadowColour(int i);
RGB linerColour(int n);
RGB lashColour(int i);
RGB blushColour(int i);

}  // namespace mivo::artgen
