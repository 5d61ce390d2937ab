#include "platform/vcl/QueryScope.h"

#include "platform/rtl/FreeDeferral.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vcl {

QueryScope::QueryScope(const TControl*)
    : outermost_(!rtl::Dispatching()), dispatch_(std::make_unique<rtl::DispatchScope>())
{
}

QueryScope::~QueryScope()
{
    // Inside a dispatch, what a handler freed meanwhile goes when that dispatch is over. Asked by
    // the program's own call (no dispatch holds it), it goes behind the event being handled: the
    // code that asked goes on with the answer after this scope.
    if (!outermost_ || rtl::PendingFreeCount() == 0 || !QCoreApplication::instance())
        return;
    auto later = std::make_shared<std::unique_ptr<rtl::DispatchScope>>(std::make_unique<rtl::DispatchScope>());
    QMetaObject::invokeMethod(QCoreApplication::instance(), [later] { later->reset(); }, Qt::QueuedConnection);
}

} // namespace vcl
