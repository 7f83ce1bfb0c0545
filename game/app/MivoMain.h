// Builds the one running scene with its five layers and the banner backdrop nodes.
#pragma once

class MivoMain {
public:
    void onRun();
};
