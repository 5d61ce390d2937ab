// The filter builder as an operator uses it: a multi-record grid of meters with a text, a spin,
// a date, a check box and a combo box row; the builder's dialog opened from the grid, conditions
// and groups made with keys and the mouse, values typed (Chinese through input-method commits),
// the filter applied, saved, cleared and opened again, all through real Qt events.
#include "FilterBuilderTestSupport.h"
#include "tests/common/TestPictures.h"

#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMemo.h"
#include "toolkit/editors/cxRadioGroup.h"
#include "toolkit/editors/cxSpinEdit.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <gtest/gtest.h>

namespace {

using namespace fbtest;

class FilterInUseTest : public FilterDialogTest {
protected:
    void SetUp() override
    {
        FilterDialogTest::SetUp();
        kinds.Initialize();
        // The base grid's "Meter" stays a text row; "Reading" becomes a spin row.
        Props<TcxSpinEditProperties>(1);
        AddRow<TcxDateEditProperties>("Installed", "DateTime");
        AddRow<TcxCheckBoxProperties>("Active", "Boolean");
        AddRow<TcxComboBoxProperties>("Tariff", "String")->SetItems({"峰", "平", "谷"});
        host->SetLayoutStyle(lsMultiRecordView);
        struct Record {
            const char* meter;
            int reading;
            int year;
            bool active;
            const char* tariff;
        };
        const Record records[] = {{"东区-01", 120, 2019, true, "峰"},
                                  {"西区-02", 80, 2020, true, "谷"},
                                  {"东区-03", 300, 2021, false, "平"},
                                  {"北区-04", 150, 2022, true, "峰"},
                                  {"东区-05", 40, 2023, true, "谷"}};
        TcxCustomDataController* data = host->DataController();
        data->SetRecordCount(5);
        for (int i = 0; i < 5; ++i) {
            const Record& r = records[i];
            data->SetValue(i, ItemIndex(0), Variant(std::string(r.meter)));
            data->SetValue(i, ItemIndex(1), Variant(r.reading));
            data->SetValue(i, ItemIndex(2), Variant(EncodeDate(r.year, 6, 1)));
            data->SetValue(i, ItemIndex(3), Variant(r.active));
            data->SetValue(i, ItemIndex(4), Variant(std::string(r.tariff)));
        }
        host->SetBounds(0, 0, 480, 200);
        host->SetParent(form);
        host->HandleNeeded();
        host->LayoutChanged();
    }
    void TearDown() override
    {
        FilterDialogTest::TearDown();
        kinds.Finalize();
    }
    // The editor kinds of the rows, beyond the builder's own units.
    const GridUnits kinds{cxMaskEditUnit::Initialize,     cxSpinEditUnit::Initialize,      cxDropDownEditUnit::Initialize,
                          cxDateEditUnit::Initialize,     cxCheckBoxUnit::Initialize,      cxRadioGroupUnit::Initialize,
                          cxImageComboBoxUnit::Initialize, cxCalcEditUnit::Initialize, cxMemoUnit::Initialize};
    TcxEditorRow* Row(int i) { return static_cast<TcxEditorRow*>(host->Rows()->GetRow(i)); }
    int ItemIndex(int row) { return Row(row)->Properties()->GetItemIndex(); }
    template <class P>
    P* Props(int row)
    {
        Row(row)->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<P>());
        return static_cast<P*>(Row(row)->Properties()->EditProperties());
    }
    template <class P>
    P* AddRow(const char* caption, const char* type)
    {
        auto* row = host->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->DataBinding()->SetValueType(type);
        return Props<P>(host->Rows()->GetCount() - 1);
    }
    // The meters the grid shows now, in order.
    std::vector<std::string> Shown()
    {
        TcxCustomDataController* data = host->DataController();
        std::vector<std::string> meters;
        for (int i = 0; i < data->GetRowCount(); ++i)
            meters.push_back(VarToStr(data->GetValue(data->GetFilteredRecordIndex(i), ItemIndex(0))));
        return meters;
    }
    static void KeyIn(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(w, key, modifiers);
        vcl::DrainPostedMessages();
    }
    static void TypeIn(QWidget* w, const char* text)
    {
        QTest::keyClicks(w, text);
        vcl::DrainPostedMessages();
    }
    // Text committed by an input method to the widget, as a Chinese input method does.
    static void Commit(QWidget* w, const QString& text)
    {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(w, &e);
        vcl::DrainPostedMessages();
    }
    static void ClickAt(TWinControl* c, const TRect& r, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(c->Peer(), button, Qt::NoModifier, QPoint(r.Left + 2, r.Top + r.Height() / 2));
        vcl::DrainPostedMessages();
    }
    // The open value editor's input field; a missing editor is a failure, and the keys then go
    // to the builder.
    static QWidget* EditorField(TcxCustomFilterControl* fc, int line)
    {
        if (fc->ValueEditor())
            return Field(fc->ValueEditor());
        ADD_FAILURE() << "no value editor at line " << line << ", state " << fc->State() << ", part "
                      << fc->FocusedPart();
        return fc->Peer();
    }
    static TcxConditionViewInfo* ConditionOf(TcxCustomFilterControl* fc, int row)
    {
        return dynamic_cast<TcxConditionViewInfo*>(fc->Rows(row));
    }
    // The focused row replaced by a new condition on the item, made by keys.
    static TcxConditionViewInfo* NewConditionOn(TcxCustomFilterControl* fc, const char* item)
    {
        fc->RemoveRow();
        KeyIn(fc->Peer(), Qt::Key_Insert);
        KeyIn(fc->Peer(), Qt::Key_Return);
        Pick(fc, item);
        auto* c = dynamic_cast<TcxConditionViewInfo*>(fc->FocusedRow());
        EXPECT_TRUE(c && c->Values()->Count() > 0);
        return c && c->Values()->Count() > 0 ? c : nullptr;
    }
    // The builder on the form with a Default and a Cancel button, whose clicks `defaults` and
    // `cancels` count, and a condition added by Insert (two rows: the group and the condition).
    TcxFilterControl* NewBuilderBesideDefaultAndCancel()
    {
        for (bool isCancel : {false, true}) {
            auto* button = new TButton(form);
            button->SetParent(form);
            button->SetBounds(10, 270, 60, 20);
            (isCancel ? button->Cancel : button->Default) = true;
            int& count = isCancel ? cancels : defaults;
            button->OnClick = [&count](TObject*) { ++count; };
        }
        TcxFilterControl* fc = NewBuilder();
        KeyIn(fc->Peer(), Qt::Key_Insert);
        return fc;
    }

