// Drag and drop inside the program. No platform drag session is started (none exists offscreen,
// and the design's drag never leaves the program): while a drag runs, the source holds the mouse
// capture, so every move reaches us (outside our windows too); a mouse hook takes the mouse
// messages for the drag and a get-message hook watches for Escape.
//
// Each move asks the control under the pointer through CM_DRAG (dmDragEnter when the target
// changes, after dmDragLeave to the old one; then dmDragMove); its DragOver answers whether it
// accepts, and the cursor shows the drag object's answer. Releasing the button drops on a target
// that accepted (dmDragDrop) and ends the drag; the source's DoEndDrag learns the target (or
// none).
//
// The session holds what others own and may free while it runs: its source and target, the drag
// object (the program's, made in OnStartDrag), the control that object carries, and the image
// list that shows the picture. It keeps a vcl::Alive of each and reads them only through the
// Live* helpers below, so it never reaches for one that went, however it went (a handler of the
// drag's own notices, a timer of the program's). An image list that goes takes its picture with
// it and the drag goes on without one. A drag that lost its object, or the control its object
// carries now, is over at once: it answers to no one as a drag any more (Dragging, IsDragging) and
// its cursor goes, and the rest of its end (the capture given back, the source told with no
// target if it lives) runs at its next step: the return of the notice whose handler freed it, else the next move,
// release or Escape, else the loop's next turn, posted by the going itself (which must not run the
// program's OnEndDrag inside the teardown of what went). Whichever comes first ends it; the
// others find the drag ended (the session's serial). Its target hears no leave, since the drag
// has no source left to show it.
#include "platform/vcl/Controls.h"

#include "platform/vcl/Desktop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Peer.h"
#include "platform/vcl/SystemFacade.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct DragSession {
    // Which drag this is: a handler may end the drag a step serves and begin another, and the
    // step must not go on writing the one that went.
    std::uint64_t serial = 0;
    TControl* source = nullptr;
    vcl::Alive sourceAlive;
    TDragObject* object = nullptr;
    vcl::Alive objectAlive;
    // The control the object carries (the drop side is shown it as the source) went: the one it
    // carried then, read from the object, since the program may hand it another mid-drag.
    bool carriedLost = false;
    // Its end is posted to the loop's next turn (it lost what it stands on outside a step).
    bool endPosted = false;
    bool ownsObject = false;
    bool started = false; // the threshold was passed (or the drag began at once)
    int threshold = 0;
    TPoint start;
    TControl* target = nullptr;
    vcl::Alive targetAlive;
    bool accepted = false;
    TCursor savedCursor = crDefault;
    // The cursor was given back as the drag lost what it stands on: a cursor the program shows
    // from then on is its own, which the end leaves alone.
    bool cursorBack = false;
    HHOOK mouseHook = nullptr;
    HHOOK messageHook = nullptr;
    TDragImageList* images = nullptr;
    vcl::Alive imagesAlive;
    // Where the pointer was last, the session's own: the object it would be read from may go.
    TPoint pos;
};

std::unique_ptr<DragSession> session;
std::uint64_t lastSerial = 0;
// The drag an Escape's press ended, while that key stays down (0: none). One keystroke cancels
// one drag: its repeats and its release are spent on the drag it ended, and are no cancel for a
// drag begun after it (the program's end handler may begin one at the press).
std::uint64_t escapeSpentOn = 0;

// Whether the drag a step began with is still the one running.
bool Still(std::uint64_t serial) { return session && session->serial == serial; }

TControl* LiveTarget()
{
    return session && session->targetAlive ? session->target : nullptr;
}

TDragObject* LiveObject(const DragSession& s) { return s.objectAlive ? s.object : nullptr; }

TDragImageList* LiveImages(const DragSession& s) { return s.imagesAlive ? s.images : nullptr; }

// The drag can still be shown to a drop side: its object lives, and so does the control it
// carries.
bool Holds(const DragSession& s) { return LiveObject(s) && !s.carriedLost; }

