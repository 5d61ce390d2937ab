#pragma once
// A shown, active form with the toolkit's units from the editors on started, on the fake font; the form goes before
// the units shut down. Input is real: Qt key clicks to the focused widget and mouse clicks at pixels.
#include "tests/toolkit/controls/ControlsTestSupport.h"

#include "platform/gdi/Text.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "toolkit/controls/cxContainerListBox.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxButtonEdit.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditDataRegisteredRepositoryItems.h"
#include "toolkit/editors/cxEditRepositoryItems.h"
#include "toolkit/editors/cxEditUtils.h"
#include "toolkit/editors/cxHyperLinkEdit.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMRUEdit.h"
#include "toolkit/editors/cxMaskEdit.h"
#include "toolkit/editors/cxMemo.h"
#include "toolkit/editors/cxNavigator.h"
#include "toolkit/editors/cxRadioGroup.h"
#include "toolkit/editors/cxSpinEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/editors/cxTimeEdit.h"
#include "toolkit/grid/cxFilterControlDialog.h"
#include "toolkit/grid/cxInplaceControl.h"
#include "toolkit/grid/cxVGrid.h"
#include "toolkit/grid/cxToolkitUnits.h"
#include "toolkit/grid/cxVGridViewInfo.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace lifetime {

using namespace cx;

// A multi-editor row added to the grid, its two text editors holding "m"; the grid not laid out
// again yet.
struct MultiEditorRow {
    TcxMultiEditorRow* row;
    std::array<TcxEditorRowItemProperties*, 2> editors;
};
inline MultiEditorRow AddMultiEditorRow(TcxVerticalGrid* grid)
{
    MultiEditorRow made{grid->Add<TcxMultiEditorRow>(), {}};
    for (auto*& e : made.editors) {
        e = made.row->Properties()->Editors()->Add();
        e->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        e->SetValue(Variant(std::string("m")));
    }
    return made;
}

// A part a control hands out, freed by the program: by Free, or by a plain delete.
inline void FreePart(TComponent* part, bool plainDelete)
{
    if (plainDelete)
        delete part;
    else
        part->Free();
}

class LifetimeTest : public ControlBaseTest {
protected:
    void SetUp() override
    {
        ControlBaseTest::SetUp();
        gdi::SetFontEngine(gdi::MakeFakeFontEngine());
        for (const TcxToolkitUnit& unit : EditorUnits())
            unit.Initialize();
        form->SetBounds(100, 100, 420, 360);
        ASSERT_TRUE(Activate(form));
    }
    void TearDown() override
    {
        if (form)
            form->Free();
        form = nullptr;
        const auto units = EditorUnits();
        for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
            unit->Finalize();
        cxClearResourceStrings();
        gdi::SetFontEngine(nullptr);
        ControlBaseTest::TearDown();
        EXPECT_EQ(cxPopupWindowCount(), 0);
    }
    // A timer of the program frees the part at its first tick, while the user's state stands.
    void FreeByATick(TComponent* part, bool plainDelete)
    {
        bool freed = false;
        auto* timer = new TTimer(form);
        timer->SetInterval(1);
        timer->SetOnTimer([&](TObject*) {
            if (!std::exchange(freed, true))
                FreePart(part, plainDelete);
        });
        timer->SetEnabled(true);
        EXPECT_TRUE(SpinUntil([&] { return freed; })) << "the program's timer never ticked";
        timer->Free();
        Spin();
    }

