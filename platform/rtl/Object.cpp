#include "platform/rtl/Object.h"
#include "platform/rtl/FreeDeferral.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <map>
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

// The objects whose Free waits for the event loop, in the order they were freed (a slot is
// cleared when its object is destroyed), with each one's slot. Each thread has its own: only the
// main thread defers, and no thread reads another's.
struct PendingFrees {
    int depth = 0;
    bool finishing = false;
    std::vector<TObject*> order;
    std::unordered_map<const TObject*, std::size_t> slot;
};

PendingFrees& P()
{
    thread_local PendingFrees pending;
    return pending;
}

void (*releaseFailureHandler)() = nullptr;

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
        TObject* object = p.order[i];
        if (!object)
            continue;
        try {
            object->BeforeDestruction();
        } catch (...) {
            try {
                if (!releaseFailureHandler)
                    throw;
                releaseFailureHandler();
            } catch (const std::exception& e) {
                qWarning("rtl: a teardown failed: %s", e.what());
            } catch (...) {
                qWarning("rtl: a teardown failed");
            }
        }
        delete object;
    }
    p.order.clear();
    p.finishing = false;
}

// The event loop tells when it wakes and before it waits; with no dispatch running then, none
// of the program's code that was running when the objects were freed is left on the stack.
void FinishWhenIdle()
{
    if (P().depth == 0)
        FinishPendingFrees();
}

// Whether the main thread's event loop will destroy what waits (there is an application).
bool LoopFinishes()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!QCoreApplication::instance() || !dispatcher)
        return false;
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

DispatchScope::DispatchScope() { ++P().depth; }

DispatchScope::~DispatchScope()
{
    auto& p = P();
    // With no event loop to come back to, the outermost dispatch is the last point where
    // nothing of it runs.
    if (--p.depth == 0 && !p.order.empty() && !LoopFinishes())
        FinishPendingFrees();
}

bool Dispatching() { return P().depth > 0; }

bool FreePending(const TObject* object) { return !P().slot.empty() && P().slot.count(object) != 0; }

int PendingFreeCount() { return int(P().slot.size()); }

void SetReleaseFailureHandler(void (*handler)()) { releaseFailureHandler = handler; }

TObject::~TObject()
{
    auto& p = P();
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
    if (p.depth > 0 && DefersFree() && OnEventThread()) {
        p.slot.emplace(this, p.order.size());
        p.order.push_back(this);
        FreeStarting();
        Withdraw();
        return;
    }
    FreeStarting();
    BeforeDestruction();
    delete this;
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
