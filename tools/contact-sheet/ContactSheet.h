// A contact sheet: many pictures shrunk to one width and laid out in rows on one picture, each with
// its name below it and a title above them all, for reviewing a whole play-through at a glance.
#pragma once

#include <string>
#include <vector>

#include "core/Ref.h"
#include "render/Image.h"

namespace mivo::sheet {

struct SheetPicture {
    std::string label;
    petal::RefPtr<petal::Image> image;
};

struct SheetOptions {
    std::string title;
    int columns = 10;
    int thumbWidth = 180;      // the width of every picture's box; its height follows the shape most
                               // of the pictures share, and each picture is fitted inside, centred
    int gap = 12;              // between cells and around the sheet
    int labelSize = 14;        // pixels; labels wrap to the thumbnail's width, two lines at most
    int titleSize = 28;
    std::string fontPath;      // empty: the engine's default font
};

// Where each part lies on the sheet (computed before drawing, so a caller can check the layout).
struct SheetLayout {
    int width = 0, height = 0;
    int titleHeight = 0;       // the band above the cells
    int boxWidth = 0, boxHeight = 0;  // the box each thumbnail is fitted into
    int cellHeight = 0;        // the box plus the label band
    struct Cell {
        int x, y;              // top-left corner of the thumbnail
        int w, h;              // its size
        int boxX, boxY;        // top-left corner of its box (the label lies under the box)
    };
    std::vector<Cell> cells;
};
SheetLayout layoutSheet(const std::vector<SheetPicture>& pictures, const SheetOptions& options);

// Draws the sheet: a pale background, each thumbnail (an area average of its picture) in its cell,
// labels and title in dark type. Labels are left out when the font cannot be opened.
petal::RefPtr<petal::Image> drawSheet(const std::vector<SheetPicture>& pictures, const SheetOptions& options);

// Reads a PNG or JPEG file; null with `error` set when it cannot.
petal::RefPtr<petal::Image> readPicture(const std::string& path, std::string& error);

}  // namespace mivo::sheet
