#pragma once
// A change made inside an object's update (BeginUpdate ... the end of it) whose end runs also when
// the change throws: a list that failed to take another's items is not left locked, and the
// exception goes on.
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

} // namespace rtl
