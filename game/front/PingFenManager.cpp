#include "front/PingFenManager.h"
#include "framework/MivoSingleton.h"

#include <memory>

PingFenManager* PingFenManager::getInstance() { return MivoSingleton<PingFenManager>::get(); }

void PingFenManager::resetInstance() { MivoSingleton<PingFenManager>::reset(); }

bool PingFenManager::check_add_pingfen() { return false; }
