#include "platform/rtl/Object.h"
#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/LoopFrees.h"
#include "platform/rtl/ThreadBase.h"
#include "platform/rtl/ThreadLists.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <map>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Threads.h"

namespace rtl {

bool TClassMeta::InheritsFrom(const TClassMeta* other) const
{
    for (const TClassMeta* m = this; m; m = m->parent_)
        if (m == other)
            return true;
    return false;
}

void TClassMeta::AddFactory(std::type_index signature, ErasedFactory f) const
{
    for (auto& entry : factories_)
        if (entry.first == signature)
            return;
    factories_.emplace_back(signature, f);
}

TClassMeta::ErasedFactory TClassMeta::FindFactory(std::type_index signature) const
{
    for (auto& entry : factories_)
        if (entry.first == signature)
            return entry.second;
    return nullptr;
}

const TClassMeta& TObject::StaticClass()
{
    static const TClassMeta meta("TObject", nullptr);
    return meta;
}

namespace {

// The objects whose Free waits, in the order they were freed (a slot is cleared when its object
// is destroyed), with each one's slot. Each thread has its own, and no thread reads another's:
// the main thread's wait for its event loop, a TThread's for the base of its run, another
// thread's for its own turn or its end.
struct PendingFrees {
    int depth = 0;
    bool finishing = false;
    // A thread other than the event thread stands on its base (ThreadBase): what its dispatches
    // free waits for the base's end.
    bool onBase = false;
    std::vector<TObject*> order;
    std::unordered_map<const TObject*, std::size_t> slot;
    // When each object of the kinds that note it was made (LoopFrees.h).
    std::uint64_t made = 0;
    std::unordered_map<const TObject*, std::uint64_t> madeAt;
    // The event loops run inside a dispatch (a dialog's), innermost last: the loop's level, the
    // depth of the dispatch that runs it and what had been made when it began.
    struct Loop {
        int level, depth;
        std::uint64_t made;
    };
    std::vector<Loop> loops;
    // The level of event loops each running dispatch began at, innermost last.
    std::vector<int> levelAtEntry;
    // The loop level of the teardown running (-1: none): its handlers run at that level, those of
    // a loop it opened (a box its OnDestroy shows) deeper.
    int teardownLevel = -1;
    // What still waits when the thread ends (on the event thread: the process, with no
    // application whose end took it; on a thread the platform did not start, that thread's end
    // after its last turn) goes then, in the order it was freed.
    ~PendingFrees();
};

void FinishMadeSinceIn(PendingFrees& p, std::uint64_t mark);

// The thread's other lists are made first, so that they still stand when what waits at the
// thread's end is destroyed (ThreadLists.h).
PendingFrees& MadeAfterTheThreadsLists()
{
    MakeThisThreadsComponentLists();
    MakeThisThreadsConverters();
    MakeThisThreadsHandedCalls();
    thread_local PendingFrees pending;
    return pending;
}

PendingFrees& P()
{
    thread_local PendingFrees& pending = MadeAfterTheThreadsLists();
    return pending;
}

void (*releaseFailureHandler)() = nullptr;

// An object is torn down on this thread until the scope ends (InTeardown).
class TeardownScope {
public:
    TeardownScope() : saved_(P().teardownLevel) { P().teardownLevel = QThread::currentThread()->loopLevel(); }
    ~TeardownScope() { P().teardownLevel = saved_; }
    TeardownScope(const TeardownScope&) = delete;
    TeardownScope& operator=(const TeardownScope&) = delete;

private:
    int saved_;
};

// The object whose delete only destroys, torn down already (by Free or the deferred release);
// set right before that delete and taken by it at once.
thread_local const TObject* destroyingNow = nullptr;

void DestroyTornDown(TObject* object)
{
    destroyingNow = object;
    delete object;
}

// An override of BeforeDestruction raised before it called its base: the teardown of the classes
// below it runs all the same, in their own order, while the object is whole (a form's controls go
// before its window, the screen forgets it). The override that raised is the one of the object's
// own class when that class has a meta and declares one; an object of a class without a meta of
// its own (the program's class, derived from one of ours) raised in that class, and the teardown
// owed is that of the class its meta names. Each class below that raises in turn is told and
// passed over, until nothing is owed.
void FinishCutShortTeardown(TObject* object)
{
    const TClassMeta* meta = &object->ClassType();
    if (meta->DeclaresTeardown() && meta->Type() && *meta->Type() == typeid(*object))
        meta = meta->ClassParent();
    while (meta && object->TeardownOwed()) {
        while (meta && !meta->DeclaresTeardown())
            meta = meta->ClassParent();
        if (!meta || !meta->ClassTeardown())
            return;
        try {
            meta->ClassTeardown()(object);
        } catch (...) {
            ReportTeardownFailure();
        }
        meta = meta->ClassParent();
    }
}

// The destruction of one object, at once or delayed; a teardown that fails goes to the
// application's handler, the rest of it runs all the same and the object is deleted. So do the
// failures of the handlers it runs (rtl::Event), from its BeforeDestruction and from its
// destructors alike.
void Destroy(TObject* object)
{
    const TeardownScope teardown;
    bool raised = false;
    try {
        object->BeforeDestruction();
    } catch (...) {
        ReportTeardownFailure();
        raised = true;
    }
    if (raised)
        FinishCutShortTeardown(object);
    DestroyTornDown(object);
}

// Destroys what waits, in the order it was freed, as a Free outside any dispatch would: what
// one of them frees on its way is freed at once. Objects withdrawn meanwhile (by a dispatch
// their teardown runs) are taken in turn. A teardown that fails goes to the application's
// handler; the object is deleted all the same and the others follow.
void FinishPendingFrees()
{
    auto& p = P();
    if (p.finishing || p.order.empty())
        return;
    p.finishing = true;
    for (std::size_t i = 0; i < p.order.size(); ++i) {
        if (TObject* object = p.order[i])
            Destroy(object);
    }
    p.order.clear();
    p.finishing = false;
}

PendingFrees::~PendingFrees()
{
    if (!order.empty())
        FinishPendingFrees();
}

// The event loop tells when it wakes and before it waits; with no dispatch running then, none
// of the program's code that was running when the objects were freed is left on the stack.
// A loop run inside a dispatch (a dialog opened by a click) tells the same between its turns: the
// code that runs it holds nothing made since it began, so what was made and dropped since goes
// (LoopFrees.h); a notice from inside a handler (a deeper dispatch) changes nothing.
void FinishWhenIdle()
{
    auto& p = P();
    if (p.depth == 0) {
        p.loops.clear();
        FinishPendingFrees();
        return;
    }
    const int level = QThread::currentThread()->loopLevel();
    // Only a loop the innermost dispatch started (its code waits in it), not a dispatch's own
    // look at the queue, whose code goes on after it.
    if (p.levelAtEntry.empty() || level <= p.levelAtEntry.back())
        return;
    while (!p.loops.empty() && p.loops.back().level > level)
        p.loops.pop_back();
    if (p.loops.empty() || p.loops.back().level < level || p.loops.back().depth != p.depth) {
        if (!p.loops.empty() && p.loops.back().level == level)
            p.loops.pop_back();
        p.loops.push_back({level, p.depth, p.made});
        return;
    }
    FinishMadeSinceIn(p, p.loops.back().made);
}

// Whether the main thread's event loop will destroy what waits (there is an application). With
// none yet, an application made later hears the loop's notices from its making on: its loop's
// first turn finishes what waits, though no dispatch of ours ran since (the program makes its
// application and runs it).
bool LoopFinishes()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!QCoreApplication::instance() || !dispatcher) {
        // Qt calls it as it makes each application, once that application's dispatcher exists.
        static const bool told = (qAddPreRoutine([] { (void)LoopFinishes(); }), true);
        (void)told;
        return false;
    }
    static QPointer<QAbstractEventDispatcher> watched;
    if (watched != dispatcher) {
        watched = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, FinishWhenIdle);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, FinishWhenIdle);
        // What still waits when the application ends (freed after its last turn) goes with it.
        static const bool atEnd = (qAddPostRoutine(FinishWhenIdle), true);
        (void)atEnd;
    }
    return true;
}

