/*
 * Keeps the one registered application in a function-local static, built on first use, so
 * getInstance() works even during static initialization.
 */
#include "app/Application.h"

namespace petal {

namespace {
std::unique_ptr<Application>& slot() {
    static std::unique_ptr<Application> instance;
    return instance;
}
}  // namespace

Application* Application::getInstance() { return slot().get(); }

void Application::setInstance(std::unique_ptr<Application> app) { slot() = std::move(app); }

}  // namespace petal
