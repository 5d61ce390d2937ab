#include "console/ConsoleApplication.h"

#include "console/MessageBox.h"
#include "platform/rtl/FreeDeferral.h"

#include <exception>

TConsoleApplication::TConsoleApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TConsoleApplication::notify(QObject* receiver, QEvent* event)
{
    // Opened before the handler runs and closed after the error box: what either frees waits
    // for the end of this event, or of the event it is nested in (a modal loop's).
    const rtl::DispatchScope dispatch;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowError(e.what());
    } catch (...) {
        ShowError("");
    }
    return false;
}

void TConsoleApplication::ShowError(const char* text)
{
    ShowMessageBox(nullptr, TMessageKind::Error, text);
}
