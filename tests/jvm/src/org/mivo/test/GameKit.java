package org.mivo.test;

/**
 * Drives the real game module inside this JVM: loads libmivo_module (whose load hook installs the
 * JNI host channel) and the test-only natives that boot it headless and read back its state.
 */
final class GameKit {
    private GameKit() {}

    static final int SCENE_LOGO = 1;
    static final int SCENE_HOME = 2;
    static final int SCENE_MAP = 3;
    static final int SCENE_MASK = 4;

    static {
        System.loadLibrary("mivo_module");
        System.loadLibrary("mivo_jvm_testkit");
    }

    /** Boots the module with the null renderer and an offline network; consent: "yinsi_agree" stored. */
    static native boolean boot(String resourceRoot, String dataDir, boolean consent, int width, int height);

    /** Game time in fixed 1/60 s frames. */
    static native void step(double seconds);

    static native void changeScene(int scene);

    static native String sceneName();

    /** "BannerSuccess", "BannerVisible", "BannerClose" or "InterstitialSuccess". */
    static native boolean flag(String name);

    /** The y of the stage layer. */
    static native float stageLayerY();

    /** 1 visible, 0 hidden, -1 missing: a direct child of the running scene. */
    static native int sceneChildVisible(String name);

    /** The installed packages the game holds, as the bytes it compares. */
    static native byte[][] appList();

    /** The game opens a promoted app's link (bytes as they came from the network). */
    static native void onApp(byte[] link);

    static native float bannerHeight();

    /** A "()V" call on the helper class through the game's bridge; false when not found. */
    static native boolean callHost(String method);

    /** A "()Ljava/lang/String;" call on the helper class; null when not found. */
    static native byte[] callHostString(String method);

    /** A "()V" call through the installed channel on any class and signature; false when not found. */
    static native boolean callChannel(String classPath, String method, String signature);
}