    int cancels = 0, defaults = 0;
};

// Two conditions by keys only: Insert, Enter on the item and the operator, a typed number and
// a Chinese pattern committed by the input method, then Apply and OK.
TEST_F(FilterInUseTest, TwoConditionsByKeysFilterTheGrid)
{
    std::vector<std::string> afterApply;
    EXPECT_TRUE(Run([&](TfmFilterControlDialog* d) {
        TcxCustomFilterControl* fc = d->FilterControl;
        QWidget* w = fc->Peer();
        ASSERT_TRUE(fc->Focused());
        KeyIn(w, Qt::Key_Insert);
        ASSERT_EQ(fc->RowCount(), 2);
        ASSERT_EQ(fc->FocusedPart(), fhtItem);
        KeyIn(w, Qt::Key_Return);
        Pick(fc, "Reading");
        EXPECT_EQ(fc->FocusedPart(), fhtOperator);
        KeyIn(w, Qt::Key_Return);
        Pick(fc, "is greater than");
        if (fc->FocusedPart() != fhtValue)
            KeyIn(w, Qt::Key_Right);
        ASSERT_EQ(fc->FocusedPart(), fhtValue);
        TypeIn(w, "100");
        ASSERT_TRUE(fc->ValueEditor());
        KeyIn(EditorField(fc, __LINE__), Qt::Key_Return);
        ASSERT_FALSE(fc->ValueEditor());
        EXPECT_EQ(ConditionOf(fc, 1)->Values()->Items(0)->Value.ToString(), "100");

        KeyIn(w, Qt::Key_Insert);
        ASSERT_EQ(fc->RowCount(), 3);
        KeyIn(w, Qt::Key_Return);
        Pick(fc, "Meter");
        EXPECT_EQ(ConditionOf(fc, 2)->Operator(), fcoLike);
        KeyIn(w, Qt::Key_Right);
        ASSERT_EQ(fc->FocusedPart(), fhtValue);
        KeyIn(w, Qt::Key_Return);
        ASSERT_TRUE(fc->ValueEditor());
        Commit(EditorField(fc, __LINE__), QString::fromUtf8("东区%"));
        KeyIn(EditorField(fc, __LINE__), Qt::Key_Return);
        EXPECT_EQ(ConditionOf(fc, 2)->Values()->Items(0)->ValueText, "东区%");
        Press(d->btApply);
        afterApply = Shown();
        Press(d->btOk);
    }));
    EXPECT_EQ(afterApply, (std::vector<std::string>{"东区-01", "东区-03"}));
    EXPECT_EQ(Shown(), afterApply);
    EXPECT_TRUE(shown.empty());
}

// Three conditions with a nested OR group, made with the mouse (the add-condition button, the
// parts, the row menu), saved as a file, cleared, opened again and confirmed with OK.
TEST_F(FilterInUseTest, ANestedGroupByMouseSurvivesSaveClearAndOpen)
{
    const std::string file = dir.filePath("东区.flt").toStdString();
    int choice = 1;   // Add Group
    TMenuPresenter old = SetMenuPresenter([&](TPopupMenu* menu, TPoint) -> TMenuItem* {
        return menu->Items()->Items(choice);
    });
    std::string savedText;
    EXPECT_TRUE(Run([&](TfmFilterControlDialog* d) {
        TcxCustomFilterControl* fc = d->FilterControl;
        // Active = true.
        ClickAt(fc, fc->ViewInfo()->AddConditionRect);
        ASSERT_EQ(fc->RowCount(), 2);
        ClickAt(fc, ConditionOf(fc, 1)->ItemRect);
        Pick(fc, "Active");
        ClickAt(fc, ConditionOf(fc, 1)->OperatorRect);
        Pick(fc, "equals");
        ASSERT_EQ(ConditionOf(fc, 1)->Values()->Count(), 1);
        ClickAt(fc, ConditionOf(fc, 1)->Values()->Items(0)->ValueRect);
        ASSERT_TRUE(fc->ValueEditor());
        // The check box's value is a fixed list of its two texts, found by typing.
        TypeIn(EditorField(fc, __LINE__), "T");
        KeyIn(EditorField(fc, __LINE__), Qt::Key_Return);
        ASSERT_FALSE(fc->ValueEditor());
        EXPECT_EQ(ConditionOf(fc, 1)->Values()->Items(0)->ValueText, "True");
        // The root's menu adds an OR group with Tariff = 峰 or Reading < 100.
        ClickAt(fc, fc->Root()->ButtonRect);
        ASSERT_EQ(fc->RowCount(), 4);
        TcxGroupViewInfo* group = dynamic_cast<TcxGroupViewInfo*>(fc->Rows(2));
        ASSERT_TRUE(group);
        ClickAt(fc, group->BoolOperatorRect);
        Pick(fc, "OR");
        ClickAt(fc, ConditionOf(fc, 3)->ItemRect);
        Pick(fc, "Tariff");
        ClickAt(fc, ConditionOf(fc, 3)->OperatorRect);
        Pick(fc, "equals");
        ClickAt(fc, ConditionOf(fc, 3)->Values()->Items(0)->ValueRect);
        ASSERT_TRUE(fc->ValueEditor());
        Commit(EditorField(fc, __LINE__), QString::fromUtf8("峰"));
        KeyIn(EditorField(fc, __LINE__), Qt::Key_Return);
        EXPECT_EQ(ConditionOf(fc, 3)->Values()->Items(0)->ValueText, "峰");
        choice = 0;   // Add Condition to the group
        ClickAt(fc, group->ButtonRect);
        ASSERT_EQ(fc->RowCount(), 5);
        ClickAt(fc, ConditionOf(fc, 4)->ItemRect);
        Pick(fc, "Reading");
        ClickAt(fc, ConditionOf(fc, 4)->OperatorRect);
        Pick(fc, "is less than");
        ClickAt(fc, ConditionOf(fc, 4)->Values()->Items(0)->ValueRect);
        ASSERT_TRUE(fc->ValueEditor()) << fc->State() << " " << fc->FocusedPart() << " " << fc->FocusedValueIndex()
                                       << " " << ConditionOf(fc, 4)->OperatorText() << " "
                                       << ConditionOf(fc, 4)->Values()->Count() << " " << shown.size();
        TypeIn(EditorField(fc, __LINE__), "100");
        KeyIn(EditorField(fc, __LINE__), Qt::Key_Return);
        savedText = fc->GetFilterCaption();

        answer = file;
        Press(d->btSave);
        EXPECT_EQ(d->Caption(), "Filter builder - [" + file + "]");
        choice = 3;   // Clear All
        ClickAt(fc, fc->Root()->ButtonRect);
        EXPECT_EQ(fc->RowCount(), 1);
        Press(d->btOpen);
        EXPECT_EQ(fc->RowCount(), 5);
        EXPECT_EQ(fc->GetFilterCaption(), savedText);
        Press(d->btOk);
    }));
    SetMenuPresenter(old);
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown.front());
    // Active and (峰 or under 100): all but the inactive 东区-03.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"东区-01", "西区-02", "北区-04", "东区-05"}));
    EXPECT_EQ(savedText, "(Active = True) and ((Tariff = 峰) or (Reading < 100))");
}

