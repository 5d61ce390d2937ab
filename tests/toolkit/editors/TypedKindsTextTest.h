#pragma once
// The fixture of the tables that give texts to every editor kind that takes typed text: a form on
// a fixed locale with those kinds' units, the program's roads and a user's (ProgramTextRoads), and
// the text a kind's field holds, and a text given and undone.
#include "tests/toolkit/editors/FixedLocaleTextTest.h"
#include "tests/toolkit/editors/ProgramTextRoads.h"
#include "tests/toolkit/editors/TextEditorsTestSupport.h"

#include "toolkit/editors/cxDropDownEdit.h"

#include <string>

namespace programtext {

class TypedKindsTextTest : public ProgramTextRoads<FixedLocaleTextTest<TextFamilyTest>> {
protected:
    TypedKindsTextTest()
        : ProgramTextRoads({cx::cxMaskEditUnit::Initialize, cx::cxSpinEditUnit::Initialize, cx::cxTimeEditUnit::Initialize,
                            cx::cxCurrencyEditUnit::Initialize, cx::cxDropDownEditUnit::Initialize,
                            cx::cxDateEditUnit::Initialize, cx::cxMemoUnit::Initialize, cx::cxHyperLinkEditUnit::Initialize,
                            cx::cxButtonEditUnit::Initialize, cx::cxCalcEditUnit::Initialize})
    {
    }
    // The text the field holds (a memo's line breaks as CR LF).
    static std::string FieldText(cx::TcxCustomTextEdit* e)
    {
        return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
    }
    // What the field showed before `given` came by `road`, once it came, and after one Ctrl+Z.
    struct Undone {
        std::string before, given, after;
    };
    // The kind's editor holding its value (a memo on a field `memoHeight` high), focused with all
    // its text selected, given the text by the road (a list that dropped down closed again), then
    // Ctrl+Z; what the field showed on the way. The editor goes, and what it told with it.
    Undone GivenThenUndone(const Kind& kind, const std::string& given, TextInputTest::TextRoad road,
                           int memoHeight = 24)
    {
        cx::TcxCustomTextEdit* e = kind.make(form);
        e->SetEditValue(kind.value);
        Place(e, 10, dynamic_cast<cx::TcxMemo*>(e) ? memoHeight : 24);
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        Undone seen;
        seen.before = FieldText(e);
        TextInputTest::Give(e, QString::fromStdString(given), road);
        if (auto* dropDown = dynamic_cast<cx::TcxCustomDropDownEdit*>(e); dropDown && dropDown->DroppedDown())
            dropDown->SetDroppedDown(false);
        seen.given = FieldText(e);
        Key(e, Qt::Key_Z, Qt::ControlModifier);
        seen.after = FieldText(e);
        shown.clear();
        e->Free();
        return seen;
    }
};

} // namespace programtext
