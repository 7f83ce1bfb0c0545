/*
 * Counts map entries and puts the rating prompt on the UI layer when one is due.
 */
#include "front/PingFenManager.h"

#include "core/Settings.h"
#include "framework/MivoSingleton.h"
#include "front/PingFenView.h"
#include "layers/MivoUiLayer.h"

using namespace petal;

PingFenManager* PingFenManager::getInstance() { return MivoSingleton<PingFenManager>::get(); }

void PingFenManager::resetInstance() { MivoSingleton<PingFenManager>::reset(); }

bool PingFenManager::check_add_pingfen() {
    // The first two entries read 0 and 1 and stop here; the third reads 2 and restarts the count.
    if (visitCount++ < 2) return false;
    visitCount = 0;
    if (Settings::getInstance()->getBool("has_pingfen", false)) return false;
    auto prompt = PingFenView::create();
    if (!prompt) return false;
    MivoUiLayer::getInstance()->addChild(prompt.get());  // no opening animation
    return true;
}
