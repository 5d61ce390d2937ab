// The program disables a drop-down editor, or its form, while the editor's popup stands (a calendar,
// a calculator, a memo with its OK button): the popup goes, no click, key or button in it gives the
// disabled editor a value, and a memo's typed text is kept as by every closing that is no cancel.
#include "tests/toolkit/editors/DropDownTestSupport.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/editors/cxMemo.h"

#include <QTest>

#include <functional>
#include <string>

using namespace cx;

namespace {

// What is disabled while the popup stands.
const std::pair<bool, const char*> kDisabled[] = {{false, "the editor disabled"}, {true, "its form disabled"}};

template <class Edit>
struct PopupRoad {
    const char* name;
    std::function<void(Edit*)> act;
};

// Disables the editor or its form, plays the road on the popup, and gives the state back.
template <class Fixture, class Edit>
void PlayOverADisabledEditor(Fixture& t, Edit* edit, const PopupRoad<Edit>& road, bool wholeForm,
                             const std::function<void()>& open)
{
    open();
    ASSERT_TRUE(edit->DroppedDown());
    (wholeForm ? static_cast<TControl*>(t.Form()) : edit)->SetEnabled(false);
    vcl::DrainPostedMessages();
    if (edit->DroppedDown())
        road.act(edit);
    vcl::DrainPostedMessages();
    t.Form()->SetEnabled(true);
    edit->SetEnabled(true);
    if (edit->DroppedDown())
        edit->HidePopup(edit, crUnknown);
    vcl::DrainPostedMessages();
}

class DateOverDisabled : public DropDownKindTest<TcxDateEdit> {
public:
    DateOverDisabled() : DropDownKindTest({cxDropDownEditUnit::Initialize, cxDateEditUnit::Initialize}) {}
    TForm* Form() { return form; }
};

TEST_F(DateOverDisabled, TheCalendarGivesTheDisabledEditorNoDate)
{
    const PopupRoad<TcxDateEdit> roads[] = {
        {"a click on a day",
         [](TcxDateEdit* e) {
             const TRect r = e->Calendar()->DayCellRect(3, 3);
             const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
             QTest::mouseMove(e->Calendar()->Peer(), at);
             QTest::mouseClick(e->Calendar()->Peer(), Qt::LeftButton, Qt::NoModifier, at);
         }},
        {"PageDown and Enter on the calendar",
         [](TcxDateEdit* e) {
             QTest::keyClick(e->Calendar()->Peer(), Qt::Key_PageDown);
             vcl::DrainPostedMessages();
             if (e->Calendar())
                 QTest::keyClick(e->Calendar()->Peer(), Qt::Key_Return);
         }},
    };
    const TDateTime before = rtl::EncodeDate(2024, 3, 13);
    for (const auto& [whole, what] : kDisabled)
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(what) + ", " + road.name);
            edit->SetEditValue(Variant::FromDate(before));
            PlayOverADisabledEditor(*this, edit, road, whole, [this] {
                Focus(edit);
                Key(edit, Qt::Key_F4);
                SpinUntil([&] { return edit->DroppedDown() && edit->Calendar() && edit->Calendar()->Showing(); });
            });
            EXPECT_DOUBLE_EQ(edit->Date(), before);
        }
}

class CalcOverDisabled : public DropDownKindTest<TcxCalcEdit> {
public:
    CalcOverDisabled() : DropDownKindTest({cxDropDownEditUnit::Initialize, cxCalcEditUnit::Initialize}) {}
    TForm* Form() { return form; }
};

