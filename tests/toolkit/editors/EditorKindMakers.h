// Editors made the way several tables of kinds need them: a spin of a value type, a date of an
// input kind, a mask of a kind and a mask, a mask that reads four digits and a combo whose list
// holds the old value and one more.
#pragma once

#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxMaskEdit.h"
#include "toolkit/editors/cxSpinEdit.h"

#include <functional>

namespace editorkinds {

using Maker = std::function<cx::TcxCustomTextEdit*(rtl::TComponent*)>;

inline Maker Spin(cx::TcxSpinEditValueType type)
{
    return [type](rtl::TComponent* o) -> cx::TcxCustomTextEdit* {
        auto* e = new cx::TcxSpinEdit(o);
        e->Properties()->SetValueType(type);
        return e;
    };
}

inline Maker Date(cx::TcxInputKind input)
{
    return [input](rtl::TComponent* o) -> cx::TcxCustomTextEdit* {
        auto* e = new cx::TcxDateEdit(o);
        e->Properties()->SetInputKind(input);
        return e;
    };
}

// A date editor whose value keeps no time of day.
inline Maker DateWithoutTime(cx::TcxInputKind input)
{
    return [input](rtl::TComponent* o) -> cx::TcxCustomTextEdit* {
        auto* e = new cx::TcxDateEdit(o);
        e->Properties()->SetInputKind(input);
        e->Properties()->SetSaveTime(false);
        return e;
    };
}

inline Maker Mask(cx::TcxEditMaskKind kind, const char* editMask)
{
    return [kind, editMask](rtl::TComponent* o) -> cx::TcxCustomTextEdit* {
        auto* e = new cx::TcxMaskEdit(o);
        e->Properties()->SetMaskKind(kind);
        e->Properties()->SetEditMask(editMask);
        return e;
    };
}

inline cx::TcxCustomTextEdit* FourDigitMask(rtl::TComponent* owner)
{
    auto* e = new cx::TcxMaskEdit(owner);
    e->Properties()->SetMaskKind(cx::emkRegExpr);
    e->Properties()->SetEditMask("[0-9]{4}");
    return e;
}

// The list holds "旧值" (the old value the tables start from) and "电表读数".
inline cx::TcxCustomTextEdit* ComboOfTheOldValue(rtl::TComponent* owner)
{
    auto* e = new cx::TcxComboBox(owner);
    e->Properties()->SetItems({"旧值", "电表读数"});
    return e;
}

} // namespace editorkinds