// The control the object carries now: the program may set another mid-drag.
TControl* Carried(const DragSession& s)
{
    auto* carrier = dynamic_cast<TBaseDragControlObject*>(LiveObject(s));
    return carrier ? carrier->Control : nullptr;
}

// A control takes input (a drop, or the mouse a drag of its own needs) only while it and every
// control it lies in are enabled: a form a modal box disabled takes none.
bool TakesInput(const TControl* c)
{
    for (; c; c = c->Parent())
        if (!c->Enabled())
            return false;
    return true;
}

// Whether Qt's modality keeps the input from the window a control lies in: a modal window of
// Qt's (a host's dialog run by exec, a message box) blocks the program's other windows without
// disabling any control of ours. Qt's rule, asked of the modal windows that show: the one on top
// frees a window it is or holds (as a parent or a transient parent); any modal window that does
// not hold it blocks it when it is application modal, or window modal over it. Pop-ups and tool
// tips are never blocked.
bool BlockedByModality(const TControl* c)
{
    const auto* w = dynamic_cast<const TWinControl*>(c);
    if (!w && c)
        w = c->Parent();
    while (w && !(w->HandleAllocated() && w->Peer()))
        w = w->Parent();
    QWindow* window = w ? w->Peer()->window()->windowHandle() : nullptr;
    QWindow* top = QGuiApplication::modalWindow();
    if (!window || !top || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return false;
    const auto holds = [](QWindow* modal, QWindow* of) { return modal == of || modal->isAncestorOf(of, QWindow::IncludeTransients); };
    if (holds(top, window))
        return false;
    for (QWindow* modal : QGuiApplication::topLevelWindows()) {
        if (!modal->isVisible() || modal->modality() == Qt::NonModal || holds(modal, window))
            continue;
        if (modal->modality() == Qt::ApplicationModal || window->isAncestorOf(modal, QWindow::IncludeTransients))
            return true;
    }
    return false;
}

// Whether a drag's source may hold the mouse: it takes input (no box of ours disabled its form,
// no modal window of Qt's blocks its window), and no cancel of the mouse mode under way ends its
// mode (the one a modal box opening sends: a drag its handlers begin would stand over the box,
// and lose the mouse as the cancel ends).
bool HoldsMouse(const TControl* source)
{
    return TakesInput(source) && !BlockedByModality(source) && !vcl::input::EndingMouseMode(source);
}

// The control under a screen point, by the enabled rule of every input: the window under it,
// else the window its outermost disabled part stands in (none on a disabled form), then its
// enabled graphic child there.
TControl* FindDragTarget(const TPoint& screen)
{
    vcl::TWidgetPeer* peer = vcl::PeerAt(screen);
    if (!peer || !peer->Control() || !peer->Control()->HandleAllocated())
        return nullptr;
    const HWND to = vcl::input::EnabledWindowFor(peer->Control()->Handle());
    TWinControl* w = to ? FindControl(to) : nullptr;
    if (!w || !TakesInput(w))
        return nullptr;
    if (TControl* child = w->ControlAtPos(w->ScreenToClient(screen), false))
        return child;
    return w;
}

LRESULT DragMessage(TDragObject* object, TControl* target, TDragMessage msg, const TPoint& screen)
{
    if (!target)
        return 0;
    TDragRec rec{screen, object, target, false};
    return target->Perform(CM_DRAG, WPARAM(msg), reinterpret_cast<LPARAM>(&rec));
}

void ShowCursor(TCursor c)
{
    if (Screen->Cursor() != c)
        Screen->SetCursor(c);
}

void DragDone(bool drop, const TPoint& screen, bool sourceGoing = false);

// The drag lost what it stands on while no step of it runs (the program freed its object or the
// control it carries, from a timer, a worker's handler or its own code): it is over already, and
// its end runs at the loop's next turn unless a step (a move, the release, Escape, the capture's
// loss, another drag's start) ends it first. Not here: this runs inside the teardown of what
// went, where the source's OnEndDrag (the program's code) must not run.
void EndLater()
{
    if (!session)
        return;
    // The drag is over for whoever asks, and so for the eye: its cursor goes now, not at the
    // posted end.
    if (!session->cursorBack && Screen) {
        session->cursorBack = true;
        Screen->SetCursor(session->savedCursor);
    }
    if (session->endPosted)
        return;
    session->endPosted = true;
    const std::uint64_t serial = session->serial;
    if (!QCoreApplication::instance())
        return;   // no loop to post to: the next step ends it
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [serial] {
            vcl::GuardQtEntry(nullptr, [serial] {
                if (Still(serial))
                    DragDone(false, session->pos);
            });
        },
        Qt::QueuedConnection);
}