TEST_F(CalcOverDisabled, TheCalculatorGivesTheDisabledEditorNoNumber)
{
    const PopupRoad<TcxCalcEdit> roads[] = {
        {"a click on the button 7 and on =",
         [](TcxCalcEdit* e) {
             for (TcxCalcButtonKind kind : {cbNum7, cbEqual}) {
                 if (!e->DroppedDown())
                     return;
                 const TRect r = e->Calculator()->Buttons()[kind].BtnRect;
                 QTest::mouseClick(e->Calculator()->Peer(), Qt::LeftButton, {},
                                   QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
                 vcl::DrainPostedMessages();
             }
         }},
        {"the keys 5 + 1 and Enter",
         [](TcxCalcEdit* e) {
             for (const char* p = "5+1"; *p && e->DroppedDown(); ++p) {
                 QTest::keyClick(e->Calculator()->Peer(), *p);
                 vcl::DrainPostedMessages();
             }
             if (e->DroppedDown())
                 QTest::keyClick(e->Calculator()->Peer(), Qt::Key_Return);
         }},
    };
    for (const auto& [whole, what] : kDisabled)
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(what) + ", " + road.name);
            edit->SetEditValue(Variant(12.0));
            const std::string before = edit->Text();
            PlayOverADisabledEditor(*this, edit, road, whole, [this] {
                Focus(edit);
                Key(edit, Qt::Key_F4);
                SpinUntil([&] { return edit->DroppedDown() && edit->Calculator()->Focused(); });
            });
            EXPECT_EQ(edit->Text(), before);
            EXPECT_EQ(VarToStr(edit->EditValue()), "12");
        }
}

class MemoPopupOverDisabled : public DropDownKindTest<TcxBlobEdit> {
public:
    MemoPopupOverDisabled()
        : DropDownKindTest({cxDropDownEditUnit::Initialize, cxMemoUnit::Initialize, cxImageUnit::Initialize,
                            cxBlobEditUnit::Initialize})
    {
    }
    TForm* Form() { return form; }
    TcxPopupMemo* Memo() { return dynamic_cast<TcxPopupMemo*>(edit->PopupControl()); }
};

// The program disables the editor or its form while the memo popup stands with a text typed into
// it: the popup closes, and that closing is no OK and no cancel. What the memo holds is kept as for
// every other such closing (a click away, F4): with AlwaysSaveData the typed text is the value,
// without it the old value stands; and OK or Ctrl+Enter find no popup to close with afterwards.
TEST_F(MemoPopupOverDisabled, TheDisablingKeepsTheMemosTextAsEveryClosingThatIsNoCancel)
{
    const PopupRoad<TcxBlobEdit> roads[] = {
        {"a click on OK",
         [](TcxBlobEdit* e) {
             if (e->OKButton())
                 QTest::mouseClick(e->OKButton()->Peer(), Qt::LeftButton);
         }},
        {"Ctrl+Enter in the memo",
         [this](TcxBlobEdit*) {
             if (Memo())
                 Key(Memo(), Qt::Key_Return, Qt::ControlModifier);
         }},
    };
    edit->Properties()->SetBlobEditKind(bekMemo);
    for (const bool always : {true, false})
        for (const auto& [whole, what] : kDisabled)
            for (const auto& road : roads) {
                SCOPED_TRACE(std::string(always ? "AlwaysSaveData, " : "") + what + ", " + road.name);
                edit->Properties()->SetAlwaysSaveData(always);
                edit->SetEditValue(Variant(std::string("old")));
                bool downWhenDisabled = true;
                PopupRoad<TcxBlobEdit> watched{road.name, [&](TcxBlobEdit* e) {
                                                   downWhenDisabled = e->DroppedDown();
                                                   road.act(e);
                                               }};
                downWhenDisabled = false;
                PlayOverADisabledEditor(*this, edit, watched, whole, [this] {
                    Focus(edit);
                    Key(edit, Qt::Key_F4);
                    SpinUntil([&] { return edit->DroppedDown() && Memo() && Memo()->IsEditFocused(); });
                    if (Memo()) {
                        Key(Memo(), Qt::Key_End);
                        Type(Memo(), "er");
                    }
                });
                EXPECT_FALSE(downWhenDisabled) << "the popup stood over the disabled editor";
                EXPECT_EQ(VarToStr(edit->EditValue()), always ? "older" : "old");
            }
}

} // namespace
