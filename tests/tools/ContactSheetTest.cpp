// The contact sheet: where the thumbnails go, what they show, and the command's errors.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <string>

#include "ContactSheet.h"

namespace fs = std::filesystem;
using mivo::sheet::SheetOptions;
using mivo::sheet::SheetPicture;
using petal::Image;
using petal::RefPtr;

namespace {

// Walks the buffer four bytes at a time in red, green, blue, alpha order. Alpha defaults to
// opaque; passing 0 gives a picture that should let the paper show through.
RefPtr<Image> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    RefPtr<Image> img = Image::create(w, h);
    for (size_t i = 0; i < img->getDataLen(); i += 4) {
        uint8_t* p = img->getData() + i;
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    return img;
}

const uint8_t* at(const Image& img, int x, int y) { return img.pixelAt(x, y); }

std::string rgb(const uint8_t* p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Runs a shell command and returns its exit code with its output. Adding 2>&1 sends stderr into
// the same pipe, so error messages end up in the returned text too. The code is -1 when the pipe
// cannot be opened or the process did not exit normally, for example when a signal ended it.
std::pair<int, std::string> run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return {-1, ""};
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // The output is read to its end first; closing the pipe early could break a command that is
    // still writing.
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace

// The boxes take the shape most pictures share; a picture of another shape is fitted inside its
// box, centred.
TEST(ContactSheet, ThumbnailsKeepTheirShapeInBoxesLaidOutInRowsOfTheGivenLength) {
    // Two of the three pictures are 1:2, so that shape wins and a box 40 wide becomes 80 high.
    const std::vector<SheetPicture> pictures = {{"tall", solid(100, 200, 200, 0, 0)},
                                                {"wide", solid(200, 100, 0, 200, 0)},
                                                {"tall too", solid(100, 200, 0, 0, 200)}};
    SheetOptions o;
    o.title = "Title";
    o.columns = 2;
    o.thumbWidth = 40;
    o.gap = 10;
    const mivo::sheet::SheetLayout l = mivo::sheet::layoutSheet(pictures, o);
    ASSERT_EQ(l.cells.size(), 3u);
    EXPECT_EQ(l.boxWidth, 40);
    EXPECT_EQ(l.boxHeight, 80);
    // One gap at the left, then two columns with a gap after each: 10 + 2 * 50 = 110.
    EXPECT_EQ(l.width, 10 + 2 * (40 + 10));
    EXPECT_GT(l.titleHeight, o.titleSize);
    EXPECT_GT(l.cellHeight, 80 + 2 * o.labelSize);  // room for two lines of label
    const int top = 10 + l.titleHeight;
    struct Want {
        int x, y, w, h;
    };
    // The wide picture, 200x100, shrinks to 40x20 and sits (80 - 20) / 2 = 30 below the top of its
    // box. With two columns the third picture wraps to the second row, one cell height and one gap
    // further down.
    const Want want[] = {{10, top, 40, 80}, {60, top + 30, 40, 20}, {10, top + l.cellHeight + 10, 40, 80}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.cells[i].x, want[i].x) << i;
        EXPECT_EQ(l.cells[i].y, want[i].y) << i;
        EXPECT_EQ(l.cells[i].w, want[i].w) << i;
        EXPECT_EQ(l.cells[i].h, want[i].h) << i;
    }
    // The box keeps its own top, although the thumbnail inside it starts 30 lower.
    EXPECT_EQ(l.cells[1].boxY, top);
    EXPECT_EQ(l.height, top + 2 * (l.cellHeight + 10));

    // Each thumbnail shows its picture; the paper and the frames lie around them.
    RefPtr<Image> sheet = mivo::sheet::drawSheet(pictures, o);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->getWidth(), l.width);
    ASSERT_EQ(sheet->getHeight(), l.height);
    // The point (3, 3) lies inside the 10 pixel margin, so it gives the paper colour without
    // assuming what it is.
    const std::string paper = rgb(at(*sheet, 3, 3));
    EXPECT_EQ(rgb(at(*sheet, 30, top + 40)), "200,0,0");
    EXPECT_EQ(rgb(at(*sheet, 80, top + 40)), "0,200,0");
    EXPECT_EQ(rgb(at(*sheet, 30, l.cells[2].y + 70)), "0,0,200");
    // The wide thumbnail covers rows 30 to 49 of its box, so rows 10 and 70 are inside the box but
    // outside the picture.
    EXPECT_EQ(rgb(at(*sheet, 80, top + 10)), paper);  // above and below the wide one
    EXPECT_EQ(rgb(at(*sheet, 80, top + 70)), paper);
    // The first thumbnail starts at x = 10, so x = 9 is the frame just outside it.
    EXPECT_NE(rgb(at(*sheet, 9, top + 40)), paper);   // the frame
}