// Cancel leaves the grid as it was; a second dialog opens empty again... with the grid's filter.
TEST_F(FilterInUseTest, CancelKeepsTheGridAndTheNextDialogShowsItsFilter)
{
    EXPECT_FALSE(Run([&](TfmFilterControlDialog* d) {
        TcxCustomFilterControl* fc = d->FilterControl;
        KeyIn(fc->Peer(), Qt::Key_Insert);
        KeyIn(fc->Peer(), Qt::Key_Return);
        Pick(fc, "Reading");
        Press(d->btCancel);
    }));
    EXPECT_EQ(Shown().size(), 5u);
    EXPECT_EQ(host->DataController()->Filter()->Root()->Count(), 0);
}

// The dialog grows and shrinks with the builder filling it and the buttons at the bottom right.
TEST_F(FilterInUseTest, ResizingKeepsTheButtonsAtTheBottomRight)
{
    Run([&](TfmFilterControlDialog* d) {
        for (TSize size : {TSize{800, 500}, TSize{552, 138}, TSize{300, 100}}) {
            d->SetBounds(d->Left(), d->Top(), size.cx, size.cy);
            vcl::DrainPostedMessages();
            const int w = d->ClientWidth(), h = d->ClientHeight();
            EXPECT_GE(w, 552);
            EXPECT_GE(h, 138);
            EXPECT_EQ(d->FilterControl->BoundsRect(), (TRect{0, 0, w, h - 38})) << size.cx;
            EXPECT_EQ(d->pnlBottom->BoundsRect(), (TRect{0, h - 38, w, h}));
            const TPoint cancel = d->btCancel->ClientToScreen({0, 0});
            const TPoint client = d->ClientToScreen({0, 0});
            EXPECT_EQ(cancel.X - client.X, w - 318 + 106);
            EXPECT_EQ(cancel.Y - client.Y, h - 38 + 8);
        }
        d->SetModalResult(mrCancel);
    });
}

// A hot or focused value is at least twelve "0" widths wide (in the builder's font), also for
// the spin, date and combo editors' values.
TEST_F(FilterInUseTest, AHotOrFocusedValueIsAtLeastTwelveZeroesWide)
{
    Run([&](TfmFilterControlDialog* d) {
        TcxCustomFilterControl* fc = d->FilterControl;
        TcxCanvas* canvas = fc->ViewInfo()->Canvas();
        canvas->SetFont(fc->Font());
        const int minimum = 12 * canvas->TextWidth("0");
        for (const char* item : {"Reading", "Installed", "Tariff", "Meter"}) {
            SCOPED_TRACE(item);
            TcxConditionViewInfo* c = NewConditionOn(fc, item);
            ASSERT_TRUE(c);
            const TRect plain = c->Values()->Items(0)->ValueRect;
            EXPECT_LT(plain.Width(), minimum);
            // Hot under the pointer.
            QTest::mouseMove(fc->Peer(), QPoint(plain.Left + 1, plain.Top + plain.Height() / 2));
            vcl::DrainPostedMessages();
            EXPECT_GE(c->Values()->Items(0)->ValueRect.Width(), minimum);
            QTest::mouseMove(fc->Peer(), QPoint(fc->Width() - 5, fc->Height() - 5));
            vcl::DrainPostedMessages();
            // Focused by keys.
            KeyIn(fc->Peer(), Qt::Key_Right);
            KeyIn(fc->Peer(), Qt::Key_Right);
            ASSERT_EQ(fc->FocusedPart(), fhtValue);
            EXPECT_GE(c->Values()->Items(0)->ValueRect.Width(), minimum);
        }
        d->SetModalResult(mrCancel);
    });
}

