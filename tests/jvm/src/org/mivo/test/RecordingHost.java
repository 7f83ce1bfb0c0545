package org.mivo.test;

import java.util.ArrayList;
import java.util.List;
import org.mivo.host.Host;

/** A host that records every call (name, and the argument of onApp) in order. */
final class RecordingHost implements Host {
    private final List<String> calls = new ArrayList<>();
    private final List<String> links = new ArrayList<>();
    String bannerHeight = "50";
    String picturesPath = "";
    boolean onMoreThrows = false;

    /** The calls since the last take, e.g. ["hideBanner", "onApp(...)"]; the list is cleared. */
    List<String> take() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }

    /** The onApp arguments since the last takeLinks, as received. */
    List<String> takeLinks() {
        List<String> out = new ArrayList<>(links);
        links.clear();
        return out;
    }

    void record(String call) {
        calls.add(call);
    }

    @Override public void showBanner() { record("showBanner"); }
    @Override public void hideBanner() { record("hideBanner"); }
    @Override public String getBannerHeight() { record("getBannerHeight"); return bannerHeight; }
    @Override public void showInterstitial() { record("showInterstitial"); }
    @Override public void showSplash() { record("showSplash"); }
    @Override public void onAllInit() { record("onAllInit"); }
    @Override public void onCommon() { record("onCommon"); }

    @Override
    public void onMore() {
        record("onMore");
        if (onMoreThrows) throw new IllegalStateException("the more-games page is broken");
    }

    @Override public void onExit() { record("onExit"); }

    @Override
    public void onApp(String link) {
        record("onApp");
        links.add(link);
    }

    @Override public String getSDPictures() { record("getSDPictures"); return picturesPath; }
    @Override public void savePrintScreen() { record("savePrintScreen"); }
    @Override public void sendEmailPrintScreen() { record("sendEmailPrintScreen"); }
}
