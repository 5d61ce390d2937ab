#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/LoopTurn.h"
#include "platform/vcl/QueuedInput.h"

#include "platform/vcl/Desktop.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/SystemFacade.h"
#include "platform/vcl/Unwatched.h"
#include "platform/rtl/Threads.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcVclMsg, "vcl.msg")

namespace vcl {

namespace {

struct WindowEntry {
    WindowProcedure proc;
    rtl::TObject* owner = nullptr;
    std::string className;
    bool going = false;
};

struct HookEntry {
    int kind;
    HOOKPROC proc;
    std::uintptr_t id;
};

// The one posted Qt event type that drains our FIFO.
const QEvent::Type DrainEventType = QEvent::Type(QEvent::registerEventType());

class Pump : public QObject {
public:
    bool event(QEvent* e) override;
};

// A queued message with the translation of its key text (input taken into the queue early), and
// for input the key state of the moment it came: handled later, it is handled as it was typed.
struct Queued {
    MSG msg;
    std::function<void(const MSG&)> translate;
    std::optional<SystemFacade::KeyStates> keys;
    // Input the translator handles itself when the drain takes it out (QueueInput).
    std::function<void(MSG&)> handle;
    // The level of the loop whose look-ahead took the input, until that loop goes on with its
    // queue (ReleaseHeldInput): a loop started inside its work neither takes nor drains it; the
    // loop that read ahead does, in order. -1: anybody's.
    int heldFor = -1;
    // How many loops of our own (a box's) ran when the look took it: a box begun later inside the
    // work that looked turns at the looking loop's level, but it is not that loop.
    int heldInLoops = 0;
    // The order it was queued in (Enqueue).
    std::uint64_t seq = 0;
    // Input (from the window system, taken early) rather than a message the program posted.
    bool IsInput() const { return keys.has_value(); }
};

class HoldBack;

// A look into the queue running: the level of the loop it reads for, and whether it waits (a
// loop's own wait, which may draw and tick) or holds back what it would otherwise handle (what
// it holds then).
struct LookAhead {
    int level;
    bool waits;
    HoldBack* holds = nullptr;
};

struct State {
    std::map<std::uintptr_t, WindowEntry> windows;
    std::uintptr_t nextHandle = 0x100;
    std::deque<Queued> fifo;
    std::uint64_t nextSeq = 0;
    bool drainPosted = false;
    // The look-aheads running, innermost last: while the innermost loop is the one reading
    // ahead, input the translator produces is queued instead of handled; while it is the one
    // whose innermost look does not wait, paints, timer ticks and handed calls are held back.
    std::vector<LookAhead> lookAheads;
    // The turns of our loops running, nested (RunLoopTurn).
    int turns = 0;
    // Our own loops running, nested (OwnLoop): a box's.
    int ownLoops = 0;
    // The calls of RunLoopTurn and RunLoopTurnAndDrain running, nested, each counted with its
    // drain (LoopsOfTheirOwn).
    int turnCalls = 0;
    // A drain found input held for a loop that looked while a loop of Qt's own begun inside that
    // loop's work ran (a menu's or a dialog's exec): the Qt loop level then. Once Qt's loops are
    // below it again, the loop that looked drains the input as soon as it goes on, whatever wakes
    // it. 0: nothing owed. (A turn of ours that ends leaves it to the next turn of the loop that
    // looked; a box of ours asks for the drain as it ends.)
    int drainOwedInside = 0;
    QMetaObject::Connection awakeConnection;
    Queued lastTaken;
    std::map<std::string, UINT> registeredMessages;
    std::vector<HookEntry> hooks; // installation order; called from the back
    std::uintptr_t nextHook = 1;
    std::map<std::pair<std::uintptr_t, std::uintptr_t>, std::unique_ptr<QTimer>> timers;
    std::function<bool(MSG&)> preprocess;
    std::function<void(rtl::TObject*)> exceptionSink;
    std::function<void()> idle;
    QPointer<Pump> pump;
    // Work a look held back (WhenNotLooking), run at the loop's turn after that look.
    std::vector<std::function<void()>> owed;
    QMetaObject::Connection idleConnection;
    bool inIdle = false;
};

State& S()
{
    static State state;
    return state;
}

std::uintptr_t Key(HWND wnd) { return reinterpret_cast<std::uintptr_t>(wnd); }

void Enqueue(Queued q)
{
    q.seq = S().nextSeq++;
    S().fifo.push_back(std::move(q));
}

// Whether a loop at `level` may take the queued message: input an outer loop's look-ahead took
// stays for that loop while its look-ahead runs.
bool Visible(const Queued& q, int level)
{
    return q.heldFor < 0 || (q.heldFor >= level && q.heldInLoops >= S().ownLoops);
}

bool AnyVisible(int level)
{
    const auto& f = S().fifo;
    return std::any_of(f.begin(), f.end(), [level](const Queued& q) { return Visible(q, level); });
}

WindowEntry* Find(HWND wnd)
{
    auto& w = S().windows;
    auto it = w.find(Key(wnd));
    return it == w.end() ? nullptr : &it->second;
}

void EnsureIdleHook();

// Whether the innermost loop running is looking into the queue, which holds back what it would
// otherwise handle: a loop started inside the look (a box) draws and ticks as any loop.
bool HoldingBack()
{
    const auto& l = S().lookAheads;
    const auto holding = std::find_if(l.rbegin(), l.rend(), [](const LookAhead& a) { return !a.waits; });
    return holding != l.rend() && holding->level == LoopLevel();
}

bool IsTick(const Queued& q, HWND wnd, std::uintptr_t id)
{
    return !q.IsInput() && q.msg.message == WM_TIMER && q.msg.hwnd == wnd && q.msg.wParam == id;
}

// A killed timer's tick held by a look-ahead is not delivered (nor is the system's).
void ForgetTicks(HWND wnd, std::uintptr_t id)
{
    auto& f = S().fifo;
    f.erase(std::remove_if(f.begin(), f.end(), [&](const Queued& q) { return IsTick(q, wnd, id); }), f.end());
}

// While the program looks into the queue it is in the middle of its own work: a window painted
// then would draw what that work has half changed (a grid whose row is being freed). The paints
// Qt asks for meanwhile are held, as are the calls worker threads hand the main thread and the
// platform's work that runs the program's code (WhenNotLooking); nothing is drawn from a
// look-ahead, as the system draws only when a loop takes its paint message. What the look holds
// is given back when it is over, or as soon as a loop started inside it (a box, a popup's loop,
// a dialog of Qt's) runs: that loop handles it as any loop would, while the look goes on holding
// what comes after the loop has ended.
class HoldBack : public QObject {
public:
    explicit HoldBack(int level) : level_(level)
    {
        QCoreApplication::instance()->installEventFilter(this);
        rtl::HoldHandedCallsWhile(&HoldingBack);
    }
    ~HoldBack() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        GiveBack();
    }