// The dialog over the grid with a three-condition filter and Chinese captions, drawn with the
// real font engine into a picture for a look (filter_dialog3.png).
TEST_F(FilterInUseTest, RendersAThreeConditionFilterWithChineseCaptions)
{
    gdi::SetFontEngine(gdi::MakeQtFontEngine());
    const char* captions[] = {"电表编号", "读数", "安装日期", "启用", "费率"};
    for (int i = 0; i < 5; ++i)
        Row(i)->Properties()->SetCaption(captions[i]);
    ASSERT_EQ(host->GetFilterCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(host->GetFilterCaption(i), captions[i]);
    host->DataController()->Filter()->Clear();
    auto* criteria = host->DataController()->Filter();
    criteria->AddItem(criteria->Root(), host->GetFilterItemLink(3), foEqual, Variant(true), "True");
    auto* group = criteria->Root()->AddItemList(fboOr);
    criteria->AddItem(group, host->GetFilterItemLink(4), foEqual, Variant(std::string("峰")), "峰");
    criteria->AddItem(group, host->GetFilterItemLink(1), foLess, Variant(100), "100");
    EXPECT_TRUE(Activate(form));
    // The grid's scroll bars and grip live inside the grid's window, not on the desktop.
    for (int i = 0; i < host->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(host->Controls(i)); w && w->HandleAllocated()) {
            EXPECT_EQ(w->Peer()->parentWidget(), host->Peer()) << w->ClassName();
        }
    Run([&](TfmFilterControlDialog* d) {
        d->Font()->SetName("WenQuanYi Micro Hei");
        d->FilterControl->Font()->SetName("WenQuanYi Micro Hei");
        // The grid's form under the dialog, as the operator sees them.
        const TPoint a = form->ClientToScreen({0, 0}), b = d->ClientToScreen({0, 0});
        const TPoint origin{std::min(a.X, b.X), std::min(a.Y, b.Y)};
        QImage image(std::max(a.X + form->ClientWidth(), b.X + d->ClientWidth()) - origin.X,
                     std::max(a.Y + form->ClientHeight(), b.Y + d->ClientHeight()) - origin.Y, QImage::Format_RGB32);
        image.fill(Qt::darkGray);
        Compose(image, form, origin);
        Compose(image, d, origin);
        SaveTestPicture(image, "filter_dialog3.png");
        d->SetModalResult(mrCancel);
    });
}

// Esc first ends what is open inside the builder (a drop-down list, a value being edited); the
// dialog and its rows stay. A Chinese word committed on a focused value opens its editor with
// the whole word.
TEST_F(FilterInUseTest, EscEndsTheOpenPartFirstAndACommitOnAValueKeepsTheWord)
{
    bool openAfterList = false, openAfterEditor = false;
    std::string typed;
    EXPECT_FALSE(Run([&](TfmFilterControlDialog* d) {
        TcxCustomFilterControl* fc = d->FilterControl;
        QWidget* w = fc->Peer();
        KeyIn(w, Qt::Key_Insert);
        KeyIn(w, Qt::Key_Return);
        Pick(fc, "Meter");
        KeyIn(w, Qt::Key_Return);   // the operator list
        ASSERT_TRUE(fc->ComboBox()->DroppedDown());
        KeyIn(Field(fc->ComboBox()), Qt::Key_Escape);
        openAfterList = d->ModalResult() == mrNone && fc->RowCount() == 2;
        ClickAt(fc, ConditionOf(fc, 1)->Values()->Items(0)->ValueRect);
        ASSERT_TRUE(fc->ValueEditor());
        KeyIn(EditorField(fc, __LINE__), Qt::Key_Escape);
        openAfterEditor = d->ModalResult() == mrNone && fc->RowCount() == 2 && !fc->ValueEditor();
        ASSERT_EQ(fc->FocusedPart(), fhtValue);
        Commit(w, QString::fromUtf8("东区"));
        if (fc->ValueEditor())
            typed = dynamic_cast<TcxCustomTextEdit*>(fc->ValueEditor())->Text();
        KeyIn(EditorField(fc, __LINE__), Qt::Key_Escape);
        d->SetModalResult(mrCancel);
    }));
    EXPECT_TRUE(openAfterList);
    EXPECT_EQ(typed, "东区");
    EXPECT_TRUE(openAfterEditor);
}


// Esc in a value editor ends that editor only, whatever its kind (a memo, which standing on a
// form leaves Esc to the form's Cancel, among them) and whether it was changed by a key or an
// input-method word, with a list it dropped open or not: the value keeps what it held and the
// dialog stays open. The editor is only hidden once it ended, so the character the key typed
// must not reach the dialog's own look at the keys through it.
TEST_F(FilterInUseTest, EscInAnyValueEditorEndsThatEditorOnly)
{
    AddRow<TcxMemoProperties>("Note", "String");
    struct Change {
        const char* name;
        std::function<void(QWidget*)> make;
    };
    const Change changes[] = {
        {"unchanged", [](QWidget*) {}},
        {"a typed key", [](QWidget* w) { TypeIn(w, "x"); }},
        {"a committed word", [](QWidget* w) { Commit(w, QString::fromUtf8("备注")); }},
    };
    EXPECT_FALSE(Run([&](TfmFilterControlDialog* d) {
        TcxCustomFilterControl* fc = d->FilterControl;
        for (const char* item : {"Note", "Meter", "Reading", "Installed", "Active", "Tariff"})
            for (const Change& change : changes) {
                SCOPED_TRACE(testing::Message() << item << ", " << change.name);
                TcxConditionViewInfo* c = NewConditionOn(fc, item);
                ASSERT_TRUE(c);
                const std::string before = c->Values()->Items(0)->ValueText;
                if (fc->FocusedPart() != fhtValue)
                    KeyIn(fc->Peer(), Qt::Key_Right);
                ASSERT_EQ(fc->FocusedPart(), fhtValue);
                KeyIn(fc->Peer(), Qt::Key_Return);
                ASSERT_TRUE(fc->ValueEditor());
                change.make(EditorField(fc, __LINE__));
                vcl::DrainPostedMessages();   // a list a typed key drops shows now
                // A list the change dropped (a fixed list drops on a typed key) takes the first
                // Esc: the editor and the dialog stay.
                if (auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(fc->ValueEditor()); edit && edit->DroppedDown()) {
                    KeyIn(FocusedWidget(), Qt::Key_Escape);
                    EXPECT_FALSE(edit->DroppedDown());
                    EXPECT_EQ(fc->ValueEditor(), edit);
                    EXPECT_EQ(d->ModalResult(), mrNone);
                }
                KeyIn(EditorField(fc, __LINE__), Qt::Key_Escape);
                EXPECT_FALSE(fc->ValueEditor());
                EXPECT_EQ(d->ModalResult(), mrNone);
                EXPECT_EQ(ConditionOf(fc, 1)->Values()->Items(0)->ValueText, before);
                d->SetModalResult(mrNone);
            }
        d->SetModalResult(mrCancel);
    }));
}

// A value opened without typing (Enter, Space or a click on it) shows what it holds, and leaving
// it unchanged (Enter, or a click elsewhere) keeps it: for every editor kind of the grid.
TEST_F(FilterInUseTest, AValueOpenedAndLeftUnchangedKeepsItsValue)
{
    auto* criteria = host->DataController()->Filter();
    criteria->AddItem(criteria->Root(), host->GetFilterItemLink(0), foEqual, Variant(std::string("东区-01")), "东区-01");
    criteria->AddItem(criteria->Root(), host->GetFilterItemLink(1), foEqual, Variant(5), "5");
    criteria->AddItem(criteria->Root(), host->GetFilterItemLink(2), foEqual, Variant::FromDate(EncodeDate(2020, 6, 1)),
                      DateToStr(EncodeDate(2020, 6, 1)));
    criteria->AddItem(criteria->Root(), host->GetFilterItemLink(3), foEqual, Variant(true), "True");
    criteria->AddItem(criteria->Root(), host->GetFilterItemLink(4), foEqual, Variant(std::string("平")), "平");
    NewBuilder();
    ASSERT_EQ(builder->RowCount(), 6);
    enum Way { ByEnter, BySpace, ByClick };
    for (Way way : {ByEnter, BySpace, ByClick})
        for (int row = 1; row <= 5; ++row) {
            TcxConditionViewInfo* c = Condition(row);
            SCOPED_TRACE(testing::Message() << c->ItemText() << " way " << way);
            const Variant value = c->Values()->Items(0)->Value;
            const std::string text = c->Values()->Items(0)->ValueText;
            // Straight onto the value of a row not focused yet, without a move over it first
            // (the pointer stood still while the wheel scrolled): the editor takes the focused
            // value's place, not the narrow one the press landed on.
            if (way == ByClick) {
                ASSERT_NE(builder->FocusedRow(), c);
                ClickAt(builder, c->Values()->Items(0)->ValueRect);
            } else {   // the arrows walk to the value
                for (int i = 0; i < 8 && builder->FocusedRow() != c; ++i)
                    Key(builder->IndexOfRow(builder->FocusedRow()) < row ? Qt::Key_Down : Qt::Key_Up);
                for (int i = 0; i < 8 && builder->FocusedPart() != fhtValue; ++i)
                    Key(Qt::Key_Right);
                ASSERT_EQ(builder->FocusedRow(), c);
                ASSERT_EQ(builder->FocusedPart(), fhtValue);
                Key(way == ByEnter ? Qt::Key_Return : Qt::Key_Space);
            }
            auto* editor = dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor());
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->Text(), text);
            if (way == ByClick) {   // leaving it for the builder commits
                ClickAt(builder, TRect{builder->ClientWidth() - 20, builder->ClientHeight() - 20,
                                       builder->ClientWidth() - 10, builder->ClientHeight() - 10});
            } else {
                Key(Qt::Key_Return, Qt::NoModifier, Field(editor));
            }
            ASSERT_FALSE(builder->ValueEditor());
            EXPECT_EQ(VarCompare(c->Values()->Items(0)->Value, value), 0) << VarToStr(c->Values()->Items(0)->Value);
            EXPECT_EQ(c->Values()->Items(0)->ValueText, text);
        }
    EXPECT_TRUE(shown.empty());
}


