#pragma once
// Drop-downs closing because the window they lie in is hidden, disabled or minimised (a modal
// dialog closed while its list was down, a form disabled under a new modal one). Their close-up
// handlers often give the focus back to their field; the field cannot take it while its window
// goes, and that is the window's doing, not the handler's fault. Within this scope a focus asked
// for a control that cannot have it is not raised: the form keeps the control as the one to focus
// when it is shown again (if the control itself may be focused), or the request is dropped.
namespace vcl {

class DropDownsClosingForTheirPlace {
public:
    DropDownsClosingForTheirPlace() { ++Depth(); }
    ~DropDownsClosingForTheirPlace() { --Depth(); }
    DropDownsClosingForTheirPlace(const DropDownsClosingForTheirPlace&) = delete;
    DropDownsClosingForTheirPlace& operator=(const DropDownsClosingForTheirPlace&) = delete;

    static bool Open() { return Depth() > 0; }

private:
    // Per thread: only the thread whose windows close is within the scope.
    static int& Depth()
    {
        thread_local int depth = 0;
        return depth;
    }
};

}  // namespace vcl
