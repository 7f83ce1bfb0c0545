package org.mivo.test;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;
import org.mivo.host.ADBannerManager;
import org.mivo.host.ADInterstialManager;
import org.mivo.host.APPListManager;
import org.mivo.host.HostHelper;
import org.mivo.host.HostText;

/**
 * The Java host bridge on a real JVM: the game module's calls into the host helper (name and
 * argument, in order) and the effects of the host's native callbacks, for one start-up per run:
 *
 * <ul>
 *   <li>first-launch: no consent stored yet;
 *   <li>play: consent given earlier, then scenes, banner, interstitial, app list, links, pictures;
 *   <li>partial-helper: a helper class without some methods (or with other signatures) is on the
 *       class path; those calls are skipped silently;
 *   <li>text: the byte-preserving text conversion on its own (no native code).
 * </ul>
 */
public final class BridgeTest {
    private final RecordingHost host = new RecordingHost();
    private final List<String> failures = new ArrayList<>();
    private int checks = 0;
    private String step = "";

    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: BridgeTest first-launch|play|partial-helper|text");
            System.exit(2);
        }
        BridgeTest test = new BridgeTest();
        Path root = Files.createTempDirectory("mivo-jvm-");
        try {
            Path res = Files.createDirectories(root.resolve("res"));
            Path data = Files.createDirectories(root.resolve("data"));
            switch (args[0]) {
                case "first-launch": test.firstLaunch(res, data); break;
                case "play": test.play(res, data); break;
                case "partial-helper": test.partialHelper(res, data); break;
                case "text": test.text(); break;
                default:
                    System.err.println("unknown run: " + args[0]);
                    System.exit(2);
            }
        } finally {
            deleteTree(root);
        }
        System.exit(test.report(args[0]));
    }

    // ---- runs ----

    private void firstLaunch(Path res, Path data) {
        HostHelper.setHost(host);
        at("start-up without consent");
        check("booted", true, GameKit.boot(res.toString(), data.toString(), false, 720, 1280));
        // Only the backdrop is sized; no splash and no logo until the player agrees.
        calls("getBannerHeight");
        check("scene", "SCENE_NONE", GameKit.sceneName());
        GameKit.step(2.0);
        calls();
        check("scene", "SCENE_NONE", GameKit.sceneName());

        at("banner loaded before any scene");
        ADBannerManager.onBannerSuccess();
        flags(true, false, false, false);
        banner(false, 0f);
        calls();
    }

    private void play(Path res, Path data) {
        HostHelper.setHost(host);
        at("start-up with consent");
        check("booted", true, GameKit.boot(res.toString(), data.toString(), true, 720, 1280));
        calls("getBannerHeight", "showSplash", "hideBanner", "onAllInit");
        check("scene", "SCENE_LOGO", GameKit.sceneName());
        banner(false, 0f);

        at("logo hands over to home");
        GameKit.step(0.6);
        calls("hideBanner");
        GameKit.step(1.4);
        calls("hideBanner");
        check("scene", "SCENE_HOME", GameKit.sceneName());

        at("banner loaded on the home screen");
        ADBannerManager.onBannerSuccess();
        flags(true, false, false, false);
        banner(false, 0f);
        calls();

        at("map with a loaded banner");
        GameKit.changeScene(GameKit.SCENE_MAP);
        calls("hideBanner");
        GameKit.step(1.5);
        check("scene", "SCENE_MAP", GameKit.sceneName());
        calls("getBannerHeight", "showBanner");
        flags(true, true, false, false);
        banner(true, 65f);

        at("player closes the banner");
        ADBannerManager.onBannerClose();
        calls();
        flags(false, false, true, false);
        banner(false, 0f);

        at("face care: banner requested, interstitial requested");
        GameKit.changeScene(GameKit.SCENE_MASK);
        calls("hideBanner");
        GameKit.step(1.5);
        check("scene", "SCENE_MASK", GameKit.sceneName());
        calls("showBanner", "showInterstitial");
        flags(false, true, false, false);
        banner(false, 0f);

        at("banner arrives while requested");
        ADBannerManager.onBannerSuccess();
        calls("getBannerHeight", "showBanner");
        flags(true, true, false, false);
        banner(true, 65f);

        at("interstitial shown and closed");
        ADInterstialManager.onInterstitialSuccess();
        flags(true, true, false, true);
        ADInterstialManager.onInterstitialCloseComplete();
        flags(true, true, false, true);
        banner(true, 65f);
        calls();

        appLists();
        links();
        bannerHeights();
        pictures();
        hostFailures();
    }

    private void partialHelper(Path res, Path data) {
        HostHelper.setHost(host);
        at("start-up with a partial helper");
        check("booted", true, GameKit.boot(res.toString(), data.toString(), true, 720, 1280));
        // No getBannerHeight and no showSplash on this helper.
        calls("hideBanner", "onAllInit");
        check("scene", "SCENE_LOGO", GameKit.sceneName());
        GameKit.step(2.0);
        calls("hideBanner", "hideBanner");
        check("scene", "SCENE_HOME", GameKit.sceneName());

        at("map: showBanner is an instance method here");
        GameKit.changeScene(GameKit.SCENE_MAP);
        GameKit.step(1.5);
        calls("hideBanner");
        flags(false, true, false, false);
        banner(false, 0f);

        at("banner loaded: the height falls back to 15");
        ADBannerManager.onBannerSuccess();
        calls();
        flags(true, true, false, false);
        banner(true, 15f);
        check("banner height", 15f, GameKit.bannerHeight());

        at("face care: showInterstitial has another signature here");
        GameKit.changeScene(GameKit.SCENE_MASK);
        GameKit.step(1.5);
        calls("hideBanner");
        flags(true, true, false, false);
        banner(true, 15f);

        at("onApp takes bytes here, not a string");
        GameKit.onApp("https://example.test/app".getBytes(StandardCharsets.UTF_8));
        calls();

        at("picture operations without getSDPictures");
        check("getSDPictures found", null, GameKit.callHostString("getSDPictures"));
        check("savePrintScreen found", true, GameKit.callHost("savePrintScreen"));
        calls("savePrintScreen");

        at("callbacks still reach the game");
        APPListManager.setAppList("com.a,com.b");
        appList("com.a", "com.b");
        calls();
    }

    private void text() {
        at("well-formed text decodes as UTF-8");
        String[] samples = {"", "plain", "\u00e9\u540d\u5b57", "\ud83d\ude00\u0000\uffff", "\ud800\udc80\udbff\udfff"};
        for (String s : samples) {
            byte[] utf8 = s.getBytes(StandardCharsets.UTF_8);
            check("decoded " + Arrays.toString(utf8), s, HostText.fromUtf8(utf8));
            check("encoded " + Arrays.toString(utf8), Arrays.toString(utf8), Arrays.toString(HostText.toUtf8(s)));
        }
        at("any bytes survive the round trip");
        java.util.Random random = new java.util.Random(20261222L);
        byte[] alphabet = {'a', 0, (byte) 0x7F, (byte) 0x80, (byte) 0xBF, (byte) 0xC0, (byte) 0xC3, (byte) 0xE2,
            (byte) 0xED, (byte) 0xF0, (byte) 0xF4, (byte) 0xF8, (byte) 0xFF, (byte) 0x9F, (byte) 0xA0};
        int broken = 0;
        for (int i = 0; i < 20000; ++i) {
            byte[] bytes = new byte[random.nextInt(12)];
            for (int k = 0; k < bytes.length; ++k)
                bytes[k] = random.nextBoolean() ? alphabet[random.nextInt(alphabet.length)] : (byte) random.nextInt(256);
            if (!Arrays.equals(bytes, HostText.toUtf8(HostText.fromUtf8(bytes)))) ++broken;
        }
        check("round trips that changed the bytes", 0, broken);
        at("a lone surrogate from Java becomes U+FFFD");
        check("lone high", Arrays.toString(new byte[] {'a', (byte) 0xEF, (byte) 0xBF, (byte) 0xBD}),
                Arrays.toString(HostText.toUtf8("a\ud83d")));
        check("lone low", Arrays.toString(new byte[] {(byte) 0xEF, (byte) 0xBF, (byte) 0xBD}),
                Arrays.toString(HostText.toUtf8("\ude00")));
        check("null", "", HostText.fromUtf8(null));
        check("null", "[]", Arrays.toString(HostText.toUtf8(null)));
    }

    // ---- pieces of the play run ----

    private void appLists() {
        String[][] cases = {
            // text, then the pieces the game keeps
            {"com.a,,com.b,\u00e9\u540d,\ud83d\ude00\u0000x,", "com.a", "", "com.b", "\u00e9\u540d", "\ud83d\ude00\u0000x"},
            {"com.solo", "com.solo"},
            {",", ""},
            {"a,b,,c,", "a", "b", "", "c"},
            {""},
        };
        for (String[] c : cases) {
            at("app list " + Arrays.toString(HostText.toUtf8(c[0])));
            APPListManager.setAppList(c[0]);
            appList(Arrays.copyOfRange(c, 1, c.length));
        }
        at("app list null");
        APPListManager.setAppList("com.a");
        APPListManager.setAppList(null);
        appList();
        calls();
    }

    private void links() {
        String[] wellFormed = {
            "https://example.test/app?id=com.example.game",
            "market://details?id=com.\u540d\u5b57&from=\ud83c\udf80\u00e9",
            "https://example.test/a\u0000b",
        };
        for (String link : wellFormed) {
            at("link " + Arrays.toString(link.getBytes(StandardCharsets.UTF_8)));
            GameKit.onApp(link.getBytes(StandardCharsets.UTF_8));
            calls("onApp");
            check("link", List.of(link), host.takeLinks());
        }
        byte[][] illFormed = {
            {'h', 't', (byte) 0xFF, 'p'},                       // never a UTF-8 byte
            {'a', (byte) 0xC3, '(', 'b'},                        // a lead byte without its continuation
            {(byte) 0xED, (byte) 0xA0, (byte) 0x80, 'x'},        // an encoded surrogate
            {(byte) 0xC0, (byte) 0x80, 'y'},                     // a NUL as JNI's modified UTF-8 writes it
            {'z', (byte) 0xF0, (byte) 0x9F, (byte) 0x98},        // cut off at the end
            {(byte) 0xF0, (byte) 0x90, (byte) 0x82, (byte) 0x80, (byte) 0xDC}, // a pair-encoded char, then a stray byte
        };
        for (byte[] link : illFormed) {
            at("ill-formed link " + Arrays.toString(link));
            GameKit.onApp(link);
            calls("onApp");
            List<String> got = host.takeLinks();
            check("received one link", 1, got.size());
            if (got.size() == 1) check("link bytes", Arrays.toString(link), Arrays.toString(HostText.toUtf8(got.get(0))));
        }
    }

    private void bannerHeights() {
        String[][] cases = {
            {"50", "65"}, {"  42 dp", "57"}, {"-7", "8"}, {"abc", "15"}, {"", "15"}, {"\u0662", "15"},
            {"99999999999999999999", "2147483648"},
        };
        for (String[] c : cases) {
            at("banner height " + Arrays.toString(HostText.toUtf8(c[0])));
            host.bannerHeight = c[0];
            check("height", Float.parseFloat(c[1]), GameKit.bannerHeight());
            calls("getBannerHeight");
        }
        at("banner height null");
        host.bannerHeight = null;
        check("height", 15f, GameKit.bannerHeight());
        calls("getBannerHeight");
        host.bannerHeight = "50";
    }

    private void pictures() {
        at("picture operations");
        String path = "/sdcard/Pictures/mivo \u622a\u56fe \ud83d\udcf7.png";
        host.picturesPath = path;
        byte[] got = GameKit.callHostString("getSDPictures");
        check("path bytes", Arrays.toString(path.getBytes(StandardCharsets.UTF_8)),
                got == null ? "null" : Arrays.toString(got));
        check("savePrintScreen found", true, GameKit.callHost("savePrintScreen"));
        check("sendEmailPrintScreen found", true, GameKit.callHost("sendEmailPrintScreen"));
        calls("getSDPictures", "savePrintScreen", "sendEmailPrintScreen");
        host.picturesPath = null;
        check("null path", "[]", Arrays.toString(GameKit.callHostString("getSDPictures")));
        calls("getSDPictures");
    }

    private void hostFailures() {
        at("a host method that throws");
        host.onMoreThrows = true;
        check("onMore found", true, GameKit.callHost("onMore"));
        check("onCommon found", true, GameKit.callHost("onCommon"));
        calls("onMore", "onCommon");
        host.onMoreThrows = false;

        String[][] lookups = {
            {"org/mivo/host/NoSuchHelper", "showBanner", "()V"},
            {"org.mivo.host.HostHelper", "showBanner", "()V"},
            {"org/mivo/host/HostHelper", "noSuchMethod", "()V"},
            {"org/mivo/host/HostHelper", "showBanner", "(I)V"},
            {"org/mivo/host/HostHelper", "showBanner", "(("},
            {"org/mivo/host/HostHelper", "getHost", "()V"},
            {"org/mivo/host/Host", "showBanner", "()V"},
            {"", "", ""},
        };
        for (String[] l : lookups) {
            at("lookup " + String.join(" ", l));
            check("found", false, GameKit.callChannel(l[0], l[1], l[2]));
            calls();
        }
        at("lookup after failures");
        check("found", true, GameKit.callChannel("org/mivo/host/HostHelper", "onExit", "()V"));
        calls("onExit");
    }

    // ---- checks ----

    private void at(String name) {
        step = name;
    }

    private void check(String what, Object expected, Object actual) {
        ++checks;
        boolean same = expected == null ? actual == null : expected.equals(actual);
        if (!same) failures.add(step + ": " + what + ": expected " + expected + ", found " + actual);
    }

    private void calls(String... expected) {
        check("host calls", Arrays.asList(expected), host.take());
    }

    private void flags(boolean success, boolean visible, boolean close, boolean interstitial) {
        check("BannerSuccess", success, GameKit.flag("BannerSuccess"));
        check("BannerVisible", visible, GameKit.flag("BannerVisible"));
        check("BannerClose", close, GameKit.flag("BannerClose"));
        check("InterstitialSuccess", interstitial, GameKit.flag("InterstitialSuccess"));
    }

    private void banner(boolean backdropVisible, float layerY) {
        int v = backdropVisible ? 1 : 0;
        check("banner_bg visible", v, GameKit.sceneChildVisible("banner_bg"));
        check("__ads visible", v, GameKit.sceneChildVisible("__ads"));
        check("stage layer y", layerY, GameKit.stageLayerY());
    }

    private void appList(String... expected) {
        List<String> want = new ArrayList<>();
        for (String e : expected) want.add(Arrays.toString(e.getBytes(StandardCharsets.UTF_8)));
        List<String> got = new ArrayList<>();
        byte[][] list = GameKit.appList();
        if (list != null) for (byte[] item : list) got.add(Arrays.toString(item));
        check("AppList", want, got);
    }

    private int report(String run) {
        for (String f : failures) System.out.println("FAIL " + f);
        System.out.println(run + ": " + checks + " checks, " + failures.size() + " failed");
        return failures.isEmpty() ? 0 : 1;
    }

    private static void deleteTree(Path root) throws IOException {
        try (Stream<Path> paths = Files.walk(root)) {
            for (Path p : (Iterable<Path>) paths.sorted(Comparator.reverseOrder())::iterator) Files.deleteIfExists(p);
        }
    }
}