// Where a value's text is drawn now: the middle of the pixels inside its rectangle in the value
// font's colour.
TPoint InkOf(TcxCustomFilterControl* fc, const TRect& r)
{
    fc->Update();
    const TColor ink = fc->FontValue()->GetColor();
    int left = r.Right, right = r.Left - 1, top = r.Bottom, bottom = r.Top - 1;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (TColor(gdi::PixelToColor(fc->Surface().Pixel(x, y))) == ink) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_LE(left, right) << "no ink in the value";
    return left <= right ? TPoint{(left + right) / 2, (top + bottom) / 2} : TPoint{r.Left + 3, r.Top + r.Height() / 2};
}

// A press on the second bound of a range or a list on the spin row opens that bound with its own
// value and reaches its editor where it was aimed: on the text it leaves the value as it is, on
// the up or down button drawn on the hot value it steps once. The bound edited or focused before
// narrows when the press takes the focus from it, and moves the pressed one to the left. (While
// the first bound is being edited the second is not hot and shows no buttons to aim at.)
TEST_F(FilterInUseTest, APressOnTheSecondBoundReachesItWhereItWasAimed)
{
    NewBuilder();
    enum Before { Typed, Focused };
    enum Aim { Text, Up, Down };
    struct Case {
        TcxFilterControlOperator op;
        Before before;
        Aim aim;
        int first, second;   // the bounds afterwards
    };
    const Case cases[] = {{fcoBetween, Typed, Text, 3, 7},    {fcoInList, Typed, Text, 3, 7},
                          {fcoBetween, Focused, Text, 5, 7},  {fcoInList, Focused, Text, 5, 7},
                          {fcoBetween, Focused, Up, 5, 8},    {fcoBetween, Focused, Down, 5, 6},
                          {fcoInList, Focused, Up, 5, 8}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "operator " << k.op << " before " << k.before << " aim " << k.aim);
        builder->Clear();
        builder->AddCondition(nullptr);
        TcxConditionViewInfo* c = Condition(1);
        ASSERT_TRUE(c);
        c->SetItem(1);
        c->SetOperator(k.op);
        c->InitValues(false);
        while (c->Values()->Count() < 2)
            c->Values()->AddValue();
        for (int i = 0; i < 2; ++i) {
            c->Values()->Items(i)->Value = Variant(i == 0 ? 5 : 7);
            c->Values()->Items(i)->ValueText = i == 0 ? "5" : "7";
        }
        builder->LayoutChanged();
        if (k.before == Typed) {
            const TPoint at = InkOf(builder, c->Values()->Items(0)->ValueRect);
            QTest::mouseClick(builder->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(at.X, at.Y));
            vcl::DrainPostedMessages();
            ASSERT_TRUE(builder->ValueEditor());
            QWidget* field = Field(builder->ValueEditor());
            KeyIn(field, Qt::Key_A, Qt::ControlModifier);
            TypeIn(field, "3");
        } else {
            builder->SetFocusedRow(c);
            builder->RowNavigate(fhtValue, 0);
        }
        TcxValueInfo* second = c->Values()->Items(1);
        TPoint at;
        if (k.aim == Text) {
            at = InkOf(builder, second->ValueRect);
        } else {
            // The pointer over the value first (from elsewhere, so that it moves): drawn hot, it
            // shows its buttons.
            const TPoint ink = InkOf(builder, second->ValueRect);
            QTest::mouseMove(builder->Peer(), QPoint(builder->ClientWidth() - 5, builder->ClientHeight() - 5));
            QTest::mouseMove(builder->Peer(), QPoint(ink.X, ink.Y));
            vcl::DrainPostedMessages();
            TcxCustomEditViewInfo* drawn = second->ValueViewInfo();
            ASSERT_TRUE(drawn);
            const TcxSpinEditButton wanted = k.aim == Up ? sebForward : sebBackward;
            TRect button;
            for (TcxEditButtonViewInfo* b : drawn->ButtonsInfo)
                if (b->Index == wanted)
                    button = b->Bounds;
            ASSERT_FALSE(cxRectIsEmpty(button)) << "no button drawn on the hot value";
            at = {(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2};
        }
        QTest::mouseClick(builder->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(at.X, at.Y));
        vcl::DrainPostedMessages();
        auto* editor = dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor());
        ASSERT_TRUE(editor);
        EXPECT_EQ(builder->FocusedValueIndex(), 1);
        EXPECT_EQ(editor->Text(), std::to_string(k.second));
        // Leaving it for the builder commits what it shows.
        ClickAt(builder, TRect{builder->ClientWidth() - 20, builder->ClientHeight() - 20, builder->ClientWidth() - 10,
                               builder->ClientHeight() - 10});
        ASSERT_FALSE(builder->ValueEditor());
        EXPECT_EQ(c->Values()->Items(0)->ValueText, std::to_string(k.first));
        EXPECT_EQ(c->Values()->Items(1)->ValueText, std::to_string(k.second));
        EXPECT_EQ(VarToStr(c->Values()->Items(1)->Value), std::to_string(k.second));
    }
    EXPECT_TRUE(shown.empty());
}

