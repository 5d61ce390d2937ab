// Esc in the two in-place kinds whose focus does not sit in a text field of their own: the picture
// (the image control itself) and the popup editor, whose popup lends the host's panel with its own
// fields. On a form with a Default and a Cancel button, in every host the grid has, and the popup
// editor standing on the form too. A changed editor takes the first Esc (it closes and the cell
// keeps its value); an unchanged one closes and leaves the key to the form; an open popup takes the
// first Esc whatever control of the lent panel holds the focus.
#include "tests/toolkit/grid/LentPanelTestSupport.h"
#include "tests/toolkit/grid/DefaultAndCancelButtons.h"
#include "tests/toolkit/grid/RedPicture.h"

#include "platform/vcl/EditBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/Waits.h"
#include "tests/common/XSession.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace inplace_picture_popup_esc {

using namespace vgtest;
using namespace kindtest;

class PictureAndPopupEscTest : public LentPanelCellTest {
protected:
    PictureAndPopupEscTest() : LentPanelCellTest({INPLACE_KIND_UNIT_LIST, cxImageUnit::Initialize}) {}
    void SetUp() override
    {
        LentPanelCellTest::SetUp();
        form->SetBounds(100, 100, 560, 500);
        AddDefaultAndCancelButtons(form, defaults, cancels);
    }
    void TearDown() override
    {
        LentPanelCellTest::TearDown();
        EXPECT_EQ(cxPopupWindowCount(), 0);
    }
    // A grid of the host's kind with a picture row and a popup editor row, shown and focused.
    void MakeHost(GridHost h)
    {
        if (host)
            host->Free();
        host = NewGridHost(form, h);
        pictureRow = AddKindRow<TcxImageProperties>(host, "picture");
        pictureRow->SetHeight(40);
        popupRow = AddKindRow<TcxPopupEditProperties>(host, "popup");
        PropertiesOf<TcxPopupEditProperties>(popupRow)->SetPopupControl(panel);
        TwoRecordsTheLastFocused(host);
        ASSERT_TRUE(ShowGridHost(form, host, h == GridHost::Bands ? 60 : 300));
    }
    Variant Value(TcxEditorRow* row) { return row->Properties()->EditContainer()->GetValue(host->DataController()->GetFocusedRowIndex()); }
    void SetValue(TcxEditorRow* row, const Variant& v)
    {
        if (host->DataController()->GetEditState().Contains(dceEdit))
            host->DataController()->Cancel();
        row->Properties()->EditContainer()->SetValue(host->DataController()->GetFocusedRowIndex(), v);
    }
    // The row focused and its editor opened by F2, as a user opens it.
    TcxCustomEdit* Open(TcxEditorRow* row)
    {
        host->SetFocus();
        vcl::DrainPostedMessages();
        host->FocusRow(row, 0);
        vcl::DrainPostedMessages();
        EXPECT_TRUE(SpinUntil([] { return FocusedWidget() != nullptr; })) << "no widget has the focus for F2";
        KeyToFocus(Qt::Key_F2);
        return host->GetIsEditing() ? host->GetInplaceEditor() : nullptr;
    }
    // The drop-down a test drives: the stand-alone one, or the grid's open editor.
    using EditOf = std::function<TcxCustomDropDownEdit*()>;
    static bool Down(const EditOf& edit)
    {
        TcxCustomDropDownEdit* e = edit();
        return e && e->DroppedDown();
    }
    static bool PopupShows(const EditOf& edit)
    {
        TcxCustomDropDownEdit* e = edit();
        TcxCustomEditPopupWindow* w = e && e->DroppedDown() ? e->PopupWindow() : nullptr;
        return w && w->Peer() && w->Peer()->isVisible();
    }
    // The popup dropped by `drop` (the popup runs its own loop while it is down); inside that
    // loop, once it stands, the lent panel's field clicked at its pixels and, once the field holds
    // the focus, one Esc to the focus. Whether the field had the focus when the Esc went.
    bool DropClickTheFieldAndEsc(const EditOf& edit, const std::function<void()>& drop)
    {
        bool fieldFocused = false;
        testmodal::TModalAnswer answer("the popup editor's popup");
        answer.Loop([&] { return Down(edit); },
                    [&] {
                        if (TcxCustomDropDownEdit* e = edit())
                            e->SetDroppedDown(false);
                    });
        // The field's own text box, once the popup has made its window.
        const auto box = [this]() -> QWidget* { return field->Box() ? field->Box()->Widget() : nullptr; };
        answer.Then(
            [box] {
                QTest::mouseClick(box(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                Turn();
            },
            [&] { return PopupShows(edit) && box() && box()->isVisible(); });
        answer.Then(
            [&] {
                fieldFocused = FocusedWidget() == box();
                KeyToFocus(Qt::Key_Escape);
            },
            [box] { return box() && FocusedWidget() == box(); });
        drop();
        SpinUntil([&] { return answer.Answered() && !Down(edit); });
        Turn();
        return fieldFocused;
    }

    TcxEditorRow* pictureRow = nullptr;
    TcxEditorRow* popupRow = nullptr;
    int cancels = 0, defaults = 0;
};

// The picture cut by the keys that cut it, or left as it was: the first Esc closes a changed
// editor, gives the cell its picture back and never reaches the form; an unchanged one closes and
// the form's Cancel hears it. A move to another row after the Esc posts nothing.
TEST_F(PictureAndPopupEscTest, APictureInACellKeepsTheEscRule)
{
    const Variant picture = RedPictureValue(form);
    ASSERT_FALSE(picture.IsNull());
    struct Case {
        const char* name;
        std::function<void()> change;   // nothing: left unchanged
    };
    const Case cases[] = {
        {"unchanged", {}},
        {"cut by Shift+Delete", [] { KeyToFocus(Qt::Key_Delete, Qt::ShiftModifier); }},
        {"cut by Ctrl+X", [] { KeyToFocus(Qt::Key_X, Qt::ControlModifier, QString(QChar(24))); }},
    };
    for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records}) {
        MakeHost(h);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << c.name);
            TcxEditorRow* row = pictureRow;
            TcxEditorRow* other = popupRow;
            SetValue(row, picture);
            const std::string before = VarToStr(Value(row));
            TcxCustomEdit* editor = Open(row);
            ASSERT_NE(editor, nullptr);
            ASSERT_EQ(cxPopupWindowCount(), 0);
            if (c.change) {
                c.change();
                ASSERT_TRUE(host->GetIsEditing());
                EXPECT_TRUE(editor->ModifiedAfterEnter()) << "not changed";
            }
            cancels = defaults = 0;
            KeyToFocus(Qt::Key_Escape);
            EXPECT_FALSE(host->GetIsEditing()) << "the first Esc left the editor open";
            EXPECT_EQ(VarToStr(Value(row)), before);
            EXPECT_EQ(cancels, c.change ? 0 : 1) << "the form's Cancel";
            EXPECT_EQ(defaults, 0);
            if (host->GetIsEditing())
                host->CancelEdit();
            host->SetFocus();
            host->FocusRow(other, 0);
            host->DataController()->Post(false);
            EXPECT_EQ(VarToStr(Value(row)), before) << "posted after the Esc";
        }
    }
}

