package org.mivo.host;

/**
 * A helper class that lacks some of the methods the game calls, or has them in another form; put
 * before the real one on the class path, it shows that the bridge skips those calls silently.
 */
public final class HostHelper {
    private HostHelper() {}

    private static Host host = new Host() {};

    public static void setHost(Host newHost) {
        host = newHost;
    }

    public static Host getHost() {
        return host;
    }

    public static void hideBanner() {
        host.hideBanner();
    }

    public static void onAllInit() {
        host.onAllInit();
    }

    public static void savePrintScreen() {
        host.savePrintScreen();
    }

    // Not static: a static lookup must not find it.
    public void showBanner() {
        host.showBanner();
    }

    // Another return type than the game's "()V".
    public static int showInterstitial() {
        host.showInterstitial();
        return 1;
    }

    // Another argument type than the game's "(Ljava/lang/String;)V".
    public static void onApp(byte[] link) {
        host.onApp(new String(link, java.nio.charset.StandardCharsets.UTF_8));
    }

    // No getBannerHeight, showSplash, getSDPictures, sendEmailPrintScreen, onCommon, onMore, onExit.
}
