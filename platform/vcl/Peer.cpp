#include "platform/vcl/Peer.h"

#include "platform/rtl/FreeDeferral.h"

#include "platform/vcl/Desktop.h"
#include "platform/vcl/Caret.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Stacking.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace vcl {

TWidgetPeer::TWidgetPeer(TWinControl* control, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), control_(control)
{
    // We paint every pixel ourselves; Qt's focus follows ours, never the other way round.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    EnsureDesktop();
    // Every window takes input-method text, as every window of the system has an input context.
    setAttribute(Qt::WA_InputMethodEnabled);
}

namespace {
// A window owned by another (a tool window, a popup over its form) is a child of the owner's
// widget, and Qt deletes children with their parent. A window whose control still lives was not
// freed: it stands alone from now on instead of going with the widget that owned it.
void KeepLiveOwnedWindows(QWidget* dying)
{
    const QObjectList children = dying->children();   // a kept window leaves the list
    for (QObject* child : children) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        auto* peer = dynamic_cast<TWidgetPeer*>(w);
        if (!peer || !peer->isWindow() || !peer->Control()) {
            KeepLiveOwnedWindows(w);   // goes too: a window inside it may still be wanted
            continue;
        }
        const bool shown = !peer->isHidden();
        peer->setParent(nullptr, peer->windowFlags());
        if (shown)
            peer->show();
    }
}
} // namespace

TWidgetPeer::~TWidgetPeer() { KeepLiveOwnedWindows(this); }

void SetPeerRegion(QWidget* peer, const QRegion& region)
{
    if (!peer)
        return;
    peer->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

namespace {
// Paints of the window system in progress: a window does not go from inside one.
int paintDepth = 0;
// Detached peers that wait for the paint in progress to end before they hide.
std::vector<QPointer<QWidget>> waitingForPaint;
// Detached peers, hidden, that wait for a turn of the event loop with no dispatch running: those
// no such turn has seen yet, and those one has seen (marked), whose deletion the next one asks.
std::vector<QPointer<QWidget>> detached;
std::vector<QPointer<QWidget>> marked;

// Whether the window Qt holds active is `w` or a window it owns (a Qt box over it).
bool HoldsActivation(const QWidget* w)
{
    for (const QWidget* a = QApplication::activeWindow(); a; a = a->parentWidget())
        if (a == w)
            return true;
    return false;
}

// Asks Qt to delete the marked peers from inside a delivery of its own. Qt deletes what was asked
// inside a delivery once its loop has come back to the depth it was asked at, and never inside a
// delivery or a loop that began since; asked at a loop's rest with no loop of Qt's own running
// (the application's loop is a plain turn of Qt's), it would delete it in the first turn that
// any delivery runs inside itself (a form's modal run, a box, the pump of a handler).
class DeleteRequest : public QObject {
public:
    using QObject::QObject;
    static QEvent::Type Type()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    bool event(QEvent* e) override
    {
        if (e->type() != Type())
            return QObject::event(e);
        for (const QPointer<QWidget>& w : std::exchange(marked, {}))
            if (w)
                w->deleteLater();
        return true;
    }
};

// Hands the detached peers to Qt's deletion once the event loop has the control with no
// dispatch running. Every Qt event that reaches the program runs inside a dispatch, and so does
// every loop run inside one (a box a focus change opens), so no delivery of ours is on the stack
// then: Qt may be between two steps of one event for a widget (a press gives the focus first, and
// the focus change's handlers may free the control under the pointer; the press itself comes
// after), and only a loop turn outside all of them knows that nothing still holds the widget.
// A delivery of Qt's own may still hold it, and run the loop inside a handler of ours: Qt tells
// the window it activates before the one it deactivates (the active window that went, which it
// keeps active as it hides), and the first notice's handler may run a modal form, a box or the
// loop. So a peer is only marked at the first such turn, and its deletion is asked at the next,
// inside a delivery (`DeleteRequest`): it outlives every delivery that was under way when it
// went, and whatever loop runs inside a delivery begun since, and goes once the loop is back
// where it was asked, after the window system's answers that were on their way (a window that
// goes hands the activation on after them).
void DeleteDetached()
{
    if (rtl::Dispatching() || paintDepth > 0)
        return;
    // (A peer Qt deleted with a parent that went before it is null.)
    std::erase_if(marked, [](const QPointer<QWidget>& w) { return w.isNull(); });
    if (!marked.empty()) {
        static QPointer<DeleteRequest> request;
        if (!request)
            request = new DeleteRequest(qApp);
        QEvent ask(DeleteRequest::Type());
        QCoreApplication::sendEvent(request, &ask);
    }
    for (QPointer<QWidget>& w : std::exchange(detached, {}))
        if (w)
            marked.push_back(std::move(w));
}

void DeleteAtARestingTurn(QWidget* w)
{
    if (std::find(detached.begin(), detached.end(), w) == detached.end() &&
        std::find(marked.begin(), marked.end(), w) == marked.end())
        detached.emplace_back(w);
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    static QPointer<QAbstractEventDispatcher> watched;
    if (dispatcher && watched != dispatcher) {
        watched = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, DeleteDetached);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, DeleteDetached);
    }
}

