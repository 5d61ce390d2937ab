// The program: one main window on the Qt event loop of the console's application object, which
// runs each event as a dispatch and shows an exception that escapes a handler in a message box.
#include "console/FFrmMain.h"

#include "console/ConsoleApplication.h"
#include "console/DisplayCheck.h"
#include "console/MessageBox.h"
#include "console/SignalClose.h"
#include "console/ToolkitUnits.h"


#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

QtMessageHandler QtDefaultMessages = nullptr;

// While the application starts, Qt ends a platform that fails (a missing plugin, a server that
// went away since it was asked) with a fatal message and an abort: say so in the program's words
// and leave as without a display.
void StartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        QtDefaultMessages(type, context, text);
        return;
    }
    std::fputs(PlatformFailedMessage().c_str(), stderr);
    std::_Exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    // A write into a connection whose other end is gone fails with an error instead of ending the
    // program where it stands: the X server that goes away between the program finding its
    // connection ready and the write is then a broken connection, which keeps the settings first
    // (TKeepWhenTheDisplayEnds); left to its default, the signal ended the program silently with
    // every change of the run.
    std::signal(SIGPIPE, SIG_IGN);
    // Without a display Qt aborts with a text that suggests reinstalling: say what is missing.
    if (const auto problem = DisplayProblem()) {
        std::fputs(problem->c_str(), stderr);
        return 2;
    }
    QtDefaultMessages = qInstallMessageHandler(StartMessages);
    TConsoleApplication app(argc, argv);
    qInstallMessageHandler(QtDefaultMessages);
    QApplication::setApplicationName(QString::fromUtf8(AppTitle));
    LoadQtTranslations(app);  // without them the standard dialogs speak English
    UseChineseLocale();
    // The delay dialog's grid needs the toolkit's registries and strings before any window.
    InitializeToolkitUnits();
    RouteToolkitMessages();
    try {
        TFrmMain window;
        window.FormCreate();
        // What the close writes is written at the signal before anything else, and when the
        // display's connection breaks: a session that ends takes its display with the program,
        // and Qt ends the program when the connection goes, before the window could close.
        // What cannot be written is told on standard error (no box may hold the end, and the
        // display may be gone).
        CloseOnSignals(window, [&window] { window.EndFromOutside(); });  // the close follows
        const TKeepWhenTheDisplayEnds keep([&window] {
            for (const std::string& text : window.EndFromOutside())
                std::fprintf(stderr, "%s\n", text.c_str());  // no close follows
        });
        window.show();
        app.exec();
    } catch (const std::exception& e) {
        TConsoleApplication::ShowError(e.what());
    } catch (...) {
        TConsoleApplication::ShowError("");
    }
    FinalizeToolkitUnits();
    return 0;
}