    // Asks again for what was held: the paints, the loop's check for handed calls, the owed work.
    // The owed work and the check are the program's, not this look's alone: whichever look or
    // loop gives them back first hands them to the loop that runs then.
    void GiveBack()
    {
        for (const QPointer<QObject>& o : std::exchange(updates_, {}))
            if (o)
                QCoreApplication::postEvent(o, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        for (const QPointer<QWindow>& w : std::exchange(exposes_, {}))
            if (w)
                QCoreApplication::postEvent(w, new QExposeEvent(QRect(QPoint(), w->size())));
        rtl::ReleaseHeldHandedCalls();
        for (auto& work : std::exchange(S().owed, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [work = std::move(work)] { WhenNotLooking(work); },
                                      Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!HoldingBack()) {
            // A loop of Qt's own started inside the look (a dialog's exec) is running: ours give
            // back at their turn (RunLoopTurn), Qt's at the first event they deliver.
            if (LoopLevel() > level_)
                GiveBack();
            return false;
        }
        if (e->type() == QEvent::UpdateRequest) {
            if (std::find(updates_.begin(), updates_.end(), o) == updates_.end())
                updates_.emplace_back(o);
            return true;
        }
        if (e->type() == QEvent::Expose && o->isWindowType()) {
            auto* w = static_cast<QWindow*>(o);
            if (std::find(exposes_.begin(), exposes_.end(), w) == exposes_.end())
                exposes_.emplace_back(w);
            return true;
        }
        return false;
    }

private:
    int level_;
    std::vector<QPointer<QObject>> updates_;
    std::vector<QPointer<QWindow>> exposes_;
};

// A loop started inside looks that hold back runs what they hold (unless it is looking itself).
void GiveBackToTheLoopInside()
{
    if (HoldingBack())
        return;
    const int level = LoopLevel();
    for (const LookAhead& a : S().lookAheads)
        if (a.holds && a.level < level)
            a.holds->GiveBack();
}

Pump* ThePump()
{
    auto& s = S();
    if (!s.pump && QCoreApplication::instance()) {
        s.pump = new Pump;
        s.pump->moveToThread(QCoreApplication::instance()->thread());
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { S().drainPosted = false; });
    }
    EnsureIdleHook();
    return s.pump;
}

int QtLoopLevel()
{
    const QThread* thread = QThread::currentThread();
    return thread ? thread->loopLevel() : 0;
}

void ScheduleDrain()
{
    auto& s = S();
    // Input held for the loop that looked waits until that loop goes on, which drains it.
    if (!AnyVisible(LoopLevel())) {
        const auto& f = s.fifo;
        const int qtLevel = QtLoopLevel();
        if (qtLevel > 0 && std::any_of(f.begin(), f.end(), [](const Queued& q) { return q.heldFor >= 0; }))
            s.drainOwedInside = std::max(s.drainOwedInside, qtLevel);
        return;
    }
    if (s.drainPosted)
        return;
    if (Pump* p = ThePump()) {
        s.drainPosted = true;
        QCoreApplication::postEvent(p, new QEvent(DrainEventType));
    }
}

bool Pump::event(QEvent* e)
{
    if (e->type() != DrainEventType)
        return QObject::event(e);
    S().drainPosted = false;
    // The innermost loop reads the queue ahead: the queue is being read, not handled; it drains
    // afterwards.
    if (!LookingAhead())
        DrainPostedMessages();
    return true;
}

// Calls the hooks of a kind, latest first; stops at the first non-zero answer when asked to.
LRESULT RunHooks(int kind, WPARAM wParam, LPARAM lParam, bool stopOnNonZero)
{
    // A hook may install or remove hooks: work on a snapshot, skipping removed ones.
    const std::vector<HookEntry> snapshot = S().hooks;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (it->kind != kind)
            continue;
        const auto& live = S().hooks;
        if (std::none_of(live.begin(), live.end(), [&](const HookEntry& h) { return h.id == it->id; }))
            continue;
        const LRESULT r = it->proc(HC_ACTION, wParam, lParam);
        if (r != 0 && stopOnNonZero)
            return r;
    }
    return 0;
}

bool IsMouseMessage(UINT m)
{
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

void EnsureIdleHook()
{
    auto& s = S();
    if (s.idleConnection || !QCoreApplication::instance())
        return;
    auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (!dispatcher)
        return;
    // Input held for a loop that looked, which a loop begun later inside the work left alone, goes
    // as soon as the loop that looked goes on with its queue: whatever wakes that loop (or lets it
    // wait) finds it visible again and asks for the drain, with no other event needed.
    const auto goOn = [] {
        auto& st = S();
        if (st.drainOwedInside > QtLoopLevel() && !LookingAhead() && AnyVisible(LoopLevel())) {
            st.drainOwedInside = 0;
            ScheduleDrain();
        }
    };
    s.awakeConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, goOn);
    s.idleConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [goOn] {
        goOn();
        auto& st = S();
        if (st.inIdle || !st.idle)
            return;
        st.inIdle = true;
        GuardQtEntry(nullptr, [&] { st.idle(); });
        st.inIdle = false;
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
HWND RegisterWindow(WindowProcedure proc, rtl::TObject* owner, std::string className)
{
    auto& s = S();
    const std::uintptr_t id = s.nextHandle++;
    s.windows[id] = WindowEntry{std::move(proc), owner, std::move(className)};
    return reinterpret_cast<HWND>(id);
}

void UnregisterWindow(HWND wnd)
{
    auto& s = S();
    s.windows.erase(Key(wnd));
    for (auto it = s.timers.begin(); it != s.timers.end();) {
        if (it->first.first == Key(wnd)) {
            ForgetTicks(wnd, it->first.second);
            it->second->stop();
            it->second.release()->deleteLater();
            it = s.timers.erase(it);
        } else {
            ++it;
        }
    }
}

bool IsWindow(HWND wnd) { return wnd && Find(wnd) != nullptr; }

std::vector<HWND> RegisteredWindows()
{
    std::vector<HWND> r;
    for (const auto& [id, entry] : S().windows)
        r.push_back(reinterpret_cast<HWND>(id));
    return r;
}

rtl::TObject* WindowOwner(HWND wnd)
{
    const WindowEntry* e = Find(wnd);
    return e ? e->owner : nullptr;
}

void MarkWindowGoing(HWND wnd)
{
    if (WindowEntry* e = Find(wnd))
        e->going = true;
}

bool IsWindowGoing(HWND wnd)
{
    const WindowEntry* e = Find(wnd);
    return e && e->going;
}

std::string WindowClassName(HWND wnd)
{
    const WindowEntry* e = Find(wnd);
    return e ? e->className : std::string();
}

WindowProcedure SetWindowProcedure(HWND wnd, WindowProcedure proc)
{
    WindowEntry* e = Find(wnd);
    if (!e)
        return {};
    std::swap(e->proc, proc);
    return proc;
}

namespace {
LRESULT CallProcedure(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const WindowEntry* e = Find(wnd);
    if (!e || !e->proc)
        return 0;
    // A copy: the procedure may destroy its window, and with it the registry entry.
    const WindowProcedure proc = e->proc;
    const rtl::DispatchScope dispatch;
    TMessage m{msg, wParam, lParam, 0};
    proc(m);
    return m.Result;
}
} // namespace

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(wnd))
        return 0;
    CWPSTRUCT cwp{lParam, wParam, msg, wnd};
    if (RunHooks(WH_CALLWNDPROC, 1, reinterpret_cast<LPARAM>(&cwp), true) != 0)
        return 1;
    return CallProcedure(cwp.hwnd, cwp.message, cwp.wParam, cwp.lParam);
}

bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (wnd && !IsWindow(wnd))
        return false;
    MSG m;
    m.hwnd = wnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = System().GetTickCount();
    const TPoint p = System().GetCursorPos();
    m.ptX = p.X;
    m.ptY = p.Y;
    Enqueue({m, {}, std::nullopt, {}});
    ScheduleDrain();
    return true;
}