// A detached peer goes in two steps, each when it may: it hides and leaves its parent widget once
// no paint of the window system is in progress (a handler of the paint freed the control), and
// it is deleted at the event loop's next turn with no dispatch running.
void Go(QWidget* w)
{
    if (paintDepth > 0) {
        if (std::find(waitingForPaint.begin(), waitingForPaint.end(), w) == waitingForPaint.end())
            waitingForPaint.emplace_back(w);
        return;
    }
    // A window that goes while it, or a box it owns that goes with it, holds the activation
    // leaves the program with none once it is deleted: the window system would hand it to
    // another window.
    if (w->isWindow() && HoldsActivation(w))
        QObject::connect(w, &QObject::destroyed, qApp, [] { input::GoneWindowActivated(); });
    w->hide();
    if (!w->isWindow())
        w->setParent(nullptr);
    DeleteAtARestingTurn(w);
}

// A paint ended: the peers that waited for it hide once the loop has it back (through the
// application, after the rest of the paint's event).
void PaintEnded()
{
    if (waitingForPaint.empty() || paintDepth > 0)
        return;
    QMetaObject::invokeMethod(
        qApp,
        [waiting = std::exchange(waitingForPaint, {})] {
            for (const QPointer<QWidget>& w : waiting)
                if (w)
                    Go(w.data());
        },
        Qt::QueuedConnection);
}
} // namespace

void TWidgetPeer::Detach()
{
    // Children of a detached peer belong to controls whose windows are gone as well.
    control_ = nullptr;
    Go(this);
}

void TWidgetPeer::SetGeometryQuietly(const QRect& r)
{
    const bool old = quiet_;
    quiet_ = true;
    setGeometry(r);
    quiet_ = old;
}

void TWidgetPeer::SetVisibleQuietly(bool visible)
{
    const bool old = quiet_;
    quiet_ = true;
    setVisible(visible);
    quiet_ = old;
}

void TWidgetPeer::ShowSurface(const QRect& r)
{
    presentOnly_ += r;
    update(r);
}

void TWidgetPeer::InvalidateArea(const QRect& r)
{
    presentOnly_ -= r;
    update(r);
}

