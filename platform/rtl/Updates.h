#pragma once
// A change made inside an object's update (BeginUpdate ... the end of it) whose end runs also when
// the change throws: a list that failed to take another's items is not left locked, and the
// exception goes on.
#include <exception>

namespace rtl {

// end: how the object ends the update (EndUpdate(), or a variant that takes an argument).
template <class Object, class Change, class End>
void ChangeInUpdate(Object& object, Change&& change, End&& end)
{
    object.BeginUpdate();
    try {
        change();
    } catch (...) {
        end();
        throw;
    }
    end();
}

// Steps that must all run although one may throw (every window of a change shown, every form a
// modal run disabled enabled again): each runs, the first exception is kept, and Rethrow raises it
// once the steps are done.
class FirstFailure {
public:
    template <class Step>
    void Run(Step&& step)
    {
        try {
            step();
        } catch (...) {
            if (!failed_)
                failed_ = std::current_exception();
        }
    }
    std::exception_ptr Failed() const { return failed_; }
    void Rethrow() const
    {
        if (failed_)
            std::rethrow_exception(failed_);
    }

private:
    std::exception_ptr failed_;
};

} // namespace rtl
