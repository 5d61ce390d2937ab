#pragma once
// The program's application object. Every event the program handles, whatever its road (a
// button's click, a timer, the serial port's data, a signal's notifier, a window of the
// toolkit), is delivered through `notify`, and each delivery is a dispatch (rtl::DispatchScope):
// a toolkit control freed by code an event runs is withdrawn at once and destroyed when the
// outermost event has returned, never while that code still runs. An exception that escapes a
// handler is shown in a message box and the event loop goes on. An input method's commit reaches
// its field in the order of the keys typed around it.
#include <QApplication>

#include <functional>

class TConsoleApplication : public QApplication {
public:
    TConsoleApplication(int& argc, char** argv);
    ~TConsoleApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The box an exception escaping a handler (or the start) is shown in; `text` may be empty.
    static void ShowError(const char* text);

    // Runs `action` once the event this thread now delivers has been handled whole, before its
    // delivery returns (a widget that is asked about a change while it makes it acts on it
    // there, at rest again). False when no event is being delivered through this object's
    // `notify`: the caller then acts otherwise.
    static bool WhenEventHandled(std::function<void()> action);
};
