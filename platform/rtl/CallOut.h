#pragma once
// A call out of the platform or the toolkit into the host program's own code: a handler (every
// rtl::Event's call goes through here) or a virtual of the host's class that answers for its
// data, such as a data source's read. The code that calls may be a teardown
// (FreeDeferral.h, InTeardown), and below a teardown may stand a destructor, which nothing may
// leave by an exception: a failure the call raises then is told as a failed teardown is
// (ReportTeardownFailure: the application's handler, the log off the event thread) and the call
// answers as if it had returned (a value-initialised result), so the teardown goes on in order.
// Outside a teardown the failure goes on to the caller untouched.
#include "platform/rtl/FreeDeferral.h"

#include <type_traits>

namespace rtl {

template <class F, class R = std::invoke_result_t<F&>>
R CallOut(F&& call)
{
    if (!InTeardown())
        return call();
    try {
        return call();
    } catch (...) {
        ReportTeardownFailure();
    }
    if constexpr (!std::is_void_v<R>)
        return R{};
}

} // namespace rtl
