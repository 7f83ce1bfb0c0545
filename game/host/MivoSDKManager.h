// The bridge to the host: every call into the host's helper class, the bodies of the host's native
// callbacks, and the game's banner policy (the backdrop nodes and the raised stage layer). What the
// bridge opens or finishes above itself (the policy page, the screenshots being written when the
// app ends) app/ hands over at start-up; the bridge keeps the channel.
#pragma once

#include <functional>
#include <string>

#include "framework/ViewFactory.h"

class MivoSDKManager {
public:
    // Banner policy.
    static void showBanner();
    static void hideBanner();
    static void changeBanner();
    // The host's banner height + 15 (15 when the host has no such method, or answers no number).
    static float getBannerHeight();

    // Plain host calls.
    static void showInterstial();
    static void showSplash();
    static void onAllInit();
    static void onCommon();
    static void onMore();
    static void onExit();
    static void onApp(const std::string& link);

    // Opens the privacy-policy page over everything on the running scene (no host call).
    static void onYinSiZhengCe();

    // Set at start-up, kept across resets: the page onYinSiZhengCe opens, and the work onExit
    // finishes before it asks the host to end the app.
    static void setPolicyPageFactory(ViewFactory factory);
    static void setBeforeExit(std::function<void()> work);

    // Bodies of the host's native callbacks.
    static void onBannerSuccess();
    static void onBannerClose();
    static void onInterstitialSuccess();
    static void onInterstitialCloseComplete();
    static void setAppList(const std::string& text);

    // Generic helpers on the helper class, for the picture operations and the like.
    // Each returns whether the host method was found.
    static bool callHostVoid(const char* method);
    static bool callHostString(const char* method, std::string& result);
    static bool callHostVoidString(const char* method, const std::string& arg);

private:
    static ViewFactory policyPageFactory;
    static std::function<void()> beforeExitWork;
};
