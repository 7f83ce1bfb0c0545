// The screens that the folders below app/ open but do not name, handed to them at start-up: the
// exit wall of the back key, the more-games button of the button bar, the screenshot pop-up of the
// effects layer, the policy page and the exit work of the host bridge; and the scene switch behind
// framework/SceneSwitch.h. MivoMain::onRun connects them before it builds the layers. The views of
// the scenes themselves are MivoScreenManager::loadingCallBack's table.
#pragma once

void connectMivoScreens();
