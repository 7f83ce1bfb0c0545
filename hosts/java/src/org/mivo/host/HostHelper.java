package org.mivo.host;

/**
 * The helper class whose static methods the game module calls through JNI, each looked up by name
 * and signature on every call. Each method forwards to the host installed with
 * {@link #setHost}; without one, the calls do nothing.
 */
public final class HostHelper {
    private HostHelper() {}

    private static final Host NONE = new Host() {};
    private static volatile Host host = NONE;

    /** Installs the host that answers the game's calls; null removes it. */
    public static void setHost(Host newHost) {
        host = newHost == null ? NONE : newHost;
    }

    public static Host getHost() {
        return host;
    }

    public static void showBanner() {
        host.showBanner();
    }

    public static void hideBanner() {
        host.hideBanner();
    }

    public static String getBannerHeight() {
        return host.getBannerHeight();
    }

    public static void showInterstitial() {
        host.showInterstitial();
    }

    public static void showSplash() {
        host.showSplash();
    }

    public static void onAllInit() {
        host.onAllInit();
    }

    public static void onCommon() {
        host.onCommon();
    }

    public static void onMore() {
        host.onMore();
    }

    public static void onExit() {
        host.onExit();
    }

    public static void onApp(String link) {
        host.onApp(link);
    }

    public static String getSDPictures() {
        return host.getSDPictures();
    }

    public static void savePrintScreen() {
        host.savePrintScreen();
    }

    public static void sendEmailPrintScreen() {
        host.sendEmailPrintScreen();
    }
}