LRESULT DefWindowProc(HWND, UINT msg, WPARAM, LPARAM)
{
    switch (msg) {
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_ERASEBKGND:
        return 0;
    default:
        return 0;
    }
}

namespace {
bool IsCharacterMessage(UINT m) { return m == WM_CHAR || m == WM_SYSCHAR || m == WM_DEADCHAR; }

// A character goes where the enabled rule sends it at the moment it is handled (input::CharacterTarget).
void RouteCharacter(MSG& msg)
{
    if (msg.hwnd && IsCharacterMessage(msg.message) && !(msg.hwnd = input::CharacterTarget(msg.hwnd)))
        msg.message = WM_NULL;
}
} // namespace

LRESULT DispatchMessage(const MSG& msg)
{
    MSG m = msg;
    RouteCharacter(m);
    if (!m.hwnd || m.message == WM_NULL || IsWindowGoing(m.hwnd))
        return 0;
    return CallProcedure(m.hwnd, m.message, m.wParam, m.lParam);
}

namespace {
bool IsKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
bool IsInputMessage(UINT m) { return IsMouseMessage(m) || IsKeyMessage(m); }
} // namespace

void ProcessRetrievedMessage(MSG msg, const std::function<void(const MSG&)>& translate)
{
    if (IsInputMessage(msg.message) && LookingAhead()) {
        Enqueue({msg, translate, System().Keys(), {}, LoopLevel(), S().ownLoops});
        return;
    }
    if (IsMouseMessage(msg.message)) {
        MOUSEHOOKSTRUCT mh{msg.ptX, msg.ptY, msg.hwnd, HTCLIENT, 0};
        if (RunHooks(WH_MOUSE, msg.message, reinterpret_cast<LPARAM>(&mh), true) != 0)
            return;
    }
    RunHooks(WH_GETMESSAGE, PM_REMOVE, reinterpret_cast<LPARAM>(&msg), false);
    // Judged before the application's preprocessing too, which offers keys to their window.
    RouteCharacter(msg);
    if (msg.message == WM_NULL || (msg.hwnd && (!IsWindow(msg.hwnd) || IsWindowGoing(msg.hwnd))))
        return;
    if (S().preprocess && S().preprocess(msg))
        return;
    if (translate)
        translate(msg);
    DispatchMessage(msg);
}