bool OnEventThread() { return TThread::IsMainThread(); }

} // namespace

DispatchScope::DispatchScope()
{
    auto& p = P();
    ++p.depth;
    p.levelAtEntry.push_back(QThread::currentThread()->loopLevel());
}

DispatchScope::~DispatchScope()
{
    auto& p = P();
    p.levelAtEntry.pop_back();
    if (--p.depth != 0 || p.order.empty())
        return;
    // On the event thread what waits goes at the loop's turn, or with no application at all at
    // the program's own turn (ProcessMessages) or the process's end: the handler's own call may
    // be the outermost dispatch while the program's call that fired it still runs over the
    // object (a record it appends, a stream it loads). An application made since then finishes
    // it at its loop's first turn.
    //
    // Another thread's code holds the object the same way past its outermost dispatch (a
    // TThread's Execute, a thread the program started itself that calls a setter whose handler
    // frees): what waits goes at that thread's own safe point, never on another thread. A
    // TThread's is the end of its Execute (ThreadBase); a thread the platform did not start has
    // its own turn (FinishAtTheProgramsOwnTurn called on it outside any dispatch) and its end
    // (the thread's list goes with the thread).
    if (OnEventThread())
        (void)LoopFinishes();
}

ThreadBase::ThreadBase()
{
    auto& p = P();
    held_ = !OnEventThread() && !p.onBase && p.depth == 0;
    if (held_)
        p.onBase = true;
}

ThreadBase::~ThreadBase()
{
    if (!held_)
        return;
    auto& p = P();
    p.onBase = false;
    if (p.depth == 0)
        FinishPendingFrees();
}

bool Dispatching() { return P().depth > 0; }

