#pragma once
// A modal dialog that ends its run: ShowModal hides the form still marked modal and holding its
// result, and the focus leaves its controls then. A control losing the focus can tell from the
// result whether the user confirmed what it holds (OK, Yes, ...) or dropped it (Cancel, Close).
#include "platform/vcl/Forms.h"

namespace cx {

// The result the modal dialog `control` stands on is closing with while ShowModal hides it;
// mrNone at any other time (shown, or not run modally, or no result yet).
inline TModalResult cxClosingModalResult(TControl* control)
{
    TCustomForm* form = control ? GetParentForm(control) : nullptr;
    if (!form || form->Visible() || !form->FormState.Contains(fsModal))
        return mrNone;
    return form->ModalResult();
}

// Whether a closing result keeps what the user gave (anything but none and Cancel).
inline bool cxConfirms(TModalResult result) { return result != mrNone && result != mrCancel; }

} // namespace cx