int PendingMessageCount() { return int(S().fifo.size()); }

void WhenNotLooking(std::function<void()> work)
{
    if (HoldingBack())
        S().owed.push_back(std::move(work));
    else if (work)
        work();
}

bool LookingAhead()
{
    const auto& l = S().lookAheads;
    return !l.empty() && l.back().level == LoopLevel();
}

void QueueInput(const MSG& msg, std::function<void(MSG&)> handle)
{
    Enqueue({msg, {}, System().Keys(), std::move(handle), LookingAhead() ? LoopLevel() : -1, S().ownLoops});
}

OwnLoop::OwnLoop() { ++S().ownLoops; }

OwnLoop::~OwnLoop()
{
    --S().ownLoops;
    ScheduleDrain();
}

namespace {
// Input a look took is held for the loop that looked until that loop goes on with its queue
// again (its next turn begins, or it drains the queue itself, or it wakes with the input owed to
// it), not merely until the look ends: a look ends many times within one piece of work (each
// PeekMessage is one), and a loop begun
// inside a later look (a loop of Qt's, a box, the program's ProcessMessages) may drain for a
// message posted inside it. Only the loop's own turn or drain, outside any look of its own, means
// the work that looked is over; a deeper loop's drain leaves the input alone, and so does a box
// the work opened after its last look, whose first turn begins at the looking loop's level. The
// program's own turn at that level (ProcessMessages after the last look) is the loop's: it
// handles what is queued, as asked. Called at the level of the loop going on; asks for a drain
// for what it lets go.
void ReleaseHeldInput(int level)
{
    bool released = false;
    for (Queued& q : S().fifo)
        if (q.heldFor >= level && q.heldInLoops >= S().ownLoops) {
            q.heldFor = -1;
            released = true;
        }
    if (released)
        ScheduleDrain();
}

// The queue drained for the loop running now; without input, only what the program posted (a
// turn inside a look leaves the user's input the look took for the loop that looked).
void Drain(bool inputToo);

void Turn(QEventLoop::ProcessEventsFlags flags, bool drainWithin)
{
    if (!QCoreApplication::instance())
        return;
    auto& s = S();
    // A turn begun at the level of a look that is over is that loop's next turn (a popup's loop
    // reads ahead between its turns); begun inside the look, it is the work's own (ProcessMessages).
    if (!LookingAhead())
        ReleaseHeldInput(LoopLevel());
    ++s.turns;
    const UndoScope turned(Unwatched(), [&s] { --s.turns; });
    GiveBackToTheLoopInside();
    QCoreApplication::processEvents(flags);
    if (drainWithin)
        Drain(false);
}
} // namespace