namespace {
// The windows from the bottom up in the order the window system stacks them. Not every platform
// tells it (the offscreen one stacks nothing), so it is kept here by the window system's rules: a
// window shown, activated (the window system raises the window it activates, a press included)
// or raised goes on top, and the windows it owns go on top above it, as an owned window always
// stands over its owner.
std::vector<QPointer<QWidget>> stacking;

QWidget* OwnerOf(const QWidget* top)
{
    QWidget* parent = top->parentWidget();
    return parent ? parent->window() : nullptr;
}

bool Owns(const QWidget* owner, const QWidget* top)
{
    for (QWidget* o = OwnerOf(top); o; o = OwnerOf(o))
        if (o == owner)
            return true;
    return false;
}

bool StaysOnTop(const QWidget* top)
{
    return top->windowType() == Qt::ToolTip || top->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void WindowRaised(QWidget* top)
{
    if (!top || !top->isWindow())
        return;
    std::erase_if(stacking, [top](const QPointer<QWidget>& w) { return !w || w == top; });
    stacking.emplace_back(top);
    std::stable_partition(stacking.begin(), stacking.end(),
                          [top](const QPointer<QWidget>& w) { return !Owns(top, w); });
}

} // namespace

std::vector<QWidget*> StackedWindows()
{
    std::vector<QWidget*> order;
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        if (*it && (*it)->isWindow())
            order.push_back(it->data());
    // Windows never shown through us lie below, in the order Qt lists them.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (std::find(order.begin(), order.end(), top) == order.end())
            order.push_back(top);
    // Windows that stay on top (popups, hints) lie above all the others.
    std::stable_partition(order.begin(), order.end(), StaysOnTop);
    return order;
}

bool TWidgetPeer::event(QEvent* e)
{
    // What a handler frees stays whole until the event is over (the code below reads the control),
    // and so does this widget.
    const rtl::DispatchScope dispatch;
    // Qt may hold active a window that went or hid (a request answered late; Qt keeps a window
    // that hides active): it cannot take keys, and the activation is handed on as the window
    // system would.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) && isWindow() &&
        QApplication::activeWindow() == this && (!control_ || control_->Going() || !isVisible()))
        input::GoneWindowActivated();
    // Shown again while Qt still holds it active or focused (it kept it so as it hid; the window
    // system focuses it again and tells nothing, as nothing changed for it): the window learns it
    // is active once the showing is over, as a notice of the window system would tell it.
    const auto heldStill = [](TWidgetPeer* w) {
        return QApplication::activeWindow() == w ||
               (!QApplication::activeWindow() && w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle());
    };
    if (e->type() == QEvent::Show && isWindow() && heldStill(this))
        QMetaObject::invokeMethod(
            qApp,
            [self = QPointer<TWidgetPeer>(this), heldStill] {
                if (!self || !self->control_ || self->control_->Going() || !self->isVisible() || !heldStill(self.data()))
                    return;
                if (QApplication::activeWindow() == self.data())
                    GuardQtEntry(self->control_, [&] { input::WindowActivation(self.data(), true); });
                else if (ApplicationActive())
                    QApplication::setActiveWindow(self.data());
            },
            Qt::QueuedConnection);
    // Raised (a raise tells the window so), shown or activated: on top of the stacking order.
    if (isWindow() && (e->type() == QEvent::Show || e->type() == QEvent::ZOrderChange ||
                       (e->type() == QEvent::WindowActivate && QApplication::activeWindow() == this)))
        WindowRaised(this);
    if (!control_)
        return QWidget::event(e);
    // A window minimised or restored: it is told (CM_SHOWINGCHANGED, sent so that hooks hear it),
    // as a control is told when it hides or shows, so that what stands over it (a hint) can go.
    if (e->type() == QEvent::WindowStateChange && isWindow() && !control_->Going() && control_->HandleAllocated()) {
        const HWND wnd = control_->Handle();
        GuardQtEntry(control_, [&] { vcl::SendMessage(wnd, CM_SHOWINGCHANGED, 0, 0); });
    }
    // A control being freed takes no input (its teardown may pump the events Qt holds): what
    // would reach it is swallowed, not passed on to the parent widget.
    const bool going = control_->Going();
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (!going)
            GuardQtEntry(control_, [&] { input::MouseEvent(this, static_cast<QMouseEvent*>(e)); });
        return true;
    case QEvent::Wheel:
        if (!going)
            GuardQtEntry(control_, [&] { input::WheelEvent(this, static_cast<QWheelEvent*>(e)); });
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (!going)
            GuardQtEntry(control_, [&] { input::KeyEvent(this, static_cast<QKeyEvent*>(e)); });
        return true;
    case QEvent::InputMethod:
        if (!going)
            GuardQtEntry(control_, [&] { input::InputMethodEvent(this, static_cast<QInputMethodEvent*>(e)); });
        return true;
    case QEvent::ShortcutOverride:
        // Every key goes through our pipeline; Qt's shortcuts do not take it first.
        e->accept();
        return true;
    case QEvent::Leave:
        if (!going)
            GuardQtEntry(control_, [&] { input::PointerLeftWindow(this); });
        return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // A notice may come after the change it tells of is undone: Qt tells the window it
        // activates before the one it deactivates, and an activation let through inside the
        // first's handlers is told in full before the rest. The window learns what Qt holds now.
        // A window that hid is told it is inactive, whatever Qt holds.
        // A drop-down that holds the activation may keep it against this notice, or be the one
        // it is about (input::ActivationNoticeFor).
        if (isWindow() && !going)
            GuardQtEntry(control_, [&] {
                if (TWidgetPeer* told = input::ActivationNoticeFor(this))
                    input::WindowActivation(told, QApplication::activeWindow() == told && told->isVisible());
            });
        return true;
    default:
        return QWidget::event(e);
    }
}

