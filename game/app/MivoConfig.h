// Hosts set the game's settings through this path, beside the module's other start-up seams
// (app/AppDelegate.h); the settings themselves are read below app/ and live in framework/.
#pragma once

#include "framework/MivoConfig.h"