    // A vertical grid on the form (or another) with text rows "a", "b", "c" holding their captions
    // as values, the grid focused.
    TcxVerticalGrid* ShowGrid(int rows = 3, TCustomForm* on = nullptr)
    {
        on = on ? on : form;
        auto* grid = new TcxVerticalGrid(on);
        grid->Font()->SetHeight(-16);
        grid->SetBounds(0, 0, 300, 200);
        grid->SetParent(on);
        for (int i = 0; i < rows; ++i) {
            auto* row = grid->Add<TcxEditorRow>();
            const std::string name(1, char('a' + i));
            row->Properties()->SetCaption(name);
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            row->Properties()->SetValue(Variant(name));
        }
        grid->HandleNeeded();
        grid->LayoutChanged();
        grid->SetFocus();
        Spin();
        return grid;
    }
    TcxEditorRow* Row(TcxVerticalGrid* grid, int index)
    {
        return static_cast<TcxEditorRow*>(grid->Rows()->GetRow(index));
    }
    // Focuses the row by a click on its value and opens its editor with F2 and typed text.
    void EditRow(TcxVerticalGrid* grid, TcxCustomRow* row, const QString& typed = QStringLiteral("x"))
    {
        ClickValue(grid, row);
        if (!grid->GetIsEditing())
            KeyToFocus(Qt::Key_F2);
        ASSERT_TRUE(grid->GetIsEditing());
        TypeToFocus(typed);
    }
    void ClickValue(TcxVerticalGrid* grid, TcxCustomRow* row, int editor = 0)
    {
        TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(row);
        ASSERT_NE(info, nullptr);
        const TRect r = info->ValuesInfo(editor)->Bounds;
        Click(grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    // A click at a point of the control (a windowed control's own window, else its parent's).
    static void Click(TControl* c, TPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        auto* w = dynamic_cast<TWinControl*>(c);
        if (!w || !w->HandleAllocated()) {
            w = c->Parent();
            p = w->ScreenToClient(c->ClientToScreen(p));
        }
        QTest::mouseClick(w->Peer(), button, Qt::NoModifier, QPoint(p.X, p.Y));
        Spin();
    }
    static void ClickCentre(TControl* c, const TRect& r) { Click(c, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}); }
    // A container on the form with an inner list box of three items, the list focused.
    TcxContainer* ShowContainerWithList()
    {
        auto* container = new TcxContainer(form);
        container->SetParent(form);
        container->SetBounds(10, 10, 160, 120);
        auto* list = new TcxCustomInnerListBox(container);
        list->SetBounds(0, 0, 160, 120);
        list->SetParent(container);
        list->SetContainer(container);
        for (const char* s : {"apple", "banana", "北京"})
            list->Items()->Add(s);
        list->SetFocus();
        Spin();
        EXPECT_TRUE(list->Focused());
        return container;
    }
    template <class E>
    E* Place(E* e, int top, int height = 24)
    {
        e->SetParent(form);
        e->SetBounds(10, top, 200, height);
        return e;
    }
    // Focuses a text editor's field and types into it.
    void TypeInto(TcxCustomTextEdit* e, const QString& s)
    {
        e->InnerEdit()->GetControl()->SetFocus();
        Spin();
        ASSERT_TRUE(e->IsEditFocused());
        TypeToFocus(s);
    }
    // A fresh editor on the form takes the focus and typed text, and no popup is left: the form
    // survived whole. What a case left on the form goes afterwards.
    void ExpectTheFormWorks()
    {
        EXPECT_EQ(cxPopupWindowCount(), 0);
        ASSERT_TRUE(Activate(form));
        auto* probe = Place(new TcxTextEdit(form), 300);
        TypeInto(probe, QStringLiteral("ok"));
        EXPECT_EQ(probe->Text(), "ok");
        while (form->ControlCount() > 0)
            form->Controls(0)->Free();
        Spin();
    }
    // The toolkit's units from the editors on: the foundation below them stays as the rest of the
    // tests in this program keep it (ending it here would pull it from under them).
    static std::span<const TcxToolkitUnit> EditorUnits()
    {
        const auto all = cxToolkitUnits();
        auto first = std::find_if(all.begin(), all.end(),
                                  [](const TcxToolkitUnit& u) { return u.Initialize == cxEditConstsUnit::Initialize; });
        return all.subspan(std::size_t(first - all.begin()));
    }
    // What takes a key now: the focused widget, or the active window when none has the focus;
    // when neither is there, the focus is waited for (a failure names what stood instead).
    static QWidget* FocusWidget()
    {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            w = QApplication::activeWindow();
        return w ? w : testkeys::Focus();
    }
    static void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        if (QWidget* w = FocusWidget())
            QTest::sendKeyEvent(QTest::Click, w, key, text, mods);
        Spin();
    }
    static void TypeToFocus(const QString& s)
    {
        for (QChar c : s)
            if (QWidget* w = FocusWidget())
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        Spin();
    }
    // What the user's step set off runs, and the controls' own quick timers (the mouse tracking's
    // 10 ms, which tells a control the pointer left) come round once.
    static void Spin()
    {
        vcl::DrainPostedMessages();
        Settle();
        testwait::TimerTicks(std::chrono::milliseconds(10), 1);
        Settle();
    }

};

} // namespace lifetime
