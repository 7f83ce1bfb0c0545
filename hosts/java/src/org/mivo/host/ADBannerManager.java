package org.mivo.host;

/** The host reports the banner advertisement to the game. Call on the game thread. */
public final class ADBannerManager {
    private ADBannerManager() {}

    /** A banner is loaded; the game raises its stage above it if it wants the banner shown. */
    public static native void onBannerSuccess();

    /** The player closed the banner; the game asks for none until its next scene. */
    public static native void onBannerClose();
}