void FinishAtTheProgramsOwnTurn()
{
    auto& p = P();
    if (p.depth != 0)
        return;
    // On the event thread, only where no loop runs (a loop's turn does it there); on a TThread,
    // only at its base's end (its Execute's code may still hold what its handlers freed).
    if (OnEventThread() ? QThread::currentThread()->loopLevel() != 0 : p.onBase)
        return;
    p.loops.clear();
    FinishPendingFrees();
}

bool FreePending(const TObject* object) { return !P().slot.empty() && P().slot.count(object) != 0; }

int PendingFreeCount() { return int(P().slot.size()); }

void SetReleaseFailureHandler(void (*handler)()) { releaseFailureHandler = handler; }

bool InTeardown()
{
    const int level = P().teardownLevel;
    return level >= 0 && QThread::currentThread()->loopLevel() == level;
}

void ReportTeardownFailure()
{
    // The application's handler may itself raise while it tells a failure; that raise, caught by
    // the handler's own call inside the teardown, is logged and not told to it again, or a failing
    // handler would be called without end.
    thread_local bool telling = false;
    try {
        // The application's handler tells the user: only the event thread calls it.
        if (telling || !releaseFailureHandler || !TThread::IsMainThread())
            throw;
        struct Telling {
            Telling() { telling = true; }
            ~Telling() { telling = false; }
        } const told;
        releaseFailureHandler();
    } catch (const std::exception& e) {
        qWarning("rtl: a teardown failed: %s", e.what());
    } catch (...) {
        qWarning("rtl: a teardown failed");
    }
}

void NoteMade(const TObject* object)
{
    if (OnEventThread()) {
        auto& p = P();
        p.madeAt[object] = ++p.made;
    }
}

std::uint64_t MadeMark() { return P().made; }

void FinishMadeSince(std::uint64_t mark) { FinishMadeSinceIn(P(), mark); }

namespace {
void FinishMadeSinceIn(PendingFrees& p, std::uint64_t mark)
{
    if (p.finishing || p.slot.empty() || p.madeAt.empty())
        return;
    p.finishing = true;
    // What one of them frees on its way waits behind it in the list and is taken in turn.
    for (std::size_t i = 0; i < p.order.size(); ++i) {
        TObject* object = p.order[i];
        if (!object)
            continue;
        const auto made = p.madeAt.find(object);
        if (made == p.madeAt.end() || made->second <= mark)
            continue;
        p.order[i] = nullptr;
        p.slot.erase(object);
        Destroy(object);
    }
    // Nothing waits any more: the list starts again.
    if (p.slot.empty())
        p.order.clear();
    p.finishing = false;
}
} // namespace

TObject::~TObject()
{
    auto& p = P();
    if (!p.madeAt.empty())
        p.madeAt.erase(this);
    if (p.slot.empty())
        return;
    // A waiting object destroyed by other means (a plain delete) is not destroyed again.
    if (const auto it = p.slot.find(this); it != p.slot.end()) {
        p.order[it->second] = nullptr;
        p.slot.erase(it);
    }
}

void TObject::Free()
{
    if (FreePending(this))
        return;
    auto& p = P();
    if (p.depth > 0 && DefersFree()) {
        p.slot.emplace(this, p.order.size());
        p.order.push_back(this);
        // The event loop's notices, which destroy what waits, are heard from the first wait on
        // (a loop run inside this dispatch acts on them before it ends).
        if (OnEventThread())
            (void)LoopFinishes();
        const TeardownScope teardown;
        FreeStarting();
        Withdraw();
        return;
    }
    const TeardownScope teardown;
    FreeStarting();
    Destroy(this);
}

void TObject::operator delete(TObject* object, std::destroying_delete_t)
{
    // The storage of the whole object, asked while it is whole.
    void* storage = dynamic_cast<void*>(object);
    if (destroyingNow == object) {
        destroyingNow = nullptr;
    } else {
        // A delete from the program's own code: Free, which comes back here to destroy, or
        // withdraws the object and leaves its destruction to the end of the dispatch (a second
        // delete of an object that waits so does nothing more).
        try {
            object->Free();
            return;
        } catch (...) {
            ReportTeardownFailure();
        }
        if (FreePending(object))
            return;
    }
    object->~TObject();
    ::operator delete(storage);
}

namespace {
std::map<std::string, const TClassMeta*>& Registry()
{
    static std::map<std::string, const TClassMeta*> classes;
    return classes;
}
} // namespace

void RegisterClassMeta(const TClassMeta& meta) { Registry().emplace(UpperCase(meta.ClassName()), &meta); }

void UnRegisterClassMeta(const TClassMeta& meta)
{
    auto it = Registry().find(UpperCase(meta.ClassName()));
    if (it != Registry().end() && it->second == &meta)
        Registry().erase(it);
}

const TClassMeta* GetClass(const std::string& name)
{
    auto it = Registry().find(UpperCase(name));
    return it == Registry().end() ? nullptr : it->second;
}

const TClassMeta& FindClass(const std::string& name)
{
    if (const TClassMeta* m = GetClass(name))
        return *m;
    throw EFilerError(Format("Class %s not found", name));
}

} // namespace rtl
