// Screenshots: the pop-up the save button opens, the one write per picture to the file the host
// names, the host call 0.2 s after each press, and the banner around the pop-up.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "audio/recording/RecordingAudioEngine.h"
#include "core/Director.h"
#include "host/MivoSDKManager.h"
#include "photo/MivoPrintScreenManager.h"
#include "photo/PrintScreenView.h"
#include "render/Image.h"
#include "render/RenderTexture.h"
#include "state/MivoData.h"
#include "support/FrontFixture.h"

using namespace petal;

namespace {

// True for whatever stat can find at the path, an empty file included, so it shows that something
// was written but not that it is a picture.
bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The file is a whole picture of the window (no half-written file, no temporary left beside it).
void expectCompletePicture(const std::string& path) {
    RefPtr<Image> written = Image::createFromFile(path);
    // A fatal assertion returns from this helper only. The test or host callback that called it
    // runs on, with the failure recorded.
    ASSERT_NE(written, nullptr) << path;
    Size win = Director::getInstance()->getWinSize();
    EXPECT_EQ(written->getWidth(), static_cast<int>(win.width));
    EXPECT_EQ(written->getHeight(), static_cast<int>(win.height));
    EXPECT_FALSE(fileExists(path + ".part"));
}

// Starts each test on the map scene with a small layout for the pop-up and a host that answers
// with the path in `picture`.
class ScreenshotTest : public FrontFixture {
protected:
    void SetUp() override {
        FrontFixture::SetUp();
        bootToHome();
        // Tests find these nodes by path, such as "printscreen/photo". The button boxes must not
        // overlap, since presses land on centres: photo spans x 150 to 350, email 418 to 618, and
        // close begins at y 1110, above core's top edge at 1100.
        writeLayout("printscreen/printscreen.csb", R"({"kind": "node", "name": "printscreen", "size": [768, 1280], "children": [
          {"kind": "node", "name": "core", "position": [384, 700], "anchor": [0.5, 0.5], "size": [480, 800]},
          {"kind": "node", "name": "photo", "position": [250, 200], "anchor": [0.5, 0.5], "size": [200, 100]},
          {"kind": "node", "name": "email", "position": [518, 200], "anchor": [0.5, 0.5], "size": [200, 100]},
          {"kind": "node", "name": "close", "position": [660, 1150], "anchor": [0.5, 0.5], "size": [80, 80]}]})");
        writePicture("printscreen/printscreen_alpha_bg.png", 16, 16);
        switchTo(SCENE_MAP);
        picture = dataDir() + "/shot.png";
        host().setAnswer("getSDPictures", picture);
    }

    // Clears the host's record before opening, so counts start with the calls the opening itself
    // makes. Answers and missing marks set earlier stay in force. Returns a borrowed pointer, or
    // null if no pop-up appeared.
    PrintScreenView* open() {
        host().clear();
        MivoEffectLayer::getInstance()->addPrintScreen();
        advance(0.05f);
        PrintScreenView* view = nullptr;
        for (const auto& child : MivoEffectLayer::getInstance()->getChildren())
            if (auto* v = dynamic_cast<PrintScreenView*>(child.get())) view = v;
        return view;
    }
    // A press that begins on one button and ends at `endAt` (its own centre when empty).
    void press(const std::string& button, const std::string& endAt = "") {
        Node* from = find(button);
        ASSERT_NE(from, nullptr) << button;
        // An `endAt` that names no node leaves `to` null, and the touch then ends at (5, 5),
        // outside all the buttons.
        Node* to = endAt.empty() ? from : find(endAt);
        touchDown(worldCentre(from));
        touchUp(to ? worldCentre(to) : Vec2(5, 5));
    }
    // Counts log lines over the whole test; open() does not reset it, unlike the host's counts.
    int writes() const { return static_cast<int>(countLogs("screenshot written to")); }

    std::string picture;
};

