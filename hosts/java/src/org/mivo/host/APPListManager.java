package org.mivo.host;

/** The host tells the game which packages are installed. Call on the game thread. */
public final class APPListManager {
    private APPListManager() {}

    /**
     * Replaces the game's list of installed packages: names separated by ",". A trailing ","
     * adds no empty name; null or "" empties the list.
     */
    public static native void setAppList(String packageNames);
}
