// A Default and a Cancel button at the right of a form, each counting its clicks: the tests of Esc
// in an editor see by them whether the form had the key the editor left it.
#pragma once

#include "platform/vcl/StdCtrls.h"

namespace kindtest {

inline void AddDefaultAndCancelButtons(TWinControl* form, int& defaults, int& cancels)
{
    for (bool isCancel : {false, true}) {
        auto* button = new TButton(form);
        button->SetParent(form);
        button->SetBounds(420, isCancel ? 40 : 10, 80, 24);
        (isCancel ? button->Cancel : button->Default) = true;
        int& count = isCancel ? cancels : defaults;
        button->OnClick = [&count](rtl::TObject*) { ++count; };
    }
}

} // namespace kindtest