TEST_F(ScreenshotTest, PhotoThenEmailWritesOnceAndCallsTheHostTwiceEachAFifthOfASecondLater) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(audio().countEffect("xiangji.mp3"), 1u);
    // The picture is encoded off the game thread; the host is told only once its file is whole.
    int completeAtHostCall = 0;
    // The callback captures locals by reference, so it has to be removed before the test returns.
    host().setOnCall([&](const std::string& method) {
        // Other calls pass unchecked: getSDPictures, for one, comes before there is a file to look
        // at.
        if (method != "savePrintScreen" && method != "sendEmailPrintScreen") return;
        expectCompletePicture(picture);
        ++completeAtHostCall;
    });
    press("photo");
    // The checks bracket the 0.2 s delay: at 0.15 s the path has been asked for but the save call
    // is still due, and at 0.25 s it has been made.
    advance(0.15f);
    EXPECT_EQ(host().count("getSDPictures"), 1);
    EXPECT_EQ(host().count("savePrintScreen"), 0);
    advance(0.1f);
    EXPECT_EQ(host().count("savePrintScreen"), 1);

    press("email");
    advance(0.15f);
    EXPECT_EQ(host().count("sendEmailPrintScreen"), 0);
    advance(0.1f);
    EXPECT_EQ(host().count("sendEmailPrintScreen"), 1);
    // The second button reuses the file of the first, so the path is not asked for again and
    // nothing more is written.
    EXPECT_EQ(host().count("getSDPictures"), 1);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(completeAtHostCall, 2);
    EXPECT_NE(find("printscreen/photo"), nullptr);  // the pop-up stays open after both
    host().setOnCall(nullptr);
}

TEST_F(ScreenshotTest, ThePictureIsWholeWhenTheGameAsksToEndRightAfterThePress) {
    // The press and the exit in one frame: the picture's frame is never drawn, its write not begun.
    ASSERT_NE(open(), nullptr);
    bool completeAtExit = false;
    host().setOnCall([&](const std::string& method) {
        if (method != "onExit") return;
        expectCompletePicture(picture);
        // HasFailure() covers the whole test so far. The flag therefore stays false if the picture
        // is incomplete, if something failed earlier, or if onExit never reaches the host.
        completeAtExit = !HasFailure();
    });
    press("photo");
    // No time is advanced after the press, so onExit itself has to see the write finished before
    // it tells the host.
    MivoSDKManager::onExit();
    EXPECT_TRUE(completeAtExit);
    host().setOnCall(nullptr);
}

TEST_F(ScreenshotTest, TwoPressesWithinTheDelayBothMakeTheCallOfTheLaterPress) {
    ASSERT_NE(open(), nullptr);
    press("photo");
    advance(0.1f);
    press("email");
    advance(0.5f);
    // Photo's call falls due at 0.2 s and email's at 0.3 s, but the email press at 0.1 s has
    // already replaced the choice both read. The comparison is exact, so an added or reordered
    // host call fails here too.
    EXPECT_EQ(host().methods(), (std::vector<std::string>{"hideBanner", "getSDPictures", "sendEmailPrintScreen", "sendEmailPrintScreen"}));
}

// Without a path no file is written, yet the button's host call is still tried. Without the save
// method the file is written all the same.
TEST_F(ScreenshotTest, MissingHostMethods) {
    struct Case {
        const char* missing;
        const char* button;
        const char* hostCall;
        bool fileWritten;
    } cases[] = {
        {"getSDPictures", "photo", "savePrintScreen", false},
        {"getSDPictures", "email", "sendEmailPrintScreen", false},
        {"savePrintScreen", "photo", "savePrintScreen", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.missing) + " / " + c.button);
        // A file left by another row would make the fileExists check below pass or fail wrongly.
        std::remove(picture.c_str());
        // Missing marks outlast a row, so both are lifted before this row's own is set.
        host().setMissing("getSDPictures", false);
        host().setMissing("savePrintScreen", false);
        host().setMissing(c.missing);
        PrintScreenView* view = open();
        ASSERT_NE(view, nullptr);
        press(c.button);
        advance(0.3f);
        EXPECT_EQ(fileExists(picture), c.fileWritten);
        bool attempted = false;
        // Looks through allCalls() because in the last row the expected call is the very method
        // marked missing.
        for (const auto& call : host().allCalls()) attempted |= call.method == c.hostCall;
        EXPECT_TRUE(attempted);
        // Closes the pop-up so that the next row opens one of its own.
        press("close");
        advance(0.05f);
    }
}

TEST_F(ScreenshotTest, ATouchThatBeginsOnPhotoAndEndsElsewhereStillSaves) {
    ASSERT_NE(open(), nullptr);
    // The button is decided by where the touch begins: ending on close saves and leaves the pop-up
    // open.
    press("photo", "printscreen/close");
    advance(0.3f);
    EXPECT_EQ(host().count("savePrintScreen"), 1);
    EXPECT_NE(find("printscreen/photo"), nullptr);
    press("email", "nowhere");
    advance(0.3f);
    EXPECT_EQ(host().count("sendEmailPrintScreen"), 1);
}

