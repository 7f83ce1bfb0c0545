// How a lower folder opens a view it may not name: app/ hands it a function that makes the view
// when it sets the game up (the exit wall of the back key, the screenshot pop-up of the effects
// layer, the more-games button of the button bar, the policy page of the host bridge). No factory,
// or a factory that makes nothing: the step is skipped, as for a missing layout.
#pragma once

#include <functional>

#include "core/Node.h"

using ViewFactory = std::function<petal::RefPtr<petal::Node>()>;

// The factory's view, or null when there is no factory.
inline petal::RefPtr<petal::Node> makeView(const ViewFactory& factory) { return factory ? factory() : nullptr; }
