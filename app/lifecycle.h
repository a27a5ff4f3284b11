// Start-up and shutdown steps of Vantrel. UI thread only.
//
// Order of a run (see app/exe/main.cpp): platform::prepareProcess, the
// QApplication, platform::enterProgramDirectory, std::at_quick_exit(releaseGlobals),
// the window (whose created event holds word.txt), the event loop, the
// window's destruction (onMainWindowDestroying), std::quick_exit.
#pragma once

#include <string_view>

namespace app {

// The home page opened in the browser when the window closes.
inline constexpr std::string_view kHomePage = "http://www.baidu.com";

// Opens the search engine's home page in the browser; never waits and
// shows nothing when that fails.
void onMainWindowDestroying();

// The exit clean-up, run once by std::quick_exit. Nothing is freed on
// purpose: a collection thread or fetch worker may still be running.
void releaseGlobals();

}  // namespace app
