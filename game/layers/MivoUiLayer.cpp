/*
 * Provides the pop-up layer's shared instance; its behaviour comes from the base view.
 */
#include "layers/MivoUiLayer.h"
#include "framework/MivoSingleton.h"

using namespace petal;

MivoUiLayer* MivoUiLayer::getInstance() { return MivoSingleton<MivoUiLayer>::get(); }

void MivoUiLayer::resetInstance() { MivoSingleton<MivoUiLayer>::reset(); }
