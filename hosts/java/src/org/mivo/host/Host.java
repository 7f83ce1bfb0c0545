package org.mivo.host;

/**
 * What the game asks of the host application. {@link HostHelper} forwards every call of the game
 * module to the installed host; every method has a harmless default, so a host implements only
 * what it offers. All methods are called on the game thread and should return quickly.
 */
public interface Host {
    /** Show the banner advertisement at the bottom of the screen; report with ADBannerManager. */
    default void showBanner() {}

    /** Remove the banner from the screen. */
    default void hideBanner() {}

    /** The banner's height in window units, as a decimal integer. */
    default String getBannerHeight() {
        return "0";
    }

    /** Show an interstitial advertisement if one is ready; report with ADInterstialManager. */
    default void showInterstitial() {}

    /** Show the splash advertisement over the game. */
    default void showSplash() {}

    /** The game has started (each time its logo is shown). */
    default void onAllInit() {}

    /** Take the player to rate the game. */
    default void onCommon() {}

    /** Open the more-games page. */
    default void onMore() {}

    /** End the app. */
    default void onExit() {}

    /**
     * Open a promoted app's link (store page or download). The link comes from the network and is
     * not checked by the game; {@link HostText#toUtf8} gives its exact bytes.
     */
    default void onApp(String link) {}

    /** A file path where the game writes the next screenshot (a PNG). */
    default String getSDPictures() {
        return "";
    }

    /** Save the screenshot file named by getSDPictures to the player's gallery. */
    default void savePrintScreen() {}

    /** Send the screenshot file named by getSDPictures by e-mail. */
    default void sendEmailPrintScreen() {}
}
