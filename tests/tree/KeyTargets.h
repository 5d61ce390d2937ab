#pragma once
// Keys a test sends to whatever has the focus at that moment, unchecked: on a loaded machine the
// window that should have it may not have taken it yet, and Qt's test library stops the whole
// program on a key sent to no widget (or the key lands where no user's key would). A test types
// through tests/common/FocusKeys.h (testkeys::Key, Keys, Send, Target), which waits for the focus
// and fails the test by name when none comes, or at a widget it names itself.
#include "tree/TreeScan.h"

#include <string>
#include <vector>

namespace tree {

// One key sent to the focus widget as Qt had it at the call: where, and the call as written.
struct RawKeyTarget {
    std::string path;
    int line = 0;
    std::string call;
};

// The calls of Qt's test library that send a key (keyClick, keyClicks, keyPress, keyRelease,
// keyEvent, keySequence, sendKeyEvent, simulateEvent) whose widget is written as focusWidget() or
// focusWindow() (of the application or of a widget), alone or in a conditional, a null widget
// (nullptr, NULL, 0, cast or not), or a variable last given the focus of the moment that no
// assertion, QVERIFY or if names before the call.
std::vector<RawKeyTarget> RawKeyTargetsIn(const CodeFile& file);
// Those of every file of the tests under root (tests/common/FocusKeys.h and ModalAnswer.h, the
// helpers that wait for the focus and check it, left out), one message each.
std::vector<std::string> RawKeyTargets(const fs::path& root);

} // namespace tree
