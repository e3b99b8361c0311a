#pragma once

#include "shell/app.h"

#include <memory>

// The program as it stands once started, before any document: the start-up
// the process entry runs, then its Open event. Every table and state starts
// afresh. A scripted desktop must be installed first: the Open event reads
// the preferences from its application folder.
inline std::unique_ptr<App> startProgram()
{
    std::unique_ptr<App> app = App::startUp();
    app->Event_Open();
    return app;
}
