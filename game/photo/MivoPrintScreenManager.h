// Screenshots: draws the stage background, the stage and the effects layer (not the button bar, not
// the pop-ups) into a window-sized render texture kept while the pop-up shows it, writes it once
// per screenshot to the file the host names, and asks the host to save it to the gallery or send
// it by e-mail.
//
// The picture is read back after the frame is drawn, as a render step, and encoded and written on
// a worker thread (a 1080 x 1920 PNG takes tens of milliseconds: a whole frame or more). The host
// call waits for the file, so the host never reads a half-written picture; the game's exit waits
// for it too.
#pragma once

#include <cstdint>

#include "render/RenderTexture.h"

class MivoPrintScreenManager {
public:
    static MivoPrintScreenManager* getInstance();
    static void resetInstance();  // tests only
    ~MivoPrintScreenManager();    // waits for the writes in flight

    // What the host is asked to do with the written file.
    static constexpr int32_t kSaveToGallery = 1;
    static constexpr int32_t kSendByEmail = 3;
    // Delay between queueing the write and the host call, so the file exists when the host reads it.
    static constexpr float kHostCallDelay = 0.2f;

    // Takes a new picture into the kept texture (created on the first call); null when the window
    // has no size or no render texture can be made.
    petal::RenderTexture* printScreen();
    void savePrintScreen();
    void sendEmailPrintScreen();
    // Writes the current picture to the host's file (at most once per picture), then makes the host
    // call for saveMode 0.2 s later.
    void beginSavePrintScreen();
    // The host call for saveMode as it is when the call runs, once every queued write is done.
    void savePrintScreening();
    // Blocks until every screenshot queued for writing is in its file, and logs how each write
    // went. Does not create the manager.
    static void finishWrites();

    // Lets go of the texture (8 MB at 1080 x 1920): it goes once the pop-up showing it does, and a
    // write still waiting for its frame keeps what it reads. The next printScreen makes a new one.
    void releaseScreenTexture();
    petal::RenderTexture* getScreenTexture() const { return screenTexture.get(); }
    bool getIsSaved() const { return isSaved; }
    int32_t getSaveMode() const { return saveMode; }

private:
    petal::RefPtr<petal::RenderTexture> screenTexture;
    bool isSaved = false;
    int32_t saveMode = 0;
};