void RunLoopTurn(QEventLoop::ProcessEventsFlags flags)
{
    ++S().turnCalls;
    const UndoScope called(Unwatched(), [] { --S().turnCalls; });
    Turn(flags, false);
}

void RunLoopTurnAndDrain(QEventLoop::ProcessEventsFlags flags)
{
    ++S().turnCalls;
    const UndoScope called(Unwatched(), [] { --S().turnCalls; });
    const bool insideALook = LookingAhead();
    Turn(flags, insideALook);
    if (!insideALook)
        DrainPostedMessages();
}

int LoopLevel()
{
    const QThread* thread = QThread::currentThread();
    return S().turns + (thread ? thread->loopLevel() : 0);
}

int LoopsOfTheirOwn() { return S().turnCalls + S().ownLoops + QtLoopLevel(); }

void DrainPostedMessages() { Drain(true); }

namespace {
void Drain(bool inputToo)
{
    // What is queued now, taken in the order the system retrieves it: the messages the program
    // posted before the input that waits. A message posted by these handlers waits for the next
    // drain, so that Qt's own events are not starved, unless input queued before the drain still
    // waits behind it: it is retrieved ahead of that input too (the characters of a key taken
    // from the queue, the steps its handling posted, come before the next key). A look-ahead
    // reads the queue; it drains afterwards. Input an outer loop's look-ahead holds stays where
    // it is, for that loop.
    auto& s = S();
    if (LookingAhead())
        return;
    const int level = LoopLevel();
    ReleaseHeldInput(level);
    const std::uint64_t drainBegan = s.nextSeq;
    for (;;) {
        // The first posted message and the first input this loop may take.
        const auto end = s.fifo.end();
        auto posted = end, input = end;
        for (auto it = s.fifo.begin(); it != end; ++it) {
            if (!Visible(*it, level) || (it->IsInput() && !inputToo))
                continue;
            auto& first = it->IsInput() ? input : posted;
            if (first == end)
                first = it;
            if (posted != end && (posted->seq < drainBegan || input != end))
                break;
        }
        // The posted message goes first when it was queued before the drain began, or when input
        // queued before then waits; that input goes next.
        const bool inputWaits = input != end && input->seq < drainBegan;
        auto next = end;
        if (posted != end && (posted->seq < drainBegan || inputWaits))
            next = posted;
        else if (inputWaits)
            next = input;
        if (next == end)
            break;
        Queued q = std::move(*next);
        s.fifo.erase(next);
        if (q.keys) {
            System().SetKeys(*q.keys);
            input::RouteQueuedInput(q.msg);
        }
        if (q.handle)
            GuardQtEntry(nullptr, [&] { q.handle(q.msg); });
        else
            GuardQtEntry(nullptr, [&] { ProcessRetrievedMessage(q.msg, q.translate); });
    }
    // A drain that leaves the input to the loop that looked asks for no later drain: that one
    // would take the input at this loop's level.
    if (inputToo)
        ScheduleDrain();
}
} // namespace