void TWidgetPeer::paintEvent(QPaintEvent* e)
{
    // What a handler frees stays whole until the event is over (the code below reads the control).
    const rtl::DispatchScope dispatch;
    if (!control_ || control_->Going())
        return;
    const QRect r = e->rect();
    const QRect paint = (e->region() - presentOnly_).boundingRect();
    presentOnly_ = QRegion();
    if (!paint.isEmpty()) {
        ++paintDepth;
        GuardQtEntry(control_, [&] {
            control_->PaintFromPeer({paint.left(), paint.top(), paint.right() + 1, paint.bottom() + 1});
        });
        --paintDepth;
        PaintEnded();
    }
    if (!control_)
        return;
    const gdi::Surface& s = control_->Surface();
    if (s.IsEmpty())
        return;
    // The top byte of our pixels is data, not opacity: shown as RGB32 the window is opaque.
    const QImage& img = s.Image();
    const QImage opaque(img.constBits(), img.width(), img.height(), img.bytesPerLine(), QImage::Format_RGB32);
    // On a screen of device pixel ratio 2 each pixel of ours is a block of 2 x 2 device pixels:
    // copied, never smoothed, so lines and text edges stay sharp.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(r, opaque, r);
    if (control_->HandleAllocated())
        caret::Paint(control_->Handle(), painter);
}

QVariant TWidgetPeer::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return control_ != nullptr;
    case Qt::ImCursorRectangle: {
        // The candidate window goes where the control's caret is.
        TRect r;
        if (control_ && control_->HandleAllocated() && caret::CaretRect(control_->Handle(), r))
            return QRect(r.Left, r.Top, r.Width(), r.Height());
        return QRect(0, 0, 1, height());
    }
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void TWidgetPeer::closeEvent(QCloseEvent* e)
{
    // What a handler frees stays whole until the event is over (the code below reads the control).
    const rtl::DispatchScope dispatch;
    // Closing is the form's decision (close query, close action), taken through WM_CLOSE.
    e->ignore();
    if (control_ && control_->HandleAllocated() && !control_->Going()) {
        HWND wnd = control_->Handle();
        GuardQtEntry(control_, [&] {
            // A window it owns holds the activation (a drop-down): the activation comes to this
            // window first, as the press on its close box brings it, and the drop-down closes.
            input::ActivateToClose(this);
            if (IsWindow(wnd))
                SendMessage(wnd, WM_CLOSE);
        });
    }
}

void TWidgetPeer::moveEvent(QMoveEvent* e)
{
    // What a handler frees stays whole until the event is over (the code below reads the control).
    const rtl::DispatchScope dispatch;
    QWidget::moveEvent(e);
    if (!control_ || quiet_ || !isWindow() || control_->Going())
        return;
    const QRect g = geometry();
    GuardQtEntry(control_, [&] {
        control_->SetBounds(g.x(), g.y(), g.width(), g.height());
    });
}

void TWidgetPeer::resizeEvent(QResizeEvent* e)
{
    // What a handler frees stays whole until the event is over (the code below reads the control).
    const rtl::DispatchScope dispatch;
    QWidget::resizeEvent(e);
    if (!control_ || quiet_ || !isWindow() || control_->Going())
        return;
    const QRect g = geometry();
    GuardQtEntry(control_, [&] {
        control_->SetBounds(g.x(), g.y(), g.width(), g.height());
    });
}

TWidgetPeer* PeerOf(HWND wnd)
{
    TWinControl* c = FindControl(wnd);
    return c ? c->Peer() : nullptr;
}

namespace {
TWidgetPeer* LivePeerAbove(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        auto* p = dynamic_cast<TWidgetPeer*>(w);
        if (p && p->Control())
            return p;
    }
    return nullptr;
}
} // namespace

TWidgetPeer* PeerAt(const TPoint& screen)
{
    const QPoint g(screen.X, screen.Y);
    for (QWidget* top : StackedWindows()) {
        // A minimised window keeps its visibility and its geometry but shows nowhere: what the
        // user sees at the point is the window under it.
        if (!top->isVisible() || top->isMinimized() || top->testAttribute(Qt::WA_TransparentForMouseEvents) ||
            !top->geometry().contains(g))
            continue;
        const QPoint local = top->mapFromGlobal(g);
        // A window's region is where it shows and takes the pointer.
        if (!top->mask().isEmpty() && !top->mask().contains(local))
            continue;
        QWidget* child = top->childAt(local);
        if (TWidgetPeer* p = LivePeerAbove(child ? child : top))
            return p;
    }
    return nullptr;
}

} // namespace vcl