// The popup editor, whose popup in a cell drops as F2 opens it, in every host, and standing on the
// form dropped by F4 or Alt+Down: a field of the lent panel clicked, the first Esc, sent to that
// field, closes the popup alone (the editor stays, a cell's stays open) and the form's Cancel hears
// nothing. In a cell, dropped again by F4 and Alt+Down, the same; then the next Esc is the
// unchanged editor's: it closes and the form gets it. On the form, the next Esc is the form's.
// Offscreen and on X.
TEST_F(PictureAndPopupEscTest, AnOpenPopupTakesTheFirstEscWhateverFieldOfItsPanelHoldsTheFocus)
{
    const std::pair<const char*, std::function<void()>> drops[] = {
        {"F4", [] { KeyToFocus(Qt::Key_F4); }},
        {"Alt+Down", [] { KeyToFocus(Qt::Key_Down, Qt::AltModifier); }},
    };
    const EditOf cellEditor = [this] {
        return host && host->GetIsEditing() ? dynamic_cast<TcxCustomDropDownEdit*>(host->GetInplaceEditor()) : nullptr;
    };
    for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records}) {
        MakeHost(h);
        SCOPED_TRACE(GridHostName(h));
        SetValue(popupRow, Variant(std::string("甲")));
        cancels = defaults = 0;
        EXPECT_TRUE(DropClickTheFieldAndEsc(cellEditor, [&] { Open(popupRow); })) << "opened by F2: the field never had the focus";
        ASSERT_TRUE(host->GetIsEditing()) << "the Esc of the popup closed the editor";
        EXPECT_EQ(cancels, 0) << "the popup's Esc reached the form";
        for (const auto& [dropName, drop] : drops) {
            EXPECT_TRUE(DropClickTheFieldAndEsc(cellEditor, drop)) << dropName << ": the field never had the focus";
            ASSERT_TRUE(host->GetIsEditing()) << dropName << ": the Esc of the popup closed the editor";
            EXPECT_EQ(cancels, 0) << dropName << ": the popup's Esc reached the form";
        }
        KeyToFocus(Qt::Key_Escape);
        EXPECT_FALSE(host->GetIsEditing()) << "the editor's Esc";
        EXPECT_EQ(cancels, 1) << "the form's Cancel";
        EXPECT_EQ(defaults, 0);
        EXPECT_EQ(VarToStr(Value(popupRow)), "甲");
        if (host->GetIsEditing())
            host->CancelEdit();
    }
    if (host)
        std::exchange(host, nullptr)->Free();
    for (const auto& [dropName, drop] : drops) {
        SCOPED_TRACE(testing::Message() << "on the form, dropped by " << dropName);
        auto* edit = new TcxPopupEdit(form);
        edit->Properties()->SetPopupControl(panel);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 160, 24);
        ASSERT_TRUE(Activate(form));
        edit->SetFocus();
        Turn();
        cancels = defaults = 0;
        EXPECT_TRUE(DropClickTheFieldAndEsc([edit] { return edit; }, drop)) << "the panel's field never had the focus";
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_EQ(cancels, 0) << "the popup's Esc reached the form";
        KeyToFocus(Qt::Key_Escape);
        EXPECT_EQ(cancels, 1);
        EXPECT_EQ(defaults, 0);
        edit->Free();
        Turn();
    }
    // Again on an X server under a window manager, where the popup and the form are windows it
    // activates.
    if (QGuiApplication::platformName() == "offscreen")
        RunTestOnX("PictureAndPopupEscTest.AnOpenPopupTakesTheFirstEscWhateverFieldOfItsPanelHoldsTheFocus", true);
}

} // namespace inplace_picture_popup_esc