void SetMessagePreprocessor(std::function<bool(MSG&)> preprocess) { S().preprocess = std::move(preprocess); }

// ---------------------------------------------------------------------------------------------
HHOOK SetWindowsHookEx(int kind, HOOKPROC proc)
{
    if (!proc || (kind != WH_CALLWNDPROC && kind != WH_GETMESSAGE && kind != WH_MOUSE && kind != WH_KEYBOARD)) {
        qCWarning(lcVclMsg) << "hook kind" << kind << "is not supported";
        return nullptr;
    }
    // The hooks see input of the whole program: the application-wide filter feeds them.
    EnsureDesktop();
    auto& s = S();
    const std::uintptr_t id = s.nextHook++;
    s.hooks.push_back({kind, proc, id});
    return reinterpret_cast<HHOOK>(id);
}

bool UnhookWindowsHookEx(HHOOK hook)
{
    auto& h = S().hooks;
    const auto it = std::find_if(h.begin(), h.end(), [&](const HookEntry& e) {
        return e.id == reinterpret_cast<std::uintptr_t>(hook);
    });
    if (it == h.end())
        return false;
    h.erase(it);
    return true;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }

bool CallMouseHooks(UINT msg, MOUSEHOOKSTRUCT& info)
{
    return RunHooks(WH_MOUSE, msg, reinterpret_cast<LPARAM>(&info), true) != 0;
}

bool CallKeyboardHooks(WPARAM vk, LPARAM keyData) { return RunHooks(WH_KEYBOARD, vk, keyData, true) != 0; }

