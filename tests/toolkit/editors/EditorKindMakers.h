// Editors made the way several tables of kinds need them: a mask that reads four digits and a
// combo whose list holds the old value and one more.
#pragma once

#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxMaskEdit.h"

namespace editorkinds {

inline cx::TcxCustomTextEdit* FourDigitMask(TComponent* owner)
{
    auto* e = new cx::TcxMaskEdit(owner);
    e->Properties()->SetMaskKind(cx::emkRegExpr);
    e->Properties()->SetEditMask("[0-9]{4}");
    return e;
}

// The list holds "旧值" (the old value the tables start from) and "电表读数".
inline cx::TcxCustomTextEdit* ComboOfTheOldValue(TComponent* owner)
{
    auto* e = new cx::TcxComboBox(owner);
    e->Properties()->SetItems({"旧值", "电表读数"});
    return e;
}

} // namespace editorkinds
