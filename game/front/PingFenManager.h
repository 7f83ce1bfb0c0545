// Decides when the rating prompt is shown.
#pragma once

class PingFenManager {
public:
    static PingFenManager* getInstance();
    static void resetInstance();  // tests only

    // Called each time the map is entered; true when it has shown the prompt.
    bool check_add_pingfen();
};