// ---------------------------------------------------------------------------------------------
namespace {
// Lets Qt deliver what it holds (the window system's input, posted events) while the input
// translator queues instead of handling; our own drain waits meanwhile.
void CollectPendingInput(bool wait)
{
    if (!QCoreApplication::instance())
        return;
    auto& s = S();
    // A look-ahead inside a piece of work (a loop reading the queue): a dispatch, so that what
    // the input it lets through frees waits until that work is over.
    const rtl::DispatchScope collecting;
    {
        // The look-ahead reads for the loop that runs it: input that comes while a loop started
        // inside it stands is that loop's (LoopTurn.h).
        const int level = LoopLevel();
        // A look that waits is a loop's own wait (GetMessage): it may draw and tick. Each look
        // gives back what it held when it ends (the HoldBack goes after the look is popped), to
        // the loop that runs then: the loop that looked, or a box that an outer look opened and
        // whose own work looked.
        std::optional<HoldBack> held;
        if (!wait)
            held.emplace(level);
        s.lookAheads.push_back({level, wait, held ? &*held : nullptr});
        // Over, the look leaves the input it took held for its loop (ReleaseHeldInput).
        const UndoScope collected(Unwatched(), [&s] { s.lookAheads.pop_back(); });
        QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    }
    ScheduleDrain();
}

bool Matches(const MSG& m, HWND wnd, UINT lo, UINT hi)
{
    // WM_QUIT passes every filter, so that a loop removing messages cannot hide it.
    if (m.message == WM_QUIT)
        return true;
    if (wnd && m.hwnd != wnd)
        return false;
    return (lo == 0 && hi == 0) || (m.message >= lo && m.message <= hi);
}
} // namespace

bool PeekMessage(MSG& out, HWND wnd, UINT lo, UINT hi, unsigned remove)
{
    CollectPendingInput(false);
    auto& f = S().fifo;
    const int level = LoopLevel();
    // The messages the program posted are retrieved before input, as the system's are.
    for (const bool input : {false, true}) {
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (f[i].IsInput() != input || !Visible(f[i], level))
                continue;
            // A key is the focus window's when it is looked at, wherever the focus was when it came.
            MSG looked = f[i].msg;
            const bool inputMethod = input && looked.message == WM_IME_COMPOSITION && f[i].handle;
            if (input && (IsKeyMessage(looked.message) || inputMethod))
                input::RouteQueuedInput(looked);
            if (!Matches(looked, wnd, lo, hi))
                continue;
            // An input method's event queued among the keys is no message to hand out: a look that
            // takes input out sends it to its window at its turn, and looks again (its word typed
            // comes before the input behind it); a look that leaves the input passes over it.
            if (inputMethod) {
                if (!(remove & PM_REMOVE))
                    continue;
                Queued q = std::move(f[i]);
                f.erase(f.begin() + std::ptrdiff_t(i));
                const SystemFacade::KeyStates now = System().Keys();
                System().SetKeys(*q.keys);
                input::RouteQueuedInput(q.msg);
                GuardQtEntry(nullptr, [&] { q.handle(q.msg); });
                System().SetKeys(now);
                return PeekMessage(out, wnd, lo, hi, remove);
            }
            if (!(remove & PM_REMOVE)) {
                out = looked;
                RunHooks(WH_GETMESSAGE, PM_NOREMOVE, reinterpret_cast<LPARAM>(&out), false);
                return true;
            }
            Queued q = std::move(f[i]);
            f.erase(f.begin() + std::ptrdiff_t(i));
            // Taken from the queue, input has its own moment's key state, as the system's does.
            if (q.keys) {
                System().SetKeys(*q.keys);
                input::RouteQueuedInput(q.msg);
                if (q.msg.message == WM_NULL) {
                    --i;
                    continue;
                }
            }
            if (IsMouseMessage(q.msg.message)) {
                MOUSEHOOKSTRUCT mh{q.msg.ptX, q.msg.ptY, q.msg.hwnd, HTCLIENT, 0};
                if (CallMouseHooks(q.msg.message, mh)) {
                    --i;
                    continue;
                }
            }
            RunHooks(WH_GETMESSAGE, PM_REMOVE, reinterpret_cast<LPARAM>(&q.msg), false);
            out = q.msg;
            S().lastTaken = std::move(q);
            return true;
        }
    }
    return false;
}

bool GetMessage(MSG& msg, HWND wnd, UINT lo, UINT hi)
{
    while (!PeekMessage(msg, wnd, lo, hi, PM_REMOVE))
        WaitMessage();
    return msg.message != WM_QUIT;
}

void WaitMessage()
{
    if (!AnyVisible(LoopLevel()))
        CollectPendingInput(true);
}

