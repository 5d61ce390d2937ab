/*
 * Builds a grid of three items and one record on a shown form, and lets tests send keys to it and
 * read item values back. The control names its controller and view info through class getters, and
 * the controller names its navigator the same way. Layout and navigation both work from the data
 * controller's record count and the control's item count, so cells and focus moves agree. The
 * fixture registers the properties class before it adds the items that ask for that class by name.
 */
#pragma once
// A test control for the editing road: records are rows, items are cells of 60 x 20 pixels side
// by side; a cell editor that types characters into its value; and the fixture that shows the
// control on an active form.
#include "tests/toolkit/grid/InplaceTestSupport.h"

#include "platform/rtl/Unicode.h"

class TcxTestCellEditProperties;

// Typing appends the character to the value; the first change asks the host (OnEditing).
class TcxTestCellEdit : public TcxCustomEdit {
    RTL_CLASS(TcxTestCellEdit, TcxCustomEdit)
    TcxTestCellEdit(TComponent* owner, bool isInplace);
    Variant GetDisplayValue() override { return Variant(VarToStr(EditValue())); }
    // Ctrl+V arrives as character 22 and is let through, while other control characters such as
    // Backspace (8) are refused.
    bool CanKeyPressModifyEdit(char16_t key) override { return key >= 32 || key == 22; }
    // A key that is used up is set to 0; one that is refused leaves here without being cleared.
    void DoEditKeyPress(char16_t& key) override
    {
        // Tested first, because 22 is below 32 and the check further down would return without
        // pasting.
        if (key == 22) {   // Ctrl+V
            PasteFromClipboard();
            key = 0;
            return;
        }
        if (!ValidateKeyPress(key) || key < 32)
            return;
        // The character goes at the end, whatever the caret position: "ab" and the key c give
        // "abc".
        SetInternalEditValue(Variant(VarToStr(EditValue()) + Utf16ToUtf8(std::u16string(1, key))));
        SetModifiedAfterEnter(true);
        SetModified(true);
        key = 0;
    }
    // Reads no clipboard: it types a fixed P, so a paste passes the same ValidateKeyPress as a key
    // and turns "a" into "aP". P is not 22, so the call back into DoEditKeyPress does not recurse
    // further.
    void PasteFromClipboard() override
    {
        char16_t ch = u'P';
        DoEditKeyPress(ch);
    }
};

class TcxTestCellEditProperties : public TcxCustomEditProperties {
    RTL_CLASS(TcxTestCellEditProperties, TcxCustomEditProperties)
    using TcxCustomEditProperties::TcxCustomEditProperties;
    const TClassMeta* GetContainerClass() const override { return TcxCustomEditClass::Of<TcxTestCellEdit>().Meta(); }
    bool CanValidate() const override { return true; }
    TcxEditSupportedOperations GetSupportedOperations() override
    {
        return TcxCustomEditProperties::GetSupportedOperations() + TcxEditSupportedOperations{esoIncSearch};
    }
};

// Defined below the properties class, so that type is complete here. The lambda runs at once and
// fills in only Properties; the other members keep their defaults.
inline TcxTestCellEdit::TcxTestCellEdit(TComponent* owner, bool isInplace)
    : TcxCustomEdit(owner, isInplace, [] {
          TcxEditClasses c;
          c.Properties = TcxCustomEditPropertiesClass::Of<TcxTestCellEditProperties>();
          return c;
      }())
{
}

class TcxTestCellRepositoryItem : public TcxEditRepositoryItem {
    RTL_CLASS(TcxTestCellRepositoryItem, TcxEditRepositoryItem)
    using TcxEditRepositoryItem::TcxEditRepositoryItem;
    TcxCustomEditPropertiesClass GetEditPropertiesClass() const override
    {
        return TcxCustomEditPropertiesClass::Of<TcxTestCellEditProperties>();
    }
};

class TcxTestRowViewInfo : public TcxCustomControlViewInfo {
    RTL_CLASS(TcxTestRowViewInfo, TcxCustomControlViewInfo)
    using TcxCustomControlViewInfo::TcxCustomControlViewInfo;
    static constexpr int CellWidth = 60, CellHeight = 20;
    // Pixels taken off both sides of a cell at the next calculation: at 30, item 1 spans 30 to 90
    // instead of 60 to 120.
    int ScrollLeft = 0;

protected:
    // Makes a cell for each record and item, also for those outside the client area. They are
    // added record by record: with three items, record 1, item 2 is the sixth.
    void DoCalculate() override
    {
        TcxEditingControl* c = Control();
        const TRect client = c->GetClientRect();
        for (int r = 0; r < c->DataController()->GetRecordCount(); ++r)
            for (int i = 0; i < c->ItemCount(); ++i) {
                auto* cell = new TcxEditCellViewInfo(this, c->Items(i), r);
                cell->Bounds = TRect{i * CellWidth - ScrollLeft, r * CellHeight, (i + 1) * CellWidth - ScrollLeft,
                                     (r + 1) * CellHeight};
                cxRectIntersect(cell->VisibleBounds, cell->Bounds, client);
                // A cell scrolled fully out, such as item 0 at ScrollLeft 60 (-60 to 0), stays in
                // the list but is not visible.
                cell->Visible = !cxRectIsEmpty(cell->VisibleBounds);
                AddCell(cell);
            }
    }
};

