// Decides when the rating prompt is shown: on every third map entry of a run, until the player has
// confirmed it once ("has_pingfen" in the settings store, kept across launches).
#pragma once

#include <cstdint>

class PingFenManager {
public:
    static PingFenManager* getInstance();
    static void resetInstance();  // tests only

    // Called each time the map is entered; true when it has shown the prompt.
    bool check_add_pingfen();
    int32_t getVisitCount() const { return visitCount; }

private:
    int32_t visitCount = 0;  // map entries since the prompt was last considered
};
