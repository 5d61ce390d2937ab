#include "console/ConsoleApplication.h"

#include "console/MessageBox.h"
#include "platform/rtl/FreeDeferral.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QString>
#include <QVariant>
#include <QWindow>

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace {

// An input method's commit keeps the place of the key that made it among the keys typed around
// it. Qt reads the display's events in batches and queues what it reads, to deliver it once the
// batch is read; a key press its input method takes goes to it at once, and the commit it makes
// there is sent there and then, ahead of the keys read before it that still wait in that queue (a
// Backspace typed before the commit took the commit's last character). So a commit made while a
// key press is being read, with events read before it still waiting, is held, and a mark joins
// Qt's queue where the key press would have gone: the commit is delivered when the mark comes out,
// after what was typed before it and before what was typed after it. Nothing is delivered out of
// turn to make room for it (delivering the queue there and then let a Down typed before it read
// the keys after it ahead, before the key press itself was queued).
class TCommitsInOrder : public QAbstractNativeEventFilter {
public:
    // Whether the commit is held for its turn.
    bool Hold(const QInputMethodEvent& commit)
    {
        const bool read = std::exchange(pressRead_, false);
        if (!read || !queued_ || !queueKey_ || queued_() == 0)
            return false;
        if (!mark_) {
            mark_ = std::make_unique<QWindow>();
            // Never shown; a tool tip's window is never blocked by a modal one, so the mark is
            // always delivered.
            mark_->setFlags(Qt::ToolTip);
        }
        held_.emplace_back(static_cast<QInputMethodEvent*>(commit.clone()));
        queueKey_(mark_.get(), QEvent::KeyRelease, kMarkKey, modifiers_, QString(kMarkText), false, 1);
        return true;
    }

    // Whether `event` is a mark. Its commit goes where the input method's commit goes at that turn:
    // to what has the focus then (a Tab typed before it moved the focus on), if it takes an input
    // method's text.
    bool Release(QObject* receiver, QEvent* event)
    {
        if (!mark_ || receiver != mark_.get() || event->type() != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() != kMarkKey || key->text() != QString(kMarkText) || held_.empty())
            return true;
        const std::unique_ptr<QInputMethodEvent> commit = std::move(held_.front());
        held_.pop_front();
        QObject* focus = QGuiApplication::focusObject();
        if (focus && QInputMethod::queryFocusObject(Qt::ImEnabled, {}).toBool())
            QCoreApplication::sendEvent(focus, commit.get());
        return true;
    }

    // Anything delivered between a key press read and a commit means the commit was not the
    // press's own.
    void Delivered(const QEvent* event)
    {
        if (event->type() != QEvent::InputMethod && event->type() != QEvent::InputMethodQuery)
            pressRead_ = false;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
            // As Qt takes them: a focus event sent only because the pointer is over the window is
            // none.
            const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            if (focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
                if (type == XCB_FOCUS_IN)
                    focusIn_ = focus->event;
                else if (focus->event == focusIn_)
                    focusIn_ = 0;
            }
        }
        // Activated first: what the activation delivers is no event between the press and its
        // commit.
        if (type == XCB_KEY_PRESS)
            ActivateFocusIn();
        pressRead_ = type == XCB_KEY_PRESS;
        if (pressRead_)
            modifiers_ = ModifiersOf(reinterpret_cast<const xcb_key_press_event_t*>(event)->state);
        return false;
    }

private:
    // The window the window system gave the keyboard last, activated now should Qt not have done
    // so yet. Qt reads a window change with the keys after it, and tells its windows of it only
    // when it delivers what it read; but it hands a key press to the input method (and takes the
    // key's target) as it reads the press, so the first key after a window change went to the
    // input method of the window that had the focus before (its commit went there, or the key
    // was typed with no input method at all). Activated before the press is handed on, the window
    // that has the keyboard is Qt's focus window for its first key too; Qt's own notice finds it
    // active already. A window a modal one blocks is left to Qt, which hands the focus on.
    void ActivateFocusIn()
    {
        const xcb_window_t id = std::exchange(focusIn_, 0);
        if (!id || !activate_)
            return;
        for (QWindow* window : QGuiApplication::allWindows()) {
            if (!window->handle() || window->winId() != id)
                continue;
            if (window == QGuiApplication::focusWindow() || !window->isVisible() || Blocked(window))
                return;
            activate_(window, Qt::ActiveWindowFocusReason);
            return;
        }
    }
    static bool Blocked(const QWindow* window)
    {
        const QWindow* modal = QGuiApplication::modalWindow();
        if (!modal)
            return false;
        for (const QWindow* w = window; w; w = w->transientParent())
            if (w == modal)
                return false;
        return true;
    }

    static constexpr int kMarkKey = Qt::Key_ScrollLock;
    static constexpr QChar kMarkText = QChar(0xFDD0);   // a noncharacter: no key gives it

    static Qt::KeyboardModifiers ModifiersOf(std::uint16_t state)
    {
        Qt::KeyboardModifiers m;
        if (state & XCB_MOD_MASK_SHIFT)
            m |= Qt::ShiftModifier;
        if (state & XCB_MOD_MASK_CONTROL)
            m |= Qt::ControlModifier;
        if (state & XCB_MOD_MASK_1)
            m |= Qt::AltModifier;
        if (state & XCB_MOD_MASK_4)
            m |= Qt::MetaModifier;
        return m;
    }

    bool pressRead_ = false;
    xcb_window_t focusIn_ = 0;
    Qt::KeyboardModifiers modifiers_;
    std::unique_ptr<QWindow> mark_;
    std::deque<std::unique_ptr<QInputMethodEvent>> held_;

    // Qt has no public calls for its queue of the window system's events; its platform layer's
    // own are looked up by name, and without them (another Qt) commits go as Qt sends them.
    using TQueued = int (*)();
    using TQueueKey = bool (*)(QWindow*, QEvent::Type, int, Qt::KeyboardModifiers, const QString&, bool, ushort);
    const TQueued queued_ = reinterpret_cast<TQueued>(::dlsym(RTLD_DEFAULT, "_ZN22QWindowSystemInterface24windowSystemEventsQueuedEv"));
    const TQueueKey queueKey_ = reinterpret_cast<TQueueKey>(::dlsym(RTLD_DEFAULT,
        "_ZN22QWindowSystemInterface14handleKeyEventINS_20AsynchronousDeliveryEEEbP7QWindowN6QEvent4TypeEi6QFlagsIN2Qt16KeyboardModifierEERK7QStringbt"));
    using TActivate = void (*)(QWindow*, Qt::FocusReason);
    const TActivate activate_ = reinterpret_cast<TActivate>(::dlsym(RTLD_DEFAULT,
        "_ZN22QWindowSystemInterface21handleWindowActivatedINS_19SynchronousDeliveryEEEvP7QWindowN2Qt11FocusReasonE"));
};
TCommitsInOrder* commitsInOrder = nullptr;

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
    commitsInOrder = new TCommitsInOrder;
    installNativeEventFilter(commitsInOrder);
}