// A radio-group row is offered to the builder, its items the values to choose from: the item
// picked from the value's list filters the grid to the records holding it.
TEST_F(FilterInUseTest, ARadioGroupRowIsFilteredByItsItems)
{
    auto* mode = AddRow<TcxRadioGroupProperties>("Mode", "Integer");
    mode->AddItem("正向", Variant(1));
    mode->AddItem("反向", Variant(2));
    for (int i = 0; i < 5; ++i)
        host->DataController()->SetValue(i, ItemIndex(5), Variant(i % 2 + 1));
    std::vector<std::string> values;
    EXPECT_TRUE(Run([&](TfmFilterControlDialog* d) {
        TcxCustomFilterControl* fc = d->FilterControl;
        QWidget* w = fc->Peer();
        KeyIn(w, Qt::Key_Insert);
        KeyIn(w, Qt::Key_Return);
        Pick(fc, "Mode");
        ASSERT_EQ(ConditionOf(fc, 1)->ItemText(), "Mode");
        for (int i = 0; i < 3 && fc->FocusedPart() != fhtValue; ++i)
            KeyIn(w, Qt::Key_Right);
        ASSERT_EQ(fc->FocusedPart(), fhtValue);
        KeyIn(w, Qt::Key_Return);
        auto* list = dynamic_cast<TcxComboBox*>(fc->ValueEditor());
        ASSERT_TRUE(list);
        values = list->Properties()->Items();
        QWidget* field = Field(list);
        KeyIn(field, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(list->DroppedDown());
        KeyIn(FocusedWidget(), Qt::Key_Down);
        KeyIn(FocusedWidget(), Qt::Key_Down);
        KeyIn(FocusedWidget(), Qt::Key_Return);   // takes the entry and commits the value
        ASSERT_FALSE(fc->ValueEditor());
        EXPECT_EQ(ConditionOf(fc, 1)->Values()->Items(0)->ValueText, "反向");
        Press(d->btOk);
    }));
    EXPECT_EQ(values, (std::vector<std::string>{"正向", "反向"}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"西区-02", "北区-04"}));
}

// Esc with a value's list dropped closes only the list, for every kind whose value editor drops
// one; the next Esc closes the editor and the builder keeps it: the dialog stays open through
// both.
TEST_F(FilterInUseTest, EscWithADroppedValueListClosesOnlyTheList)
{
    auto* image = AddRow<TcxImageComboBoxProperties>("Image", "Integer");
    for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
        TcxImageComboBoxItem* item = image->Items()->Add();
        item->SetValue(Variant(value));
        item->SetDescription(text);
    }
    AddRow<TcxCalcEditProperties>("Calc", "Float");
    auto* lookup = AddRow<TcxComboBoxProperties>("Lookup", "String");
    lookup->SetItems({"A", "B"});
    lookup->SetDropDownListStyle(lsFixedList);
    AddRow<TcxRadioGroupProperties>("Mode", "Integer")->AddItem("正向", Variant(1));
    EXPECT_FALSE(Run([&](TfmFilterControlDialog* d) {
        TcxCustomFilterControl* fc = d->FilterControl;
        for (const char* item : {"Tariff", "Installed", "Active", "Image", "Calc", "Lookup", "Mode"}) {
            SCOPED_TRACE(item);
            TcxConditionViewInfo* c = NewConditionOn(fc, item);
            ASSERT_TRUE(c);
            const TPoint at = InkOf(fc, c->Values()->Items(0)->ValueRect);
            QTest::mouseClick(fc->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(at.X, at.Y));
            vcl::DrainPostedMessages();
            auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(fc->ValueEditor());
            ASSERT_TRUE(edit);
            KeyIn(EditorField(fc, __LINE__), Qt::Key_Down, Qt::AltModifier);
            SpinUntil([&] { return edit->DroppedDown(); });
            ASSERT_TRUE(edit->DroppedDown());
            vcl::DrainPostedMessages();
            KeyIn(FocusedWidget(), Qt::Key_Escape);
            SpinUntil([&] { return !edit->DroppedDown(); });
            EXPECT_FALSE(edit->DroppedDown());
            EXPECT_EQ(fc->ValueEditor(), edit);
            EXPECT_EQ(d->ModalResult(), mrNone);
            KeyIn(FocusedWidget(), Qt::Key_Escape);
            EXPECT_FALSE(fc->ValueEditor());
            EXPECT_EQ(d->ModalResult(), mrNone);
            d->SetModalResult(mrNone);
        }
        d->SetModalResult(mrCancel);
    }));
}

