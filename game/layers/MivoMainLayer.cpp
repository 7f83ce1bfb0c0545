/*
 * Adds views to the stage layer and remembers the latest; views added earlier are not removed
 * here.
 */
#include "layers/MivoMainLayer.h"
#include "framework/MivoSingleton.h"

using namespace petal;

MivoMainLayer* MivoMainLayer::getInstance() { return MivoSingleton<MivoMainLayer>::get(); }

void MivoMainLayer::resetInstance() { MivoSingleton<MivoMainLayer>::reset(); }

void MivoMainLayer::addUINode(Node* node) {
    if (!node) return;
    addChild(node, 0);
    setUINode(node);
}