// Whether the drag a step serves goes on: not when it ended (another may have begun in its
// place, which takes the next step); a session that lost what it stands on ends here, as a cancel.
bool Goes(std::uint64_t serial)
{
    if (!Still(serial))
        return false;
    if (Holds(*session))
        return true;
    DragDone(false, session->pos);
    return false;
}

void DragTo(const TPoint& screen)
{
    if (!session)
        return;
    const std::uint64_t serial = session->serial;
    if (!Goes(serial))
        return;
    auto& s = *session;
    if (!s.started) {
        if (std::abs(screen.X - s.start.X) < s.threshold && std::abs(screen.Y - s.start.Y) < s.threshold)
            return;
        s.started = true;
    }
    s.pos = screen;
    s.object->DragPos = screen;
    if (TDragImageList* images = LiveImages(s))
        images->DragMove(screen.X, screen.Y);
    TControl* now = FindDragTarget(screen);
    TControl* old = LiveTarget();
    if (now != old) {
        if (old)
            DragMessage(s.object, old, dmDragLeave, screen);
        if (!Goes(serial))
            return;
        s.target = now;
        s.targetAlive = vcl::Alive(now);
        s.object->DragTarget = now;
        if (now)
            DragMessage(s.object, now, dmDragEnter, screen);
        if (!Goes(serial))
            return;
    }
    TControl* target = LiveTarget();
    // The target's answer may end the drag (a handler freed its source or its object): the
    // session is asked again before it is written.
    const bool accepted = target && DragMessage(s.object, target, dmDragMove, screen) != 0;
    if (!Goes(serial))
        return;
    s.accepted = accepted;
    target = LiveTarget();
    if (target)
        s.object->DragTargetPos = target->ScreenToClient(screen);
    ShowCursor(s.object->GetDragCursor(s.accepted, screen.X, screen.Y));
}

void DragDone(bool drop, const TPoint& screen, bool sourceGoing)
{
    if (!session)
        return;
    // Not dragging any more from here on, whatever the notices below do.
    std::unique_ptr<DragSession> s = std::move(session);
    vcl::UnhookWindowsHookEx(s->mouseHook);
    vcl::UnhookWindowsHookEx(s->messageHook);
    if (TDragImageList* images = LiveImages(*s))
        images->EndDrag();
    if (!s->cursorBack)
        Screen->SetCursor(s->savedCursor);
    TControl* target = s->targetAlive ? s->target : nullptr;
    // A drag that lost its object (or the control it carries) drops nothing, and its target
    // hears no leave: it has no source left to show it (a null one would be read by handlers that
    // never met one). The release is judged by the rule of its own moment: a target disabled
    // while the drag was over it (or inside a control disabled meanwhile) takes no drop, as it
    // would take no move.
    const bool holds = Holds(*s);
    const bool accepted = holds && drop && s->started && target && s->accepted && TakesInput(target);
    if (TDragObject* object = LiveObject(*s)) {
        object->Cancelling = !drop || !holds;
        object->Dropped = accepted;
    }
    if (s->sourceAlive && s->source->MouseCapture())
        s->source->SetMouseCapture(false);
    if (target && accepted)
        DragMessage(s->object, target, dmDragDrop, screen);
    else if (target && s->started && holds)
        DragMessage(s->object, target, dmDragLeave, screen);
    const bool targetAlive = target && s->targetAlive;
    const TPoint p = targetAlive ? target->ScreenToClient(screen) : TPoint{0, 0};
    rtl::TObject* dropTarget = accepted && targetAlive ? target : nullptr;
    // The drop's handlers may have freed the object: it hears its end only while it lives.
    if (TDragObject* object = LiveObject(*s))
        object->Finished(dropTarget, p.X, p.Y, accepted);
    if (s->sourceAlive && !sourceGoing)
        s->source->DoEndDrag(dropTarget, p.X, p.Y);
    if (s->ownsObject)
        rtl::FreeObject(LiveObject(*s));
}