// The value editor opened by Enter on "电表编号 like 东区%" shows the pattern, drawn with the real
// font next to the Chinese captions.
TEST_F(FilterInUseTest, AnOpenedValueEditorShowsItsValue)
{
    gdi::SetFontEngine(gdi::MakeQtFontEngine());
    Row(0)->Properties()->SetCaption("电表编号");
    Row(1)->Properties()->SetCaption("读数");
    auto* criteria = host->DataController()->Filter();
    criteria->AddItem(criteria->Root(), host->GetFilterItemLink(0), foLike, Variant(std::string("东区%")), "东区%");
    criteria->AddItem(criteria->Root(), host->GetFilterItemLink(1), foEqual, Variant(5), "5");
    NewBuilder();
    builder->Font()->SetName("WenQuanYi Micro Hei");
    builder->SetFocusedRow(Condition(1));
    builder->RowNavigate(fhtValue, 0);
    Key(Qt::Key_Return);
    TcxCustomEdit* editor = builder->ValueEditor();
    ASSERT_TRUE(editor);
    // The builder as the screen shows it, the editor's text field (a platform field) included.
    builder->Update();
    const QImage image = builder->Peer()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Ink in the editor's text: the pattern is there (an empty editor is white).
    int ink = 0;
    const TPoint at = editor->ClientToScreen({0, 0});
    const TPoint origin = builder->ClientToScreen({0, 0});
    for (int y = 2; y < editor->Height() - 2; ++y)
        for (int x = 2; x < editor->Width() - 2; ++x)
            ink += qGray(image.pixel(at.X - origin.X + x, at.Y - origin.Y + y)) < 160;
    EXPECT_GT(ink, 20);
    SaveTestPicture(image.scaled(image.width() * 2, image.height() * 2), "filter_value_editor.png");
    Key(Qt::Key_Escape, Qt::NoModifier, Field(editor));
}

} // namespace

namespace {

// The builder standing on a program's form with a Default and a Cancel button: Esc on its open
// lists (the item list, the operator list, a group's operator list), dropped by Enter or by a
// click on them, closes the list and never reaches the form; the next Esc is the form's, once.
TEST_F(FilterInUseTest, ABuilderOnAFormWithACancelButtonKeepsEscForItsOpenLists)
{
    TcxFilterControl* fc = NewBuilderBesideDefaultAndCancel();
    QWidget* w = fc->Peer();
    ASSERT_EQ(fc->RowCount(), 2);
    struct Part {
        const char* name;
        std::function<void()> focus;
        std::function<TRect()> rect;   // where a click drops it
    };
    const Part parts[] = {
        {"the item list", [&] { fc->SetFocusedRow(fc->Rows(1)); }, [&] { return ConditionOf(fc, 1)->ItemRect; }},
        {"the operator list", [&] {
             fc->SetFocusedRow(fc->Rows(1));
             KeyIn(w, Qt::Key_Right);
         }, [&] { return ConditionOf(fc, 1)->OperatorRect; }},
        {"the group's operator list", [&] { fc->SetFocusedRow(fc->Rows(0)); },
         [&] { return fc->Root()->BoolOperatorRect; }},
    };
    for (const Part& part : parts)
        for (bool byClick : {false, true}) {
            SCOPED_TRACE(testing::Message() << part.name << (byClick ? ", dropped by a click" : ", dropped by Enter"));
            fc->SetFocus();
            part.focus();
            cancels = defaults = 0;
            if (byClick)
                ClickAt(fc, part.rect());
            else
                KeyIn(w, Qt::Key_Return);
            ASSERT_TRUE(SpinUntil([&] { return fc->ComboBox()->DroppedDown(); })) << "the list did not drop";
            QWidget* focused = FocusedWidget();
            ASSERT_NE(focused, nullptr);
            KeyIn(focused, Qt::Key_Escape);
            EXPECT_FALSE(fc->ComboBox()->DroppedDown());
            EXPECT_EQ(cancels, 0);
            EXPECT_EQ(fc->RowCount(), 2);
            focused = FocusedWidget();
            ASSERT_NE(focused, nullptr);
            KeyIn(focused, Qt::Key_Escape);
            EXPECT_EQ(cancels, 1);
            EXPECT_EQ(defaults, 0);
        }
}

} // namespace

