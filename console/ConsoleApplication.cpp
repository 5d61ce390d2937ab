#include "console/ConsoleApplication.h"

#include "console/MessageBox.h"
#include "platform/rtl/FreeDeferral.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// The events this thread delivers, nested, and what waits for the end of each.
struct TAfterEvent {
    int Depth;
    std::function<void()> Action;
};
thread_local int eventDepth = 0;
thread_local std::vector<TAfterEvent> afterEvent;

// Runs what waits for the event at `depth` (or one nested in it); what those add for the same
// event runs too.
void RunAfterEvent(int depth)
{
    for (;;) {
        const auto waiting = std::find_if(afterEvent.begin(), afterEvent.end(), [depth](const TAfterEvent& a) { return a.Depth >= depth; });
        if (waiting == afterEvent.end())
            return;
        const std::function<void()> action = std::move(waiting->Action);
        afterEvent.erase(waiting);
        try {
            action();
        } catch (const std::exception& e) {
            TConsoleApplication::ShowError(e.what());
        } catch (...) {
            TConsoleApplication::ShowError("");
        }
    }
}

} // namespace

TConsoleApplication::TConsoleApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TConsoleApplication::notify(QObject* receiver, QEvent* event)
{
    // Opened before the handler runs and closed after the error box: what either frees waits
    // for the end of this event, or of the event it is nested in (a modal loop's).
    const rtl::DispatchScope dispatch;
    const int depth = ++eventDepth;
    bool handled = false;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowError(e.what());
    } catch (...) {
        ShowError("");
    }
    RunAfterEvent(depth);
    --eventDepth;
    return handled;
}

bool TConsoleApplication::WhenEventHandled(std::function<void()> action)
{
    if (eventDepth == 0)
        return false;
    afterEvent.push_back({eventDepth, std::move(action)});
    return true;
}

void TConsoleApplication::ShowError(const char* text)
{
    ShowMessageBox(nullptr, TMessageKind::Error, text);
}
