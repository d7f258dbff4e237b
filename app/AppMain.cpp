/*
 * Launches the application with a new delegate, then blocks in the main run loop and returns 0
 * once it stops.
 */
#include "app/AppMain.h"

#include "base/RunLoop.h"
#include "uikit/Application.h"

std::shared_ptr<AppDelegate> launchApplication(const base::Value& launchOptions) {
    auto delegate = std::make_shared<AppDelegate>();
    auto& app = uikit::Application::sharedApplication();
    app.setDelegate(delegate);
    app.launch(launchOptions);
    return delegate;
}

int AppMain(const base::Value& launchOptions) {
    // This local keeps the delegate alive for the whole loop.
    auto delegate = launchApplication(launchOptions);
    base::RunLoop::main().run();
    return 0;
}
