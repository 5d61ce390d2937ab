#include "console/SignalClose.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace {

// The handler only writes a byte: the event loop reads it and does the rest.
int Pipe[2] = {-1, -1};

extern "C" void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(Pipe[0], &byte, 1);
    errno = saved;
}

// A modal dialog runs an event loop of its own, inside the code that opened it: it ends first
// (that code goes on as after Esc), and the window closes once no dialog stands.
void CloseWhenFree(QPointer<QWidget> window)
{
    if (!window)
        return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(20, window, [window] { CloseWhenFree(window); });
        return;
    }
    window->close();
}

} // namespace

void CloseOnSignals(QWidget& window, std::function<void()> keep)
{
    if (Pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, Pipe) != 0)
        return;  // the signals keep their default: the program ends where it stands
    auto* notifier = new QSocketNotifier(Pipe[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window,
                     [target = QPointer<QWidget>(&window), keep = std::move(keep)] {
        char bytes[16];
        while (::read(Pipe[1], bytes, sizeof bytes) > 0) {
        }
        // The display may be ending with the program: closing a dialog or the window lets the
        // event loop turn, where Qt ends the program once the display's connection is gone.
        if (keep && target)
            keep();
        CloseWhenFree(target);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal the program was started to ignore stays ignored: under nohup the terminal's hang-up
    // must not end the run, and a script's background job is not meant to hear the terminal's Ctrl+C.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

bool DisplayConnectionBroken()
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
}

namespace {

QtMessageHandler MessagesBefore = nullptr;
std::function<void()>* KeepOnDisplayEnd = nullptr;

// Qt tells of the broken connection by a plain warning, of the default category, and a user's
// logging rules (QT_LOGGING_RULES="*.warning=false", "default.warning=false") would silence it
// before it reached the watch: that category keeps its warnings on while the watch stands, and
// the watch passes them on only where the rules leave them on. No other category is touched: a
// warning turned on is also one QT_FATAL_WARNINGS ends the program at, where the rules had kept
// it from ever being made.
constexpr const char* BrokenConnectionCategory = "default";
QLoggingCategory::CategoryFilter FilterBefore = nullptr;
std::atomic<bool> SilencedByTheRules{false};

void KeepWarningsOn(QLoggingCategory* category)
{
    if (FilterBefore)
        FilterBefore(category);
    if (std::strcmp(category->categoryName(), BrokenConnectionCategory) != 0)
        return;
    SilencedByTheRules = !category->isWarningEnabled();
    category->setEnabled(QtWarningMsg, true);
}

bool Silenced(QtMsgType type, const QMessageLogContext& context)
{
    return type == QtWarningMsg && SilencedByTheRules &&
           std::strcmp(context.category ? context.category : "default", BrokenConnectionCategory) == 0;
}

void WatchMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (KeepOnDisplayEnd && app && QThread::currentThread() == app->thread() && DisplayConnectionBroken()) {
        // Once: what it writes may itself say something.
        std::function<void()> keep = std::move(*KeepOnDisplayEnd);
        delete std::exchange(KeepOnDisplayEnd, nullptr);
        keep();
    }
    if (MessagesBefore && !Silenced(type, context))
        MessagesBefore(type, context, text);
}

} // namespace

TKeepWhenTheDisplayEnds::TKeepWhenTheDisplayEnds(std::function<void()> keep)
{
    delete std::exchange(KeepOnDisplayEnd, new std::function<void()>(std::move(keep)));
    MessagesBefore = qInstallMessageHandler(WatchMessages);
    FilterBefore = QLoggingCategory::installFilter(KeepWarningsOn);
}

TKeepWhenTheDisplayEnds::~TKeepWhenTheDisplayEnds()
{
    // The rules' own filter again: it sets every category as the rules say.
    QLoggingCategory::installFilter(FilterBefore);
    FilterBefore = nullptr;
    SilencedByTheRules = false;
    qInstallMessageHandler(MessagesBefore);
    MessagesBefore = nullptr;
    delete std::exchange(KeepOnDisplayEnd, nullptr);
}
