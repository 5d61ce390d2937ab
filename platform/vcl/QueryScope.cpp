#include "platform/vcl/QueryScope.h"

#include "platform/rtl/FreeDeferral.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace vcl {

namespace {

struct QueryState {
    std::vector<const TControl*> asking;
    std::vector<std::pair<TControl*, std::weak_ptr<bool>>> deferred;
};

QueryState& State()
{
    static QueryState state;
    return state;
}

// The control that asks goes with its parents and with its owners (a drop-down's list is owned
// by its editor through the popup window, which has no parent).
bool Holds(const TControl* freed, const TControl* asking)
{
    for (const TControl* c = asking; c; c = c->Parent())
        for (const rtl::TComponent* o = c; o; o = o->Owner())
            if (o == freed)
                return true;
    return false;
}

bool DeferWhileAsking(rtl::TObject* object)
{
    auto& s = State();
    if (s.asking.empty())
        return false;
    auto* control = dynamic_cast<TControl*>(object);
    if (!control || !std::any_of(s.asking.begin(), s.asking.end(), [control](const TControl* a) { return Holds(control, a); }))
        return false;
    if (std::none_of(s.deferred.begin(), s.deferred.end(), [control](const auto& d) { return d.first == control; }))
        s.deferred.emplace_back(control, control->AliveToken());
    return true;
}

const bool deferralSet = (rtl::SetFreeDeferral(&DeferWhileAsking), true);

} // namespace

QueryScope::QueryScope(const TControl* control) { State().asking.push_back(control); }

QueryScope::~QueryScope()
{
    auto& s = State();
    s.asking.pop_back();
    if (!s.asking.empty() || s.deferred.empty())
        return;
    auto deferred = std::move(s.deferred);
    s.deferred.clear();
    // Behind the event being handled: the window system may be inside its own paint of the
    // window, which must end before the window goes.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [deferred = std::move(deferred)] {
            for (const auto& [control, alive] : deferred)
                if (const auto a = alive.lock(); a && *a)
                    control->Free();
        },
        Qt::QueuedConnection);
}

} // namespace vcl