TEST(ContactSheet, ThumbnailsAverageThePixelsTheyShrinkAndShowClearPartsAsPaper) {
    RefPtr<Image> checker = Image::create(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            uint8_t* p = checker->getData() + (static_cast<size_t>(y) * 100 + x) * 4;
            // Halving the size maps 2x2 source pixels, two black and two white, onto one, which
            // averages to 127.5. Picking a single source pixel instead would give 0 or 255.
            p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = 255;
        }
    SheetOptions o;
    o.thumbWidth = 50;
    const std::vector<SheetPicture> pictures = {{"", checker}, {"", solid(100, 100, 0, 0, 0, 0)}};
    const mivo::sheet::SheetLayout l = mivo::sheet::layoutSheet(pictures, o);
    RefPtr<Image> sheet = mivo::sheet::drawSheet(pictures, o);
    ASSERT_TRUE(sheet);
    // The samples run along a diagonal from the bottom left corner to the top right one.
    for (int i = 0; i < 50; i += 7) {
        const uint8_t* p = at(*sheet, l.cells[0].x + i, l.cells[0].y + 49 - i);
        EXPECT_NEAR(p[0], 128, 1) << i;
    }
    // The second picture is black with alpha 0, so drawing it without regard to alpha would show
    // black here.
    EXPECT_EQ(rgb(at(*sheet, l.cells[1].x + 25, l.cells[1].y + 25)), rgb(at(*sheet, 2, 2)));
}

TEST(ContactSheet, TheCommandWritesTheSheetAndNamesAPictureItCannotRead) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("mivo-sheet-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(solid(60, 120, 10, 20, 30)->saveToPNG((dir / "home.png").string()));
    ASSERT_TRUE(solid(60, 60, 30, 20, 10)->saveToPNG((dir / "map.png").string()));
    const std::string tool = MIVO_TEST_CONTACT_SHEET;
    const std::string sheetPath = (dir / "sheet.png").string();

    auto [status, out] = run(tool + " " + sheetPath + " --title 'A title' --columns 1 --width 30 " +
                             (dir / "home.png").string() + " " + (dir / "map.png").string());
    EXPECT_EQ(status, 0) << out;
    std::string error;
    RefPtr<Image> sheet = mivo::sheet::readPicture(sheetPath, error);
    ASSERT_TRUE(sheet) << error;
    // No gap is passed to the command, so the default of 12 applies on both sides: 54 in total.
    EXPECT_EQ(sheet->getWidth(), 12 + 30 + 12);  // one column
    // At width 30 the pictures become 60 and 30 high; the title and labels add more, hence a lower
    // bound.
    EXPECT_GT(sheet->getHeight(), 60 + 30 + 2 * 12);

    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before the command runs.
    std::ofstream(dir / "broken.png") << "not a picture";
    // The sheet from the first run has to go, or the check that a failed run leaves no sheet would
    // find the old one.
    fs::remove(sheetPath);
    std::tie(status, out) = run(tool + " " + sheetPath + " " + (dir / "home.png").string() + " " + (dir / "broken.png").string());
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("broken.png: not a PNG or JPEG picture"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(sheetPath));
    std::tie(status, out) = run(tool + " " + sheetPath + " " + (dir / "missing.png").string());
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("missing.png: cannot open the file"), std::string::npos) << out;

    // Wrong usage exits with 2, an unreadable picture with 1. No x.png is created, so a status of
    // 2 also shows that the options are checked before the pictures are opened.
    for (const std::string& bad : {std::string(""), sheetPath, sheetPath + " --columns 0 x.png", sheetPath + " --size 3 x.png"}) {
        std::tie(status, out) = run(tool + " " + bad);
        EXPECT_EQ(status, 2) << bad;
        EXPECT_NE(out.find("usage: mivo-contact-sheet"), std::string::npos) << bad;
    }
    fs::remove_all(dir);
}