TEST_F(ScreenshotTest, TheBannerComesBackOnCloseOnlyIfItWasWanted) {
    for (bool wanted : {true, false}) {
        SCOPED_TRACE(wanted);
        if (wanted)
            MivoSDKManager::showBanner();
        else
            MivoSDKManager::hideBanner();
        // open() clears the record, so the banner call just made is not counted. The one
        // hideBanner expected below comes from the opening, and is sent even when the banner was
        // already hidden.
        PrintScreenView* view = open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getBannerWasVisible(), wanted);
        EXPECT_FALSE(MivoData::getInstance()->getBannerVisible());
        EXPECT_EQ(host().count("hideBanner"), 1);
        press("close");
        advance(0.05f);
        EXPECT_EQ(find("printscreen/close"), nullptr);  // closed
        EXPECT_EQ(host().count("showBanner"), wanted ? 1 : 0);
        EXPECT_EQ(MivoData::getInstance()->getBannerVisible(), wanted);
    }
}

// The window-sized texture lives as long as the pop-up showing it; every opening takes a new
// picture and writes it again.
TEST_F(ScreenshotTest, EveryOpeningTakesANewPictureAndWritesItAgainAndClosingLetsItsTextureGo) {
    ASSERT_NE(open(), nullptr);
    // Holds a reference of its own, so the texture outlives the pop-up and its count can still be
    // read after closing.
    RefPtr<RenderTexture> first(MivoPrintScreenManager::getInstance()->getScreenTexture());
    ASSERT_NE(first, nullptr);
    press("photo");
    advance(0.3f);
    press("close");
    advance(0.05f);
    EXPECT_EQ(MivoPrintScreenManager::getInstance()->getScreenTexture(), nullptr);
    EXPECT_EQ(first->refCount(), 1);  // only this test holds it
    first = nullptr;

    ASSERT_NE(open(), nullptr);
    EXPECT_NE(MivoPrintScreenManager::getInstance()->getScreenTexture(), nullptr);
    EXPECT_FALSE(MivoPrintScreenManager::getInstance()->getIsSaved());
    press("email");
    advance(0.3f);
    // One, not two, because the second open() cleared the host's record; writes() still includes
    // the first opening's file.
    EXPECT_EQ(host().count("getSDPictures"), 1);
    EXPECT_EQ(writes(), 2);
}

// Closed in the frame of the press, before that frame is drawn: the write still reads its picture.
TEST_F(ScreenshotTest, APictureSavedAndClosedInOneFrameIsStillWrittenWhole) {
    ASSERT_NE(open(), nullptr);
    press("photo");
    press("close");
    EXPECT_EQ(MivoPrintScreenManager::getInstance()->getScreenTexture(), nullptr);
    advance(0.3f);
    // The delayed host call has to outlive the pop-up, which is closed well before the 0.2 s are
    // over.
    EXPECT_EQ(host().count("savePrintScreen"), 1);
    EXPECT_EQ(writes(), 1);
    expectCompletePicture(picture);
}

TEST_F(ScreenshotTest, ThePictureFillsTheFrameAndThePopupTakesEveryTouch) {
    PrintScreenView* view = open();
    ASSERT_NE(view, nullptr);
    RenderTexture* shot = MivoPrintScreenManager::getInstance()->getScreenTexture();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getParent(), view->getUINode());
    Node* core = find("printscreen/core");
    ASSERT_NE(core, nullptr);
    // By the layout in SetUp, core spans x 144 to 624 and y 300 to 1100, and the picture must
    // match it within half a unit.
    Rect frame = core->getBoundingBox(), box = shot->getBoundingBox();
    EXPECT_NEAR(box.origin.x, frame.origin.x, 0.5f);
    EXPECT_NEAR(box.origin.y, frame.origin.y, 0.5f);
    EXPECT_NEAR(box.size.width, frame.size.width, 0.5f);
    EXPECT_NEAR(box.size.height, frame.size.height, 0.5f);
    // A stage button under the pop-up is not reached: the map stays.
    EXPECT_TRUE(tapNode("mask"));
    // Leaves time for a scene change to show, had the tap reached the map.
    advance(1.0f);
    EXPECT_EQ(scene(), "SCENE_MAP");
}

}  // namespace
