// The picture families of the pack and the painters they share.
#pragma once

#include "Canvas.h"
#include "Geometry.h"

namespace mivo::artgen {

void addFacePictures(Registry& reg);
void addToolPictures(Registry& reg);
void addDressPictures(Registry& reg);
void addUiPictures(Registry& reg);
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

// Dress-up painters, in the girl's own space (y up).
void paintGirlBody(cairo_t* cr);
void paintWorn(cairo_t* cr, int category, int item);
void paintHairBack(cairo_t* cr, int which);
void paintDefaultFace(cairo_t* cr);  // the face as the layout shows it before a capture exists

// Palette shared by the swatches and what they paint.
RGB browColour(int i);
RGB shadowColour(int i);
RGB linerColour(int n);
RGB lashColour(int i);
RGB blushColour(int i);

}  // namespace mivo::artgen
