// Where the game plays inside the program's window. The game is a portrait phone game: a window at
// least as wide as it is tall shows it pillarboxed, in a 9:16 frame fitted to the window's height
// and centred, with plain black bars on both sides; a portrait-shaped window is the game's frame
// itself (nothing changes there). The game only ever sees its frame: its window size, its touches
// (window points mapped into the frame; presses on the bars go nowhere) and its pictures.
#pragma once



namespace mivo {

struct GameFrame {
    // In window pixels, top-left origin.
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool pillarboxed = false;

    static GameFrame forWindow(int windowWidth, int windowHeight);

    // A window point (top-left origin) in frame pixels (top-left origin). False on the bars.
    bool contains(float wx, float wy) const;
    // A window point in frame pixels, held inside the frame (a drag that leaves it stays at its edge).
    void toFrame(float wx, float wy, float& fx, float& fy) const;
    // A frame point (top-left origin) in window pixels.
    void toWindow(float fx, float fy, float& wx, float& wy) const {
        wx = fx + static_cast<float>(x);
        wy = fy + static_cast<float>(y);
    }
};

}  // namespace mivo