TConsoleApplication::~TConsoleApplication()
{
    removeNativeEventFilter(commitsInOrder);
    delete std::exchange(commitsInOrder, nullptr);
}

bool TConsoleApplication::notify(QObject* receiver, QEvent* event)
{
    // Opened before the handler runs and closed after the error box: what either frees waits
    // for the end of this event, or of the event it is nested in (a modal loop's).
    const rtl::DispatchScope dispatch;
    if (commitsInOrder) {
        if (event->type() == QEvent::InputMethod && commitsInOrder->Hold(*static_cast<QInputMethodEvent*>(event)))
            return true;
        commitsInOrder->Delivered(event);
        if (commitsInOrder->Release(receiver, event))
            return true;
    }
    // What the operator cannot change (a read-only field, a log pane, a disabled field) takes no
    // input method's word, as it takes no key: an input method may still send one to it (the word
    // it ends where its focus was as the program disabled the field), and the widget would type it.
    // Judged where the word is delivered: a word held for its turn goes to the focus of that turn,
    // and is judged there. What it brings is dropped, and the end of a word it also is still
    // reaches the widget: a word composed before the field became unchangeable, cancelled or
    // committed there, is no longer drawn.
    if (event->type() == QEvent::InputMethod && receiver->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(receiver);
        const auto* word = static_cast<const QInputMethodEvent*>(event);
        const bool bringsNothing = word->commitString().isEmpty() && word->preeditString().isEmpty() &&
                                   word->replacementLength() == 0;
        if (!bringsNothing && (!widget->isEnabled() || widget->inputMethodQuery(Qt::ImReadOnly).toBool())) {
            QInputMethodEvent end;
            QCoreApplication::sendEvent(widget, &end);
            return true;
        }
    }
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