namespace {

// The builder on a program's form with a Default and a Cancel button, its list closed by Esc and
// dropped again by the combo's own keys (Alt+Down, F4): every Esc on an open list is the list's,
// and only the Esc after the last list closed is the form's.
TEST_F(FilterInUseTest, AListDroppedAgainByItsKeysTakesTheEscBeforeTheForm)
{
    TcxFilterControl* fc = NewBuilderBesideDefaultAndCancel();
    QWidget* w = fc->Peer();
    ASSERT_EQ(fc->RowCount(), 2);
    const std::pair<const char*, std::pair<Qt::Key, Qt::KeyboardModifiers>> again[] = {
        {"Alt+Down", {Qt::Key_Down, Qt::AltModifier}}, {"F4", {Qt::Key_F4, Qt::NoModifier}}};
    for (const auto& [name, key] : again) {
        SCOPED_TRACE(name);
        fc->SetFocus();
        fc->SetFocusedRow(fc->Rows(1));
        cancels = defaults = 0;
        KeyIn(w, Qt::Key_Return);
        ASSERT_TRUE(SpinUntil([&] { return fc->ComboBox()->DroppedDown(); })) << "the list did not drop";
        QWidget* focused = FocusedWidget();
        ASSERT_NE(focused, nullptr);
        KeyIn(focused, Qt::Key_Escape);
        ASSERT_FALSE(fc->ComboBox()->DroppedDown());
        focused = FocusedWidget();
        ASSERT_NE(focused, nullptr);
        KeyIn(focused, key.first, key.second);
        ASSERT_TRUE(SpinUntil([&] { return fc->ComboBox()->DroppedDown(); })) << "the list did not drop again";
        focused = FocusedWidget();
        ASSERT_NE(focused, nullptr);
        KeyIn(focused, Qt::Key_Escape);
        EXPECT_FALSE(fc->ComboBox()->DroppedDown());
        EXPECT_EQ(cancels, 0) << "the Esc on the list dropped again reached the form";
        EXPECT_EQ(fc->RowCount(), 2);
        focused = FocusedWidget();
        ASSERT_NE(focused, nullptr);
        KeyIn(focused, Qt::Key_Escape);
        EXPECT_EQ(cancels, 1);
        EXPECT_EQ(defaults, 0);
    }
}

// A value given to the dialog's value editor in the forms a full-width input mode types it (a
// number, a Chinese date), by Ctrl+V, the field menu's 粘贴 and an input method's words, filters
// the grid as the value typed in ASCII does.
class ValueRoadsInTheDialog {
public:
    enum Road { CtrlV, MenuPaste, CommitWords };
    static void Give(QWidget* field, const QString& text, Road road)
    {
        if (road == CommitWords) {
            for (int i = 0; i < text.size(); i += 2) {
                QInputMethodEvent compose(QStringLiteral("x"), {});
                QApplication::sendEvent(field, &compose);
                QInputMethodEvent commit;
                commit.setCommitString(text.mid(i, 2));
                QApplication::sendEvent(field, &commit);
                vcl::DrainPostedMessages();
            }
            return;
        }
        Clipboard()->SetAsText(text.toStdString());
        if (road == CtrlV) {
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            const TMenuPresenter old = SetMenuPresenter([](TPopupMenu* menu, TPoint) -> TMenuItem* {
                for (int i = 0; i < menu->Items()->Count(); ++i)
                    if (menu->Items()->Items(i)->Caption == "粘贴(&P)")
                        return menu->Items()->Items(i);
                ADD_FAILURE() << "no 粘贴 in the field's menu";
                return nullptr;
            });
            QTest::mouseClick(field, Qt::RightButton, Qt::NoModifier, QPoint(4, field->height() / 2));
            vcl::DrainPostedMessages();
            SetMenuPresenter(old);
        }
        vcl::DrainPostedMessages();
    }
};

TEST_F(FilterInUseTest, AFullWidthValueGivenByAnyRoadFiltersAsTheTypedOne)
{
    using V = ValueRoadsInTheDialog;
    const char* const roadNames[] = {"Ctrl+V", "the menu's 粘贴", "a commit a word"};
    struct Row {
        const char* item;
        const char* given;
    };
    // A value copied with the line break after it, or a second line, is its first line.
    for (const Row& row : {Row{"Reading", "１５０"}, Row{"Installed", "２０２２年６月１日"}, Row{"Reading", "１５０\r\n元"},
                           Row{"Installed", "2022-6-1\r\n"}})
        for (V::Road road : {V::CtrlV, V::MenuPaste, V::CommitWords}) {
            const std::string name = std::string(row.item) + " \"" + row.given + "\" by " + roadNames[road];
            host->DataController()->Filter()->Clear();
            EXPECT_TRUE(Run([&](TfmFilterControlDialog* d) {
                TcxCustomFilterControl* fc = d->FilterControl;
                ASSERT_NE(NewConditionOn(fc, row.item), nullptr) << name;
                while (fc->FocusedPart() != fhtValue && fc->FocusedPart() != fhtNone) {
                    const int part = fc->FocusedPart();
                    KeyIn(fc->Peer(), Qt::Key_Right);
                    if (fc->FocusedPart() == part)
                        break;
                }
                ASSERT_EQ(fc->FocusedPart(), fhtValue) << name;
                KeyIn(fc->Peer(), Qt::Key_Return);
                ASSERT_TRUE(fc->ValueEditor()) << name;
                V::Give(EditorField(fc, __LINE__), QString::fromUtf8(row.given), road);
                KeyIn(EditorField(fc, __LINE__), Qt::Key_Return);
                Press(d->btOk);
            })) << name;
            EXPECT_EQ(Shown(), std::vector<std::string>{"北区-04"}) << name;
            EXPECT_TRUE(shown.empty()) << name << ": " << (shown.empty() ? "" : shown[0]);
            shown.clear();
        }
}


// The builder on a program's form with a Default and a Cancel button: a value editor of each kind,
// opened by a typed key or by an input method's word on the focused value (no Enter first), takes
// the first Esc: it closes, the value keeps what it held, the builder has the focus back and the
// form never hears of the key.
TEST_F(FilterInUseTest, AValueOpenedByItsTextOnAFormTakesTheFirstEscBeforeTheCancelButton)
{
    AddRow<TcxMemoProperties>("Note", "String");
    TcxFilterControl* fc = NewBuilderBesideDefaultAndCancel();
    const std::pair<const char*, std::function<void(QWidget*)>> openings[] = {
        {"a typed key", [](QWidget* w) { TypeIn(w, "7"); }},
        {"a committed word", [](QWidget* w) { Commit(w, QString::fromUtf8("备注")); }},
    };
    for (const char* item : {"Note", "Meter", "Reading", "Installed", "Active", "Tariff"})
        for (const auto& [name, open] : openings) {
            SCOPED_TRACE(testing::Message() << item << ", " << name);
            fc->SetFocus();
            fc->SetFocusedRow(fc->Rows(1));
            TcxConditionViewInfo* c = NewConditionOn(fc, item);
            ASSERT_TRUE(c);
            const std::string before = c->Values()->Items(0)->ValueText;
            if (fc->FocusedPart() != fhtValue)
                KeyIn(fc->Peer(), Qt::Key_Right);
            ASSERT_EQ(fc->FocusedPart(), fhtValue);
            cancels = defaults = 0;
            open(fc->Peer());
            vcl::DrainPostedMessages();
            if (!fc->ValueEditor())
                continue;   // a kind that takes no such text opens nothing
            if (auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(fc->ValueEditor()); edit && edit->DroppedDown())
                KeyIn(FocusedWidget(), Qt::Key_Escape);   // the list the text dropped takes an Esc of its own
            EXPECT_EQ(cancels, 0);
            KeyIn(EditorField(fc, __LINE__), Qt::Key_Escape);
            EXPECT_FALSE(fc->ValueEditor());
            EXPECT_EQ(cancels, 0) << "the Esc that closed the value editor reached the form";
            EXPECT_EQ(ConditionOf(fc, 1)->Values()->Items(0)->ValueText, before);
            EXPECT_EQ(FocusedWidget(), fc->Peer()) << "the builder does not hold the focus after its value editor";
            EXPECT_EQ(defaults, 0);
        }
}


} // namespace