LRESULT DragMouseHook(int code, WPARAM msg, LPARAM lParam)
{
    if (code != HC_ACTION || !session)
        return 0;
    const auto& mh = *reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
    const TPoint p{mh.ptX, mh.ptY};
    vcl::GuardQtEntry(nullptr, [&] {
        switch (msg) {
        case WM_MOUSEMOVE: DragTo(p); break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: DragDone(true, p); break;
        default: break;
        }
    });
    // The drag takes the mouse while it runs.
    return 1;
}

LRESULT DragMessageHook(int code, WPARAM removes, LPARAM lParam)
{
    // A look that leaves the message in the queue handles nothing: the key ends the drag when it
    // is taken out, and the look sees it as it waits.
    if (code != HC_ACTION || !session || !(removes & PM_REMOVE))
        return 0;
    MSG& m = *reinterpret_cast<MSG*>(lParam);
    if ((m.message != WM_KEYDOWN && m.message != WM_KEYUP) || m.wParam != VK_ESCAPE)
        return 0;
    const bool up = m.message == WM_KEYUP;
    // The drag takes the key, whatever it does with it.
    m.message = WM_NULL;
    const bool fresh = !up && (m.lParam & (LPARAM(1) << 30)) == 0;
    // The rest of a keystroke whose press ended an earlier drag: taken, no cancel.
    const bool spent = !fresh && escapeSpentOn != 0 && session->serial > escapeSpentOn;
    if (up)
        escapeSpentOn = 0;
    if (spent)
        return 0;
    const std::uint64_t serial = session->serial;
    if (fresh)
        escapeSpentOn = serial;
    const TPoint p = session->pos;
    vcl::GuardQtEntry(nullptr, [&] { DragDone(false, p); });
    return 0;
}

} // namespace

void vcl::input::DragParticipantGoing(const TControl* control)
{
    if (!session)
        return;
    if (session->target && Inside(session->target, control)) {
        session->target = nullptr;
        session->targetAlive = vcl::Alive();
        session->accepted = false;
        if (TDragObject* object = LiveObject(*session))
            object->DragTarget = nullptr;
    }
    // The source that goes hears nothing more of its drag.
    if (Inside(session->source, control)) {
        DragDone(false, session->pos, true);
        return;
    }
    // The control the object carries now (a child of a control that goes outlives it unless it
    // is owned by it, and then it is told itself).
    if (control == Carried(*session)) {
        session->carriedLost = true;
        EndLater();
    }
}

// Anything that takes the mouse from the source (a modal window opening, the window losing the
// activation, WM_CANCELMODE) ends the drag without a drop: its hook would otherwise go on eating
// every mouse message, and the release, wherever it came (on the modal box), would drop on the
// last target.
void vcl::input::DragCaptureChanged()
{
    if (!session || (session->sourceAlive && session->source->MouseCapture()))
        return;
    // A source on its way out (its capture goes as it does) hears nothing more of its drag.
    const bool going = !session->sourceAlive || session->source->Going();
    DragDone(false, session->pos, going);
}

