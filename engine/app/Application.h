// The application delegate: the object a host program (desktop window, headless runner, Java host)
// drives through the life of the app. A game registers exactly one; the host calls it.
#pragma once

#include <memory>

namespace petal {

// What the game asks of the GL context before the view is made.
struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
    int multisampling = 0;
};

class Application {
public:
    virtual ~Application() = default;

    // Called once before the view is made.
    virtual void initGLContextAttrs(GLContextAttrs& attrs) { (void)attrs; }
    // Called once the host has its window (or headless director) ready; false aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app went to the background / came back.
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // The registered application, or null. Setting a new one destroys the previous one.
    static Application* getInstance();
    static void setInstance(std::unique_ptr<Application> app);
};

}  // namespace petal
