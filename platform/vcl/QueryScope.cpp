#include "platform/vcl/QueryScope.h"

#include "platform/rtl/FreeDeferral.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vcl {

QueryScope::QueryScope(const TControl*) : dispatch_(std::make_unique<rtl::DispatchScope>()) {}

QueryScope::~QueryScope()
{
    // What a handler freed meanwhile goes behind the event being handled: the code that asked
    // goes on with the answer after this scope, also when no dispatch holds it (the program's own
    // call). The window system may be inside its own paint of the window, which ends first.
    if (rtl::PendingFreeCount() == 0 || !QCoreApplication::instance())
        return;
    auto later = std::make_shared<std::unique_ptr<rtl::DispatchScope>>(std::make_unique<rtl::DispatchScope>());
    QMetaObject::invokeMethod(QCoreApplication::instance(), [later] { later->reset(); }, Qt::QueuedConnection);
}

} // namespace vcl