bool TranslateMessage(const MSG& msg)
{
    const Queued& last = S().lastTaken;
    if (!last.translate || last.msg.hwnd != msg.hwnd || last.msg.message != msg.message ||
        last.msg.wParam != msg.wParam || last.msg.time != msg.time)
        return false;
    const auto translate = last.translate;
    S().lastTaken.translate = nullptr;
    translate(msg);
    return true;
}

void PostQuitMessage(int exitCode) { PostMessage(nullptr, WM_QUIT, WPARAM(exitCode)); }

UINT RegisterWindowMessage(const std::string& name)
{
    auto& r = S().registeredMessages;
    if (name.empty())
        return 0;
    if (auto it = r.find(name); it != r.end())
        return it->second;
    const UINT id = WM_REGISTERED_FIRST + UINT(r.size());
    if (id > WM_REGISTERED_LAST)
        return 0;
    r.emplace(name, id);
    return id;
}

// ---------------------------------------------------------------------------------------------
bool SetTimer(HWND wnd, std::uintptr_t id, unsigned elapseMs)
{
    if (!IsWindow(wnd) || !QCoreApplication::instance())
        return false;
    auto& slot = S().timers[{Key(wnd), id}];
    if (!slot) {
        slot = std::make_unique<QTimer>();
        QObject::connect(slot.get(), &QTimer::timeout, [wnd, id] {
            if (!IsWindow(wnd))
                return;
            MSG m;
            m.hwnd = wnd;
            m.message = WM_TIMER;
            m.wParam = id;
            m.time = System().GetTickCount();
            // A look-ahead handles nothing: the tick waits in the queue, as a posted message,
            // for the loop's turn (one waiting tick per timer, as the system keeps).
            if (HoldingBack()) {
                const auto& f = S().fifo;
                if (std::none_of(f.begin(), f.end(), [&](const Queued& q) { return IsTick(q, wnd, id); }))
                    PostMessage(wnd, WM_TIMER, id, 0);
                return;
            }
            GuardQtEntry(nullptr, [&] { ProcessRetrievedMessage(m); });
        });
    }
    slot->setTimerType(Qt::PreciseTimer);
    slot->start(int(std::max(1u, elapseMs)));
    return true;
}

bool KillTimer(HWND wnd, std::uintptr_t id)
{
    ForgetTicks(wnd, id);
    auto& t = S().timers;
    const auto it = t.find({Key(wnd), id});
    if (it == t.end())
        return false;
    it->second->stop();
    // The timer may be the one whose tick is running now.
    it->second.release()->deleteLater();
    t.erase(it);
    return true;
}

HWND AllocateHWnd(WindowProcedure proc)
{
    auto shared = std::make_shared<WindowProcedure>(std::move(proc));
    HWND wnd = RegisterWindow(nullptr, nullptr, "TPUtilWindow");
    SetWindowProcedure(wnd, [shared, wnd](TMessage& m) {
        if (*shared)
            (*shared)(m);
        else
            m.Result = DefWindowProc(wnd, m.Msg, m.WParam, m.LParam);
    });
    return wnd;
}

void DeallocateHWnd(HWND wnd) { UnregisterWindow(wnd); }

// ---------------------------------------------------------------------------------------------
void SetExceptionSink(std::function<void(rtl::TObject*)> sink)
{
    S().exceptionSink = std::move(sink);
    // A teardown that fails after its dispatch is over (a form's OnDestroy) is told as any
    // handler's failure is.
    rtl::SetReleaseFailureHandler([] { HandleCurrentException(nullptr); });
}

void HandleCurrentException(rtl::TObject* sender)
{
    auto& sink = S().exceptionSink;
    if (sink) {
        try {
            sink(sender);
            return;
        } catch (...) {
            // The handler itself failed: nothing sensible is left but the log.
        }
    }
    try {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcVclMsg) << "unhandled exception:" << e.what();
    } catch (...) {
        qCWarning(lcVclMsg) << "unhandled exception";
    }
}

void SetIdleHandler(std::function<void()> idle)
{
    S().idle = std::move(idle);
    EnsureIdleHook();
}

} // namespace vcl