// ---------------------------------------------------------------------------------------------
TDragObject::~TDragObject()
{
    life_.Expire();
    if (session && session->object == this) {
        session->object = nullptr;
        EndLater();
    }
}

TCursor TDragObject::GetDragCursor(bool accepted, int, int) { return accepted ? crDrag : crNoDrop; }

TCursor TDragControlObject::GetDragCursor(bool accepted, int, int) { return accepted ? Control->DragCursor : crNoDrop; }

TDragImageList* TDragControlObject::GetDragImages() { return Control->GetDragImages(); }

void TControl::DragOver(rtl::TObject* source, int x, int y, TDragState state, bool& accept)
{
    accept = OnDragOver.Assigned();
    if (accept)
        (void)vcl::Fire(this, OnDragOver, this, source, x, y, state, accept);
}

bool TControl::Dragging() const { return session && session->source == this && Holds(*session); }

bool TMouse::IsDragging() const { return session && Holds(*session); }

void TControl::BeginDrag(bool immediate, int threshold)
{
    const vcl::Alive alive(this);
    // A drag that lost what it stands on is over though its end waits: it ends before another
    // begins (its handlers may free this control).
    if (session && !Holds(*session))
        DragDone(false, session->pos);
    if (session || !alive)
        return;
    // An Escape let go while no drag ran took no drag's hook: its press is spent no more.
    if (vcl::System().GetKeyState(VK_ESCAPE) >= 0)
        escapeSpentOn = 0;
    TDragObject* object = nullptr;
    // The start's handler may end the press the drag stands on (hide, disable or free the source,
    // take it out of its window, cancel the mouse mode, run a box that takes the release). That
    // end comes before the drag exists, so nothing would end it: it is judged once the handler
    // returned, before the capture and the hooks are taken.
    vcl::input::StartingMode start(this);
    try {
        DoStartDrag(object);
    } catch (const rtl::EAbort&) {
        // The source refused to start: no drag at all.
        return;
    }
    // A drag that never begins is over for the object its start handed over all the same: it
    // hears Finished once, with no target, as after any drag, so one that frees itself goes.
    const auto neverBegan = [&] {
        if (object && !(session && session->object == object))
            object->Finished(nullptr, 0, 0, false);
    };
    if (session || !alive) {
        neverBegan();
        return;   // freed by its handler (or another drag began there): nothing of it is touched
    }
    // A source that takes no input (a box the program opened stands over its form, or is opening
    // and cancelling the mouse mode first) ends its drag as the press's end does: the box's mouse
    // is the box's.
    const bool ended = !start.Stands() || !HoldsMouse(this);
    if (ended && Going()) {
        neverBegan();
        return;   // a source on its way out hears nothing more of its drag
    }
    auto s = std::make_unique<DragSession>();
    s->source = this;
    s->sourceAlive = alive;
    s->ownsObject = object == nullptr;
    s->object = object ? object : new TDragControlObject(this);
    s->objectAlive = vcl::Alive(s->object);
    s->threshold = threshold < 0 ? Mouse->DragThreshold() : threshold;
    s->start = vcl::LastMousePoint();
    s->started = immediate;
    s->savedCursor = Screen->Cursor();
    s->pos = s->start;
    s->object->DragPos = s->start;
    s->images = ended ? nullptr : s->object->GetDragImages();
    s->imagesAlive = vcl::Alive(s->images);
    s->serial = ++lastSerial;
    const std::uint64_t serial = s->serial;
    session = std::move(s);
    // The press is over: the drag ends before it began, as a cancel (its end told with no target),
    // instead of capturing for a control that takes no input, following a pointer with no button
    // down and dropping at the next click.
    if (ended) {
        DragDone(false, session->start);
        return;
    }
    SetMouseCapture(true);
    if (!Still(serial))
        return;   // taking the mouse ended it (the old holder's handler took it back)
    session->mouseHook = vcl::SetWindowsHookEx(WH_MOUSE, &DragMouseHook);
    session->messageHook = vcl::SetWindowsHookEx(WH_GETMESSAGE, &DragMessageHook);
    if (TDragImageList* images = LiveImages(*session))
        images->BeginDrag(nullptr, session->start.X, session->start.Y);
    if (immediate)
        DragTo(session->start);
    // What ran since (the old holder's handlers, the first move's) may have ended the press too.
    if (Still(serial) && (!start.Stands() || !HoldsMouse(this)))
        DragDone(false, session->start);
}

