#include "console/ConsoleApplication.h"

#include "console/MessageBox.h"
#include "platform/rtl/FreeDeferral.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QEventLoop>
#include <QInputMethod>
#include <QVariant>

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// Keys reach a field that takes an input method's text in the order they were typed. Qt reads
// the display's events in batches: a key press the input method takes goes to it at once, and its
// commit into the field there and then, while every other event of the batch waits in Qt's queue
// of the window system's events until the whole batch is read. When the program reads late (busy,
// or on a loaded machine), a commit so overtook what was typed before it: a Backspace typed
// before it took the commit's last character. So before a key press is handed on to a field that
// takes input-method text, the events read before it are delivered.
class TKeysInOrder : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (!flush_ || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS && QInputMethod::queryFocusObject(Qt::ImEnabled, {}).toBool())
            flush_(QEventLoop::AllEvents);
        return false;
    }

private:
    // Qt has no public call that delivers that queue; its platform layer's own is looked up by
    // name, and without it (another Qt) keys go as Qt orders them.
    using TFlush = bool (*)(QEventLoop::ProcessEventsFlags);
    const TFlush flush_ = reinterpret_cast<TFlush>(::dlsym(
        RTLD_DEFAULT, "_ZN22QWindowSystemInterface23flushWindowSystemEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEE"));
};
TKeysInOrder keysInOrder;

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

TConsoleApplication::TConsoleApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    installNativeEventFilter(&keysInOrder);
}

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
