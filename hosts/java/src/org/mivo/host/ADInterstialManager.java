package org.mivo.host;

/** The host reports the interstitial advertisement to the game. Call on the game thread. */
public final class ADInterstialManager {
    private ADInterstialManager() {}

    /** An interstitial was shown after the game's last request. */
    public static native void onInterstitialSuccess();

    /** The interstitial was closed. */
    public static native void onInterstitialCloseComplete();
}
