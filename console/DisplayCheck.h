#pragma once
// Whether the program can show a window here, asked before the application starts: Qt, finding
// no display it can use, aborts with a text that suggests reinstalling.
#include <optional>
#include <string>

// What stands in the way (the message for the terminal, Chinese first), or nothing when a display
// answers. The platform named by QT_QPA_PLATFORM is tried as Qt would try it; without it, an X
// server at DISPLAY or a Wayland compositor at WAYLAND_DISPLAY will do.
std::optional<std::string> DisplayProblem();

// The message for a platform that Qt could not start after all.
std::string PlatformFailedMessage();