void TControl::EndDrag(bool drop)
{
    if (Dragging())
        DragDone(drop, session->pos);
}

// CM_DRAG to the control under the pointer: the drop side of the drag.
void TControl::HandleDrag(TMessage& m)
{
    auto* rec = reinterpret_cast<TDragRec*>(m.LParam);
    if (!rec || rec->Target != this)
        return;
    // The drop side sees the dragged control, not the drag object that carries it.
    rtl::TObject* source = rec->Source;
    if (auto* c = dynamic_cast<TBaseDragControlObject*>(rec->Source))
        source = c->Control;
    const TPoint p = ScreenToClient(rec->Pos);
    switch (TDragMessage(m.WParam)) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
        bool accept = true;
        const TDragState state = m.WParam == dmDragEnter ? dsDragEnter : m.WParam == dmDragLeave ? dsDragLeave : dsDragMove;
        DragOver(source, p.X, p.Y, state, accept);
        m.Result = accept ? 1 : 0;
        return;
    }
    case dmDragDrop: DragDrop(source, p.X, p.Y); return;
    default: return;
    }
}

// ---------------------------------------------------------------------------------------------
namespace {
// The window that shows the dragged image: above everything, never active.
class TDragImageWindow : public TOverlayWindow {
public:
    // The pointer is always over the image: the drop side is what lies under it.
    TDragImageWindow(TDragImageList* images, int index) : TOverlayWindow(nullptr), images_(images), index_(index)
    {
        ControlStyle.Include(csOpaque);
    }

protected:
    void Paint() override { images_->Draw(Canvas(), 0, 0, index_); }

private:
    TDragImageList* images_;
    int index_;
};
} // namespace

TDragImageList::TDragImageList(rtl::TComponent* owner) : TCustomImageList(owner) {}

TDragImageList::~TDragImageList()
{
    life_.Expire();
    if (window_)
        window_->Free();
}

bool TDragImageList::SetDragImage(int index, int hotSpotX, int hotSpotY)
{
    if (index < 0 || index >= Count())
        return false;
    dragIndex_ = index;
    hotSpot_ = {hotSpotX, hotSpotY};
    return true;
}

bool TDragImageList::BeginDrag(HWND, int x, int y)
{
    if (dragging_ || dragIndex_ < 0 || dragIndex_ >= Count())
        return false;
    dragging_ = true;
    window_ = new TDragImageWindow(this, dragIndex_);
    window_->SetBounds(x - hotSpot_.X, y - hotSpot_.Y, GetWidth(), GetHeight());
    ShowDragImage();
    return true;
}

bool TDragImageList::DragMove(int x, int y)
{
    if (!dragging_ || !window_)
        return false;
    window_->SetBounds(x - hotSpot_.X, y - hotSpot_.Y, GetWidth(), GetHeight());
    return true;
}

bool TDragImageList::EndDrag()
{
    if (!dragging_)
        return false;
    dragging_ = false;
    if (window_) {
        window_->Free();
        window_ = nullptr;
    }
    return true;
}

void TDragImageList::ShowDragImage()
{
    if (window_)
        window_->SetVisible(true);
}

void TDragImageList::HideDragImage()
{
    if (window_)
        window_->SetVisible(false);
}

TWinControl* TDragImageList::DragWindow() const { return window_; }