class TcxTestRowNavigator : public TcxCustomCellNavigator {
    RTL_CLASS(TcxTestRowNavigator, TcxCustomCellNavigator)
    using TcxCustomCellNavigator::TcxCustomCellNavigator;
    TcxEditingControl* C() const { return Controller()->EditingControl(); }
    void Init(int& row, int& cell, int& rowCount) override
    {
        row = Controller()->GetFocusedRecordIndex();
        TcxCustomInplaceEditContainer* f = Controller()->FocusedItem();
        // With no focused item, navigation starts from the first cell.
        cell = f ? f->DataItemIndex() : 0;
        rowCount = C()->DataController()->GetRecordCount();
    }
    int GetCount(int) override { return C()->ItemCount(); }
    TcxCustomInplaceEditContainer* GetCellContainer(int, int cell) override
    {
        return cell >= 0 && cell < C()->ItemCount() ? C()->Items(cell) : nullptr;
    }
    // Stops at the first and last record without wrapping: with three records, forward from row 2
    // gives 3, which is out of range, so row stays 2.
    void CalcNextRow(bool forward, int& row, int&) override
    {
        const int next = row + (forward ? 1 : -1);
        if (next >= 0 && next < C()->DataController()->GetRecordCount())
            row = next;
    }
    // The cell index goes to Items unchecked, so it must be one GetCellContainer would accept.
    void SetFocusCell(int row, int cell, TShiftState) override
    {
        Controller()->SetFocusedRecordItem(row, C()->Items(cell));
    }
};

class TcxTestRowController : public TcxCustomControlController {
    RTL_CLASS(TcxTestRowController, TcxCustomControlController)
    using TcxCustomControlController::TcxCustomControlController;
    TcxCustomCellNavigatorClass GetNavigatorClass() const override
    {
        return TcxCustomCellNavigatorClass::Of<TcxTestRowNavigator>();
    }
};

class TcxTestRowControl : public TcxTestEditingControl {
    RTL_CLASS(TcxTestRowControl, TcxTestEditingControl)
    using TcxTestEditingControl::TcxTestEditingControl;
    TcxCustomControlControllerClass GetControllerClass() const override
    {
        return TcxCustomControlControllerClass::Of<TcxTestRowController>();
    }
    TcxCustomControlViewInfoClass GetViewInfoClass() const override
    {
        return TcxCustomControlViewInfoClass::Of<TcxTestRowViewInfo>();
    }
    TcxTestItem* AddTextItem(TcxCustomEditProperties* shared = nullptr)
    {
        TcxTestItem* item = AddItem("String");
        if (shared)
            item->SetRepositoryItem(nullptr);
        // The class is given as text, so renaming it means changing this string too.
        item->SetPropertiesClassName("TcxTestCellEditProperties");
        return item;
    }
    TcxCustomEdit* Editor() { return EditingController()->InplaceEditor(); }
};

class EditingRoadTest : public InplaceTest {
protected:
    void SetUp() override
    {
        InplaceTest::SetUp();
        GetRegisteredEditProperties()->Register(
            TcxCustomEditPropertiesClass::Of<TcxTestCellEditProperties>().Meta(), "TestCell|A typing cell editor");
        TcxCustomEditClass::Of<TcxTestCellEdit>();
        control->Free();
        grid = new TcxTestRowControl(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 200, 150);
        a = grid->AddTextItem();
        b = grid->AddTextItem();
        c = grid->AddTextItem();
        grid->DataController()->SetRecordCount(1);
        // Comes after the record count is set, since index 0 needs a record to exist.
        grid->DataController()->ChangeFocusedRecordIndex(0);
        Fixed().doubleClickTime = 500;
        form->Show();
        form->SetFocus();
        grid->SetFocus();
        // Focus may arrive only after events are handled, so wait for it before a test sends keys.
        SpinUntil([this] { return grid->Focused(); });
        grid->LayoutChanged();
    }
    void Key(TWinControl* target, std::uint16_t vk, TShiftState shift = {})
    {
        std::uint16_t k = vk;
        // SendKeyDown is chosen by the pointer's static type, so an editor must be cast to reach
        // the call made for editors.
        if (auto* edit = dynamic_cast<TcxCustomEdit*>(target))
            SendKeyDown(edit, k, shift);
        else
            SendKeyDown(target, k, shift);
    }
    TWinControl* Focus() { return Screen->ActiveControl(); }
    // Reads the item's value for the record, not the text of an open editor.
    std::string Value(TcxTestItem* item, int record = 0) { return VarToStr(item->GetValue(record)); }
    TcxTestRowControl* grid = nullptr;
    // Unscrolled, their cells start at x 0, 60 and 120.
    TcxTestItem *a = nullptr, *b = nullptr, *c = nullptr;
};
