// The date, calculator, time, memo, currency, check box and BLOB editors in place in a vertical
// grid's rows, driven as a user drives them: real keys on the in-place editor's field, drop-downs
// opened and closed by every key, input-method commits, values posted and read back.
#include "tests/toolkit/grid/VGridPaintTestSupport.h"
#include "tests/toolkit/grid/VGridTestSupport.h"
#include "tests/toolkit/editors/TextEditorsTestSupport.h"

#include "platform/rtl/Locale.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/core/cxFormats.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxHyperLinkEdit.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMaskEdit.h"
#include "toolkit/editors/cxMemo.h"
#include "toolkit/editors/cxMRUEdit.h"
#include "toolkit/editors/cxRadioGroup.h"
#include "toolkit/editors/cxSpinEdit.h"
#include "toolkit/editors/cxTimeEdit.h"
#include "toolkit/grid/cxVGridStyles.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

using namespace vgtest;

namespace {

TDateTime D(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }
TDateTime T(int h, int n) { return rtl::EncodeTime(h, n, 0, 0); }

class VGridEditorRowsTest : public VGridPaintTest {
protected:
    VGridEditorRowsTest()
        : VGridPaintTest({cxTextEditUnit::Initialize, cxMemoUnit::Initialize, cxCurrencyEditUnit::Initialize,
                          cxHyperLinkEditUnit::Initialize, cxMaskEditUnit::Initialize, cxSpinEditUnit::Initialize,
                          cxTimeEditUnit::Initialize, cxDropDownEditUnit::Initialize, cxImageComboBoxUnit::Initialize,
                          cxMRUEditUnit::Initialize, cxImageUnit::Initialize, cxCalcEditUnit::Initialize,
                          cxDateEditUnit::Initialize, cxBlobEditUnit::Initialize, cxCheckBoxUnit::Initialize,
                          cxRadioGroupUnit::Initialize})
    {
    }
    void SetUp() override
    {
        auto service = std::make_unique<rtl::FixedLocaleService>(D(2024, 3, 13) + T(10, 30));
        previousLocale = rtl::SetLocaleService(std::move(service));
        cxFormatsUnit::Finalize();
        VGridPaintTest::SetUp();
        grid->DataController()->SetRecordCount(1);
    }
    void TearDown() override
    {
        if (grid && grid->GetIsEditing())
            grid->CancelEdit();
        for (TForm* other : others_)
            other->Free();
        VGridPaintTest::TearDown();
        EXPECT_EQ(cxPopupWindowCount(), 0);
        cxFormatsUnit::Finalize();
        rtl::SetLocaleService(std::move(previousLocale));
    }
    template <class P>
    TcxEditorRow* AddKind(const std::string& caption)
    {
        TcxEditorRow* row = AddEditor(caption);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<P>());
        return row;
    }
    // A popup row whose popup is a panel of the form, hidden until the row drops it.
    TcxEditorRow* AddPopupRow(const std::string& caption)
    {
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(310, 40, 80, 60);
        panel->SetVisible(false);
        TcxEditorRow* row = AddKind<TcxPopupEditProperties>(caption);
        static_cast<TcxPopupEditProperties*>(row->Properties()->EditProperties())->SetPopupControl(panel);
        return row;
    }
    // The form's Cancel button, which an Esc that reaches the form clicks: its clicks counted in
    // `clicks`.
    void AddCancelButton(int& clicks)
    {
        auto* cancel = new TButton(form);
        cancel->SetParent(form);
        cancel->SetBounds(310, 10, 60, 20);
        cancel->Cancel = true;
        cancel->OnClick = [&clicks](TObject*) { ++clicks; };
    }
    void ShowGrid()
    {
        Show(300, 200);
        grid->SetFocus();
        vcl::DrainPostedMessages();
    }
    // A field of the grid's own form, and another form of the program with a field, shown and
    // active before the grid's form and its grid are: where a handler of the program may move the
    // focus while an editor of the grid is open. The other form is freed with the fixture.
    struct FieldsAround {
        TEdit* own;
        TForm* second;
        TEdit* field;   // the other form's
    };
    FieldsAround ShowTheGridBesideItsFormsFieldAndAnotherForm()
    {
        FieldsAround f{new TEdit(form), nullptr, nullptr};
        f.own->SetParent(form);
        f.own->SetBounds(310, 120, 80, 24);
        f.second = ShowAnotherFormWithAField(f.field);
        others_.push_back(f.second);
        EXPECT_TRUE(Activate(f.second));
        Settle();
        EXPECT_TRUE(Activate(form));
        ShowGrid();
        return f;
    }
    // The field of the grid's form has the focus and takes the keys, the grid's form active and
    // the other form's field untouched.
    void ExpectTheFormsFieldTakesTheKeys(const FieldsAround& f)
    {
        EXPECT_TRUE(form->Active());
        EXPECT_FALSE(f.second->Active());
        EXPECT_EQ(QApplication::activeWindow(), form->Peer());
        EXPECT_EQ(GetFocus(), f.own->Handle());
        EXPECT_EQ(TypedInto(f.own), "k");
        EXPECT_EQ(f.field->Text(), "");
    }
    // Focuses the row and opens its editor by F2.
    TcxCustomEdit* Open(TcxEditorRow* row)
    {
        grid->SetFocusedRow(row);
        GridKey(Qt::Key_F2);
        return grid->GetInplaceEditor();
    }
    TcxCustomEdit* Editor() { return grid->GetIsEditing() ? grid->GetInplaceEditor() : nullptr; }
    // Whether the open editor's popup is down.
    bool EditorDroppedDown()
    {
        auto* e = dynamic_cast<TcxCustomDropDownEdit*>(Editor());
        return e && e->DroppedDown();
    }
    // Played inside the loop a popup runs while it is down (the popup row's drops as F2 opens its
    // editor and runs its loop inside F2): `wasDown` notes it was down, and the focus goes to
    // `field`; a popup that stays is closed by Esc.
    void FocusFromThePopup(testmodal::TModalAnswer& answer, bool& wasDown, TWinControl* field)
    {
        answer.Loop([this] { return EditorDroppedDown(); }, [] { testkeys::Key(Qt::Key_Escape); })
            .Then([this, &wasDown, field] {
                wasDown = EditorDroppedDown();
                field->SetFocus();
            });
    }
    // The widget a key typed into the editor reaches: the text field of a text editor, the editor
    // itself otherwise.
    QWidget* Target()
    {
        TcxCustomEdit* e = Editor();
        if (auto* text = dynamic_cast<TcxCustomTextEdit*>(e); text && text->InnerEdit())
            if (auto* box = dynamic_cast<TCustomEdit*>(text->InnerEdit()->GetControl()))
                return box->Box()->Widget();
        if (auto* text = dynamic_cast<TcxCustomTextEdit*>(e); text && text->InnerEdit())
            return text->InnerEdit()->GetControl()->Peer();
        return e->Peer();
    }
    void GridKey(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(grid->Peer(), key, m);
        vcl::DrainPostedMessages();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {})
    {
        QTest::sendKeyEvent(QTest::Click, Target(), key, text, m);
        vcl::DrainPostedMessages();
    }
    void Type(const QString& s)
    {
        for (QChar c : s)
            QTest::sendKeyEvent(QTest::Click, Target(), Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        vcl::DrainPostedMessages();
    }
    void Commit(const QString& s)
    {
        QInputMethodEvent ev;
        ev.setCommitString(s);
        QCoreApplication::sendEvent(Target(), &ev);
        vcl::DrainPostedMessages();
    }
    template <class E>
    E* As()
    {
        return dynamic_cast<E*>(Editor());
    }
    Variant Value(TcxEditorRow* row) { return row->Properties()->GetValue(); }
    // The grid with its child windows (an open editor and its buttons) over a place.
    QImage Shot(const TRect& place)
    {
        QImage image(grid->Width(), grid->Height(), QImage::Format_RGB32);
        Compose(image, grid, grid->ClientToScreen({0, 0}));
        return image.copy(place.Left, place.Top, place.Width(), place.Height());
    }
    // A radio group row of three items in two columns, Chinese and Latin captions, the second
    // item checked.
    TcxEditorRow* AddRadioRow()
    {
        TcxEditorRow* radio = AddKind<TcxRadioGroupProperties>("radio");
        auto* items = static_cast<TcxRadioGroupProperties*>(radio->Properties()->EditProperties());
        items->AddItem("正向", Variant(1));
        items->AddItem("反向", Variant(2));
        items->AddItem("Zg &双向", Variant(3));   // a prefix, drawn alike by cell and button
        items->SetColumns(2);
        radio->SetHeight(50);
        radio->Properties()->SetValue(Variant(2));
        return radio;
    }
    // Shows one of the program's own message boxes and waits in its loop. Once the box stands,
    // the user does `inside` (if any) and presses Esc to the widget with the focus.
    static void ShowOurBoxClosedByEsc(TMsgDlgButtons buttons, std::function<void()> inside = {})
    {
        TForm* box = CreateMessageDialog("电表已断开", mtInformation, buttons);
        const testmodal::TModalAnswer answer("our box", [inside] {
            if (inside)
                inside();
            QWidget* w = FocusedWidget();
            ASSERT_NE(w, nullptr) << "no widget has the focus to take Esc";
            QTest::keyClick(w, Qt::Key_Escape);
        });
        ShowMessageDialog(box);
    }
    std::unique_ptr<rtl::ILocaleService> previousLocale;
    std::vector<TForm*> others_;   // the program's other forms a test showed
};

TEST_F(VGridEditorRowsTest, DateRowTypedPostedAndUndoneByEsc)
{
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    AddKind<TcxTextEditProperties>("text");
    ShowGrid();
    ASSERT_NE(Open(date), nullptr);
    auto* edit = As<TcxDateEdit>();
    ASSERT_NE(edit, nullptr);
    edit->SelectAll();
    Type("2024-5-1");
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->GetIsEditing());
    ASSERT_FALSE(Value(date).IsNull());
    EXPECT_DOUBLE_EQ((Value(date)).ToDate(), D(2024, 5, 1));

    // Typed, then undone by Esc: the row keeps its value.
    ASSERT_NE(Open(date), nullptr);
    As<TcxDateEdit>()->SelectAll();
    Type("2023-1-2");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_DOUBLE_EQ((Value(date)).ToDate(), D(2024, 5, 1));
}

// In place, a date cell takes a date as the stand-alone editor does, by keys, an input method's
// commit or a paste: the years 100 to 9999 written with their leading zeros, short years and the
// forms a Chinese user writes. A year before 100 is refused and the cell keeps its value.
TEST_F(VGridEditorRowsTest, ADateCellTakesEveryYearAndFormByEveryRoad)
{
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    AddKind<TcxTextEditProperties>("text");
    ShowGrid();
    std::vector<std::string> shown;
    Application->OnException = [&](TObject*, const Exception& e) { shown.push_back(e.Message); };
    enum Road { typed, committed, pasted };
    const struct {
        const char* text;
        TDateTime date;   // 0: refused
    } rows[] = {
        {"0100-1-1", D(100, 1, 1)},   {"0999-12-31", D(999, 12, 31)}, {"1000-1-1", D(1000, 1, 1)},
        {"0001-01-01", 0},            {"24/3/5", D(2024, 3, 5)},      {"24年3月5日", D(2024, 3, 5)},
        {"２０２４年３月５日", D(2024, 3, 5)},
    };
    for (const auto& row : rows) {
        for (Road road : {typed, committed, pasted}) {
            SCOPED_TRACE(testing::Message() << row.text << " road " << road);
            date->Properties()->SetValue(Variant::FromDate(D(2023, 1, 1)));
            shown.clear();
            ASSERT_NE(Open(date), nullptr);
            Key(Qt::Key_A, Qt::ControlModifier);
            const QString text = QString::fromUtf8(row.text);
            switch (road) {
            case typed: Type(text); break;
            case committed: Commit(text); break;
            case pasted:
                Clipboard()->SetAsText(row.text);
                Key(Qt::Key_V, Qt::ControlModifier);
                break;
            }
            Key(Qt::Key_Return);
            ASSERT_FALSE(Value(date).IsNull());
            if (row.date == 0) {
                EXPECT_EQ(shown, std::vector<std::string>{cxGetResourceString(&cxSDateError)});
                EXPECT_DOUBLE_EQ(Value(date).ToDate(), D(2023, 1, 1));
                if (grid->GetIsEditing())
                    Key(Qt::Key_Escape);
            } else {
                EXPECT_TRUE(shown.empty());
                EXPECT_DOUBLE_EQ(Value(date).ToDate(), row.date);
            }
            EXPECT_FALSE(grid->GetIsEditing());
        }
    }
    Application->OnException = nullptr;
}

TEST_F(VGridEditorRowsTest, DateRowDropsDownAndClosesByEveryKey)
{
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    date->Properties()->SetValue(Variant::FromDate(D(2024, 3, 13)));
    ShowGrid();
    struct Closer {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers m;
        bool changes;
    } closers[] = {{"F4", Qt::Key_F4, Qt::NoModifier, false},
                   {"Alt+Up", Qt::Key_Up, Qt::AltModifier, false},
                   {"Alt+Down", Qt::Key_Down, Qt::AltModifier, false},
                   {"Esc", Qt::Key_Escape, Qt::NoModifier, false},
                   {"Enter", Qt::Key_Return, Qt::NoModifier, true}};
    for (const Closer& c : closers) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Open(date), nullptr);
        auto* edit = As<TcxDateEdit>();
        ASSERT_NE(edit, nullptr);
        Key(Qt::Key_Down, Qt::AltModifier);
        SpinUntil([&] { return edit->DroppedDown() && edit->Calendar() && edit->Calendar()->Showing(); });
        ASSERT_TRUE(edit->DroppedDown());
        QTest::keyClick(edit->Calendar()->Peer(), Qt::Key_Right);
        vcl::DrainPostedMessages();
        QTest::keyClick(edit->Calendar()->Peer(), c.key, c.m);
        vcl::DrainPostedMessages();
        SpinUntil([&] { return !edit->DroppedDown(); });
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_EQ(cxPopupWindowCount(), 0);
        ASSERT_TRUE(grid->GetIsEditing());   // the popup closed, the editor stays
        EXPECT_EQ(Editor(), edit);
        Key(Qt::Key_Return);                 // posts
        EXPECT_FALSE(grid->GetIsEditing());
        const TDateTime expected = c.changes ? D(2024, 3, 14) : D(2024, 3, 13);
        EXPECT_DOUBLE_EQ((Value(date)).ToDate(), expected);
        date->Properties()->SetValue(Variant::FromDate(D(2024, 3, 13)));
    }
}

TEST_F(VGridEditorRowsTest, ClickOutsideClosesTheDroppedCalendarAndTheEditor)
{
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    TcxEditorRow* text = AddKind<TcxTextEditProperties>("text");
    date->Properties()->SetValue(Variant::FromDate(D(2024, 3, 13)));
    ShowGrid();
    ASSERT_NE(Open(date), nullptr);
    auto* edit = As<TcxDateEdit>();
    Key(Qt::Key_F4);
    SpinUntil([&] { return edit->DroppedDown(); });
    ASSERT_TRUE(edit->DroppedDown());
    const TRect r = RowInfo(text)->ValuesInfo(0)->Bounds;
    QTest::mouseClick(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Left + 5, r.Top + 5));
    vcl::DrainPostedMessages();
    SpinUntil([&] { return cxPopupWindowCount() == 0; });
    EXPECT_EQ(cxPopupWindowCount(), 0);
    EXPECT_EQ(grid->GetFocusedRow(), text);
    EXPECT_DOUBLE_EQ((Value(date)).ToDate(), D(2024, 3, 13));
}

// A click outside closes the dropped list before the grid sees the press, and the list's
// finalizing handler shows a box: the click's release comes while the box stands (it goes
// nowhere), and the box is closed by Esc. Only then does the grid get the press, and takes the
// mouse as a press does; it must not keep it, or every later click would go to the grid. On a
// row's caption nothing else takes the mouse from the grid; on a value an editor opens and takes
// it. A single click and a double click (its second press and release inside the box too) alike;
// the box one of our own dialogs or a message box of Qt's own (as the program shows its messages),
// which our windows never see the release through (the mouse then comes through the window system, as a
// user's does, and the release Qt drops while its box is modal).
TEST_F(VGridEditorRowsTest, ABoxShownAsAClickClosedTheListLeavesTheMouseFree)
{
    TcxEditorRow* combo = AddKind<TcxComboBoxProperties>("combo");
    auto* items = static_cast<TcxComboBoxProperties*>(combo->Properties()->EditProperties());
    items->SetItems({"峰", "平", "谷"});
    TcxEditorRow* text = AddKind<TcxTextEditProperties>("text");
    int clicks = 0;
    auto* other = new TButton(form);
    other->SetParent(form);
    other->SetBounds(310, 10, 60, 20);
    other->OnClick = [&](TObject*) { ++clicks; };
    ShowGrid();
    QWindow* window = form->Peer()->windowHandle();
    QPoint at;
    const auto inWindow = [&] { return window->mapFromGlobal(grid->Peer()->mapToGlobal(at)); };
    bool doubleClick = false;
    bool ofQt = false;
    bool shown = false;
    // The click's release (and a double click's second press and release) come inside the box.
    const auto ourBox = [&] {
        ShowOurBoxClosedByEsc(TMsgDlgButtons{mbOK, mbCancel}, [&] {
            QTest::mouseRelease(grid->Peer(), Qt::LeftButton, Qt::NoModifier, at);
            if (doubleClick) {
                QTest::mouseDClick(grid->Peer(), Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseRelease(grid->Peer(), Qt::LeftButton, Qt::NoModifier, at);
            }
        });
    };
    const auto qtDialog = [&] {
        const testmodal::TModalAnswer answer("Qt's box", [&](QWidget* box) {
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow());
            if (doubleClick) {
                QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inWindow());
                QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow());
            }
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QMessageBox box(QMessageBox::Critical, QString(), QStringLiteral("电表已断开"), QMessageBox::Ok, form->Peer());
        box.exec();
    };
    items->OnPopupFinalized = [&](TObject*) {
        shown = true;
        ofQt ? qtDialog() : ourBox();
    };
    struct Place {
        const char* name;
        std::function<TRect()> bounds;
    };
    const Place places[] = {
        {"on a caption", [&] { return RowInfo(text)->HeaderInfo()->HeaderRect; }},
        {"on a value", [&] { return RowInfo(text)->ValuesInfo(0)->Bounds; }},
    };
    for (bool qtBox : {false, true}) {
        for (const Place& place : places) {
            for (bool twice : {false, true}) {
                SCOPED_TRACE(std::string(qtBox ? "Qt's box, " : "our box, ") + place.name +
                             (twice ? ", a double click" : ", a click"));
                ofQt = qtBox;
                doubleClick = twice;
                shown = false;
                clicks = 0;
                ASSERT_TRUE(Activate(form));
                grid->SetFocus();
                ASSERT_NE(Open(combo), nullptr);
                Key(Qt::Key_F4);
                SpinUntil([&] { return cxPopupWindowCount() > 0; });
                ASSERT_GT(cxPopupWindowCount(), 0);
                const TRect r = place.bounds();
                at = QPoint(r.Left + 5, r.Top + 5);
                if (ofQt)
                    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow());
                else
                    QTest::mousePress(grid->Peer(), Qt::LeftButton, Qt::NoModifier, at);
                SpinUntil([] { return Application->ModalLevel() == 0 && !QApplication::activeModalWidget(); });
                vcl::DrainPostedMessages();
                ASSERT_TRUE(shown) << "the list closed without its handler";
                EXPECT_EQ(cxPopupWindowCount(), 0);
                EXPECT_EQ(GetCapture(), nullptr) << "the mouse stayed with " << (GetCaptureControl() ? GetCaptureControl()->ClassName() : "?");
                QTest::mouseClick(other->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
                vcl::DrainPostedMessages();
                EXPECT_EQ(clicks, 1) << "the click elsewhere did not reach its button";
                if (grid->GetIsEditing())
                    grid->CancelEdit();
                vcl::input::ResetClickCount();   // the next press is not the second of a double click
            }
        }
    }
}

TEST_F(VGridEditorRowsTest, CalcRowComputesInItsPopupAndPosts)
{
    TcxEditorRow* calc = AddKind<TcxCalcEditProperties>("calc");
    ShowGrid();
    ASSERT_NE(Open(calc), nullptr);
    auto* edit = As<TcxCalcEdit>();
    ASSERT_NE(edit, nullptr);
    Type("12");
    Key(Qt::Key_F4);
    SpinUntil([&] { return edit->DroppedDown(); });
    ASSERT_TRUE(edit->DroppedDown());
    QWidget* calcPeer = edit->Calculator()->Peer();
    for (QChar ch : QString("*3"))
        QTest::sendKeyEvent(QTest::Click, calcPeer, Qt::Key(ch.unicode()), QString(ch), Qt::NoModifier);
    QTest::keyClick(calcPeer, Qt::Key_Return);
    vcl::DrainPostedMessages();
    SpinUntil([&] { return !edit->DroppedDown(); });
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->Text(), "36");
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_DOUBLE_EQ((Value(calc)).ToDouble(), 36.0);
}

TEST_F(VGridEditorRowsTest, CalcRowEscClosesThePopupThenUndoes)
{
    TcxEditorRow* calc = AddKind<TcxCalcEditProperties>("calc");
    calc->Properties()->SetValue(Variant(5.0));
    ShowGrid();
    ASSERT_NE(Open(calc), nullptr);
    auto* edit = As<TcxCalcEdit>();
    Key(Qt::Key_Down, Qt::AltModifier);
    SpinUntil([&] { return edit->DroppedDown(); });
    ASSERT_TRUE(edit->DroppedDown());
    QWidget* calcPeer = edit->Calculator()->Peer();
    QTest::sendKeyEvent(QTest::Click, calcPeer, Qt::Key_Plus, QString("+"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, calcPeer, Qt::Key_2, QString("2"), Qt::NoModifier);
    QTest::keyClick(calcPeer, Qt::Key_Escape);
    vcl::DrainPostedMessages();
    SpinUntil([&] { return !edit->DroppedDown(); });
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_TRUE(grid->GetIsEditing());
    EXPECT_EQ(cxPopupWindowCount(), 0);
    EXPECT_EQ(edit->Text(), "5");   // what the calculator wrote went with its Esc
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_DOUBLE_EQ(Value(calc).ToDouble(), 5.0);
}

TEST_F(VGridEditorRowsTest, TimeRowTypedThroughItsMaskAndUndoneByEsc)
{
    TcxEditorRow* time = AddKind<TcxTimeEditProperties>("time");
    ShowGrid();
    ASSERT_NE(Open(time), nullptr);
    auto* edit = As<TcxTimeEdit>();
    ASSERT_NE(edit, nullptr);
    Key(Qt::Key_Home);
    Type("0930");
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_NEAR((Value(time)).ToDate(), T(9, 30), 1e-8);

    // Retyped and undone by Esc: the row keeps its time.
    ASSERT_NE(Open(time), nullptr);
    Key(Qt::Key_Home);
    Type("11");
    EXPECT_EQ(As<TcxTimeEdit>()->Text(), "11:30:00");
    Key(Qt::Key_Home);
    Key(Qt::Key_Up);   // the editor's own: steps the hours, the row stays
    EXPECT_EQ(As<TcxTimeEdit>()->Text(), "12:30:00");
    EXPECT_EQ(grid->GetFocusedRow(), time);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_NEAR(Value(time).ToDate(), T(9, 30), 1e-8);
}

TEST_F(VGridEditorRowsTest, MemoRowTakesChineseAndLineBreaksAndPostsOnCtrlEnter)
{
    TcxEditorRow* memo = AddKind<TcxMemoProperties>("memo");
    ShowGrid();
    ASSERT_NE(Open(memo), nullptr);
    ASSERT_NE(As<TcxMemo>(), nullptr);
    Commit(QString::fromUtf8("电表"));
    Key(Qt::Key_Return, Qt::NoModifier, "\r");   // a line break inside the memo
    EXPECT_TRUE(grid->GetIsEditing());
    Type("A");
    EXPECT_EQ(As<TcxMemo>()->Text(), "电表\r\nA");
    Key(Qt::Key_Return, Qt::ControlModifier);   // the grid's: posts
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_EQ(VarToStr(Value(memo)), "电表\r\nA");
}

TEST_F(VGridEditorRowsTest, CurrencyRowTypedAndPosted)
{
    TcxEditorRow* money = AddKind<TcxCurrencyEditProperties>("money");
    ShowGrid();
    ASSERT_NE(Open(money), nullptr);
    ASSERT_NE(As<TcxCurrencyEdit>(), nullptr);
    Type("1234.5");
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_DOUBLE_EQ((Value(money)).ToDouble(), 1234.5);
}

TEST_F(VGridEditorRowsTest, PastedTextIsPostedInCurrencyAndDateRows)
{
    TcxEditorRow* money = AddKind<TcxCurrencyEditProperties>("money");
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    ShowGrid();
    Clipboard()->SetAsText("56.25");
    ASSERT_NE(Open(money), nullptr);
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Value(money).ToDouble(), 56.25);
    Clipboard()->SetAsText("2024-7-8");
    ASSERT_NE(Open(date), nullptr);
    As<TcxDateEdit>()->SelectAll();
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Return);
    ASSERT_FALSE(Value(date).IsNull());
    EXPECT_DOUBLE_EQ(Value(date).ToDate(), D(2024, 7, 8));
}

TEST_F(VGridEditorRowsTest, HyperLinkRowTakesTypedAndCommittedText)
{
    TcxEditorRow* link = AddKind<TcxHyperLinkEditProperties>("link");
    ShowGrid();
    ASSERT_NE(Open(link), nullptr);
    ASSERT_NE(As<TcxCustomHyperLinkEdit>(), nullptr);
    Type("www.");
    Commit(QString::fromUtf8("电表"));
    Type(".cn");
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_EQ(VarToStr(Value(link)), "http://www.电表.cn");   // the prefix added on posting
}

TEST_F(VGridEditorRowsTest, CheckAndRadioRowsOpenTheirOwnEditors)
{
    TcxEditorRow* check = AddKind<TcxCheckBoxProperties>("check");
    TcxEditorRow* radio = AddKind<TcxRadioGroupProperties>("radio");
    auto* items = static_cast<TcxRadioGroupProperties*>(radio->Properties()->EditProperties());
    items->AddItem("one", Variant(1));
    items->AddItem("two", Variant(2));
    check->Properties()->SetValue(Variant(false));
    radio->Properties()->SetValue(Variant(2));
    ShowGrid();
    ASSERT_NE(Open(check), nullptr);
    ASSERT_NE(As<TcxCustomCheckBox>(), nullptr);
    Key(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(As<TcxCustomCheckBox>()->Checked());
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_TRUE(Value(check).ToBoolean());

    ASSERT_NE(Open(radio), nullptr);
    auto* group = As<TcxCustomRadioGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ItemIndex(), 1);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_EQ(Value(radio).ToInteger(), 2);
}

// A radio group row opened by F2 focuses its checked button (the first one when none is checked),
// so that the arrow keys move between the buttons at once; in place, moving the focus checks
// nothing, and the row keeps its value until one is checked.
TEST_F(VGridEditorRowsTest, ARadioGroupOpenedByF2FocusesItsCheckedButton)
{
    TcxEditorRow* radio = AddRadioRow();   // three items in two columns
    AddKind<TcxTextEditProperties>("text");
    radio->Properties()->SetValue(Variant(3));   // the third item: the second column's first
    ShowGrid();
    const auto focusKey = [](Qt::Key key) {
        testkeys::Key(key);
        vcl::DrainPostedMessages();
    };
    ASSERT_NE(Open(radio), nullptr);
    auto* group = As<TcxCustomRadioGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetFocusedButtonIndex(), 2);
    focusKey(Qt::Key_Left);   // to the first column
    EXPECT_EQ(group->GetFocusedButtonIndex(), 0);
    EXPECT_TRUE(grid->GetIsEditing());
    EXPECT_EQ(group->ItemIndex(), 2);
    focusKey(Qt::Key_Escape);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_EQ(Value(radio).ToInteger(), 3);

    radio->Properties()->SetValue(Variant(9));   // no item's value
    ASSERT_NE(Open(radio), nullptr);
    group = As<TcxCustomRadioGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_EQ(group->GetFocusedButtonIndex(), 0);
    focusKey(Qt::Key_Right);   // to the second column
    EXPECT_EQ(group->GetFocusedButtonIndex(), 2);
    EXPECT_TRUE(grid->GetIsEditing());
    EXPECT_EQ(grid->GetFocusedRow(), radio);
}

// An arrow key that moves to another button of an opened radio group is the group's alone: the
// grid's focused row stays the group's, still edited. An arrow past the last button moves on.
TEST_F(VGridEditorRowsTest, AnArrowMovingBetweenRadioButtonsLeavesTheFocusedRow)
{
    TcxEditorRow* radio = AddRadioRow();   // 正向 and 反向 in the first column, 双向 in the second
    AddKind<TcxTextEditProperties>("text");
    radio->Properties()->SetValue(Variant(1));
    ShowGrid();
    ASSERT_NE(Open(radio), nullptr);
    auto* group = As<TcxCustomRadioGroup>();
    ASSERT_NE(group, nullptr);
    const std::pair<Qt::Key, int> moves[] = {{Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_Right, 2}, {Qt::Key_Left, 0}};
    for (auto [key, button] : moves) {
        testkeys::Key(key);
        vcl::DrainPostedMessages();
        EXPECT_EQ(group->GetFocusedButtonIndex(), button) << "key " << key;
        EXPECT_EQ(grid->GetFocusedRow(), radio) << "key " << key;
        EXPECT_TRUE(grid->GetIsEditing()) << "key " << key;
    }
    testkeys::Key(Qt::Key_Down);
    testkeys::Key(Qt::Key_Down);
    vcl::DrainPostedMessages();
    EXPECT_NE(grid->GetFocusedRow(), radio) << "Down from the column's last button stayed";
}

// An editor opened in a cell (F2) keeps the cell's look: the white of the value, not the grid's
// grey, for the kinds whose own default colour is their parent's; the check box draws its check
// exactly where the cell drew it (centred, without a frame), and the radio group its buttons and
// captions, in the cell's font, in each of its columns.
TEST_F(VGridEditorRowsTest, AnOpenedEditorKeepsTheCellsBackgroundAndCheck)
{
    TcxEditorRow* check = AddKind<TcxCheckBoxProperties>("check");
    TcxEditorRow* radio = AddRadioRow();
    TcxEditorRow* blob = AddKind<TcxBlobEditProperties>("blob");
    static_cast<TcxBlobEditProperties*>(blob->Properties()->EditProperties())->SetBlobPaintStyle(bpsIcon);
    check->Properties()->SetValue(Variant(true));
    blob->Properties()->SetValue(Variant(std::string("note")));
    ShowGrid();
    const QRgb white = QColor(Qt::white).rgb() & 0xFFFFFF;
    const QRgb grey = QRgb(ColorToRGB(clBtnFace)) & 0xFFFFFF;
    for (TcxEditorRow* row : {check, radio, blob}) {
        SCOPED_TRACE(row->Properties()->GetCaption());
        grid->SetFocusedRow(row);
        const TRect place = RowInfo(row)->ValuesInfo(0)->EditRect();
        const QImage cell = Shot(place);
        GridKey(Qt::Key_F2);
        ASSERT_NE(Editor(), nullptr);
        const QImage open = Shot(place);
        ASSERT_EQ(cell.pixel(1, 1) & 0xFFFFFF, white);
        EXPECT_EQ(open.pixel(1, 1) & 0xFFFFFF, white);
        // No grey but at the right end, where the BLOB's drop button stands; the button stays
        // while the editor's popup (dropped at once) holds the focus.
        int greyPixels = 0, buttonPixels = 0;
        for (int y = 0; y < open.height(); ++y)
            for (int x = 0; x < open.width(); ++x) {
                if (x < open.width() * 3 / 4)
                    greyPixels += (open.pixel(x, y) & 0xFFFFFF) == grey;
                else
                    buttonPixels += open.pixel(x, y) != cell.pixel(x, y);
            }
        EXPECT_EQ(greyPixels, 0);
        if (row == blob) {
            EXPECT_TRUE(As<TcxBlobEdit>()->DroppedDown());
            EXPECT_GT(buttonPixels, 0);
        }
        if (row == check) {
            EXPECT_EQ(open, cell);
        }
        if (row == radio) {
            // Only the focused (checked) button shows its focus.
            auto* group = As<TcxCustomRadioGroup>();
            ASSERT_NE(group, nullptr);
            const int focused = group->GetFocusedButtonIndex();
            ASSERT_EQ(focused, group->ItemIndex());
            TcxCustomRadioGroupButton* b = group->RadioButton(focused);
            const QRect button(b->Left(), b->Top(), b->Width(), b->Height());
            int changedOutside = 0;
            for (int y = 0; y < open.height(); ++y)
                for (int x = 0; x < open.width(); ++x)
                    changedOutside += open.pixel(x, y) != cell.pixel(x, y) && !button.contains(x, y);
            EXPECT_EQ(changedOutside, 0);
        }
        grid->CancelEdit();
    }
}

// A radio group opened by a click on its checked item: the buttons and captions stay where the
// cell drew them, in the row's own font and text colour; only the focus shows, in the clicked
// button's glyph (the painter's focused ring) and as a dotted rectangle around its caption. The
// mouse moves away first, so that the glyph is not drawn hot.
TEST_F(VGridEditorRowsTest, ARadioGroupOpenedByAClickChangesOnlyWhatFocusShows)
{
    TcxEditorRow* radio = AddRadioRow();
    auto* content = new TcxStyle(form);
    content->SetTextColor(clNavy);
    TFont larger;
    larger.Assign(grid->Font());
    larger.SetSize(larger.GetSize() + 3);
    content->SetFont(&larger);
    static_cast<TcxEditorRowStyles*>(radio->Styles())->SetContent(content);
    ShowGrid();
    grid->SetFocusedRow(radio);
    const TRect place = RowInfo(radio)->ValuesInfo(0)->EditRect();
    const QImage cell = Shot(place);
    // The checked item is the second of the first column: its glyph's middle.
    QTest::mouseClick(grid->Peer(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(place.Left + 8, place.Top + place.Height() * 3 / 4));
    vcl::DrainPostedMessages();
    auto* group = As<TcxCustomRadioGroup>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->ItemIndex(), 1);
    ASSERT_EQ(group->GetFocusedButtonIndex(), 1);
    QTest::mouseMove(grid->Peer(), QPoint(2, 2));
    vcl::DrainPostedMessages();
    const QImage open = Shot(place);
    // The group lies on the cell's place: its buttons' rectangles are the picture's.
    ASSERT_EQ(group->Left(), place.Left);
    ASSERT_EQ(group->Top(), place.Top);
    TcxCustomRadioGroupButton* focused = group->RadioButton(1);
    const TRect g = cxRectOffset(focused->ButtonRect(), focused->Left(), focused->Top());
    const QRect glyph(g.Left, g.Top, g.Width(), g.Height());
    QRect frame;   // what changed beside the glyph
    for (int y = 0; y < open.height(); ++y)
        for (int x = 0; x < open.width(); ++x)
            if (open.pixel(x, y) != cell.pixel(x, y) && !glyph.contains(x, y))
                frame |= QRect(x, y, 1, 1);
    ASSERT_FALSE(frame.isEmpty());
    const QRect button(focused->Left(), focused->Top(), focused->Width(), focused->Height());
    EXPECT_TRUE(button.contains(frame));
    EXPECT_GT(frame.left(), glyph.right());
    const QRect inside = frame.adjusted(1, 1, -1, -1);
    int changedInside = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            changedInside += open.pixel(x, y) != cell.pixel(x, y);
    EXPECT_EQ(changedInside, 0);   // the caption itself where the cell drew it
}

TEST_F(VGridEditorRowsTest, BlobRowEditsItsMemoInThePopup)
{
    TcxEditorRow* blob = AddKind<TcxBlobEditProperties>("blob");
    blob->Properties()->SetValue(Variant(std::string("old")));
    ShowGrid();
    ASSERT_NE(Open(blob), nullptr);
    auto* edit = As<TcxBlobEdit>();
    ASSERT_NE(edit, nullptr);
    SpinUntil([&] { return edit->DroppedDown(); });
    ASSERT_TRUE(edit->DroppedDown());   // a BLOB cell drops its memo at once
    vcl::DrainPostedMessages();
    auto* popupMemo = dynamic_cast<TcxCustomMemo*>(edit->PopupControl());
    ASSERT_NE(popupMemo, nullptr);
    QWidget* focus = static_cast<TCustomEdit*>(popupMemo->InnerEdit()->GetControl())->Box()->Widget();
    QTest::keyClick(focus, Qt::Key_End, Qt::ControlModifier);
    QInputMethodEvent ev;
    ev.setCommitString(QString::fromUtf8("电表"));
    QCoreApplication::sendEvent(focus, &ev);
    vcl::DrainPostedMessages();
    QTest::keyClick(focus, Qt::Key_Return, Qt::ControlModifier);   // OK
    vcl::DrainPostedMessages();
    SpinUntil([&] { return !edit->DroppedDown(); });
    EXPECT_FALSE(edit->DroppedDown());
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_EQ(VarToStr(Value(blob)), "old电表");
}

// A popup that took the focus (the BLOB's memo, the popup row's control, the calendar, the
// calculator) hands it back to its editor when it closes: the next key the user presses, Enter,
// reaches the editor and ends the edit.
TEST_F(VGridEditorRowsTest, AFocusTakingPopupGivesTheKeysBackToItsEditorWhenItCloses)
{
    TcxEditorRow* blob = AddKind<TcxBlobEditProperties>("blob");
    static_cast<TcxBlobEditProperties*>(blob->Properties()->EditProperties())->SetBlobEditKind(bekMemo);
    TcxEditorRow* popup = AddPopupRow("popup");
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    TcxEditorRow* calc = AddKind<TcxCalcEditProperties>("calc");
    ShowGrid();
    // How the open popup is closed: the BLOB's memo takes a text with Ctrl+Enter, the others Esc.
    struct Case {
        TcxEditorRow* row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{blob, Qt::Key_Return, Qt::ControlModifier},
                 {popup, Qt::Key_Escape, Qt::NoModifier},
                 {date, Qt::Key_Escape, Qt::NoModifier},
                 {calc, Qt::Key_Escape, Qt::NoModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->Properties()->GetCaption());
        // The popup may run its own loop while it is down: the keys come from inside it, once the
        // user has seen it down.
        TcxCustomDropDownEdit* edit = nullptr;
        bool closed = false;
        int droppedTicks = 0;
        testmodal::TModalAnswer answer("the row's popup");
        answer
            .Loop(
                [&] {
                    if (!edit)
                        edit = dynamic_cast<TcxCustomDropDownEdit*>(Editor());
                    return edit && edit->DroppedDown();
                },
                [] { testkeys::Key(Qt::Key_Escape); })
            .Then(
                [&] {
                    QWidget* focused = testkeys::Focus();
                    ASSERT_NE(focused, nullptr);
                    if (c.row == blob)
                        QTest::keyClicks(focused, "ab");
                    QTest::keyClick(focused, c.key, c.modifiers);
                    closed = true;
                },
                [&] { return ++droppedTicks >= 3; });
        grid->SetFocusedRow(c.row);
        QTest::keyClick(grid->Peer(), Qt::Key_F2);   // the BLOB and popup rows drop at once
        if (!edit)
            edit = dynamic_cast<TcxCustomDropDownEdit*>(Editor());
        ASSERT_NE(edit, nullptr);
        vcl::DrainPostedMessages();
        if (!closed && !edit->DroppedDown())
            testkeys::Key(Qt::Key_F4);
        SpinUntil([&] { return closed && !edit->DroppedDown(); });
        vcl::DrainPostedMessages();
        ASSERT_TRUE(closed);
        ASSERT_FALSE(edit->DroppedDown());
        ASSERT_TRUE(grid->GetIsEditing());
        // The keys go to the editor again.
        QWidget* focused = QApplication::focusWidget();
        EXPECT_NE(focused, nullptr);
        if (focused) {
            EXPECT_TRUE(focused == edit->Peer() || edit->Peer()->isAncestorOf(focused));
            QTest::keyClick(focused, Qt::Key_Return);
            vcl::DrainPostedMessages();
            EXPECT_FALSE(grid->GetIsEditing());
        }
        if (c.row == blob) {
            EXPECT_EQ(VarToStr(Value(blob)), "ab");
        }
        if (grid->GetIsEditing())
            grid->CancelEdit();
        grid->SetFocus();
    }
}

// Esc with a dropped list closes only the list, for every drop-down kind: the editor stays open
// and the form's Cancel button is not reached. The next Esc closes the editor, unchanged, and
// goes on to the form. Each Esc goes to whatever has the focus then (the editor's field, the
// calendar, the calculator, the popup's control).
TEST_F(VGridEditorRowsTest, EscWithADroppedListClosesOnlyTheList)
{
    int cancels = 0;
    AddCancelButton(cancels);
    TcxEditorRow* combo = AddKind<TcxComboBoxProperties>("combo");
    static_cast<TcxComboBoxProperties*>(combo->Properties()->EditProperties())->SetItems({"峰", "平", "谷"});
    TcxEditorRow* image = AddKind<TcxImageComboBoxProperties>("image combo");
    for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
        TcxImageComboBoxItem* item =
            static_cast<TcxImageComboBoxProperties*>(image->Properties()->EditProperties())->Items()->Add();
        item->SetValue(Variant(value));
        item->SetDescription(text);
    }
    TcxEditorRow* mru = AddKind<TcxMRUEditProperties>("mru");
    static_cast<TcxMRUEditProperties*>(mru->Properties()->EditProperties())->SetItems({"东区", "西区"});
    TcxEditorRow* lookup = AddKind<TcxComboBoxProperties>("lookup");
    auto* fixed = static_cast<TcxComboBoxProperties*>(lookup->Properties()->EditProperties());
    fixed->SetItems({"A", "B"});
    fixed->SetDropDownListStyle(lsFixedList);
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    TcxEditorRow* calc = AddKind<TcxCalcEditProperties>("calc");
    TcxEditorRow* popup = AddPopupRow("popup");
    TcxEditorRow* blob = AddKind<TcxBlobEditProperties>("blob");
    ShowGrid();
    for (TcxEditorRow* row : {combo, image, mru, lookup, date, calc, popup, blob}) {
        SCOPED_TRACE(row->Properties()->GetCaption());
        // The first Esc goes in once the list is down; a popup that runs its own loop while it is
        // down (the popup row's) gets it from inside that loop.
        TcxCustomDropDownEdit* edit = nullptr;
        bool sent = false, editingAfterList = false;
        int droppedTicks = 0;   // the user sees the list before pressing Esc
        testmodal::TModalAnswer answer("the row's list");
        answer
            .Loop(
                [&] {
                    if (!edit)   // a popup that drops as the editor opens runs its loop inside F2
                        edit = dynamic_cast<TcxCustomDropDownEdit*>(Editor());
                    return edit && edit->DroppedDown();
                },
                [] { testkeys::Key(Qt::Key_Escape); })
            .Then(
                [&] {
                    sent = true;
                    QWidget* focused = FocusedWidget();
                    ASSERT_NE(focused, nullptr) << "no widget has the focus to take Esc";
                    QTest::keyClick(focused, Qt::Key_Escape);
                },
                [&] { return ++droppedTicks >= 3; });
        grid->SetFocusedRow(row);
        QTest::keyClick(grid->Peer(), Qt::Key_F2);   // a BLOB row drops its memo at once
        if (!edit)
            edit = dynamic_cast<TcxCustomDropDownEdit*>(Editor());
        ASSERT_NE(edit, nullptr);
        vcl::DrainPostedMessages();
        if (!sent && !edit->DroppedDown())
            Key(Qt::Key_F4);
        SpinUntil([&] { return sent && !edit->DroppedDown(); });
        vcl::DrainPostedMessages();
        ASSERT_TRUE(sent);
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_EQ(cxPopupWindowCount(), 0);
        editingAfterList = grid->GetIsEditing() && Editor() == edit;
        EXPECT_TRUE(editingAfterList);
        EXPECT_EQ(cancels, 0);
        QWidget* focused = FocusedWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Escape);
        vcl::DrainPostedMessages();
        EXPECT_FALSE(grid->GetIsEditing());
        EXPECT_EQ(cancels, editingAfterList ? 1 : 0);
        if (grid->GetIsEditing())
            grid->CancelEdit();
        cancels = 0;
        grid->SetFocus();
    }
    // Enter on the dropped list takes the entry it points at, and ends the edit with it.
    ASSERT_NE(Open(combo), nullptr);
    Key(Qt::Key_F4);
    ASSERT_TRUE(As<TcxComboBox>()->DroppedDown());
    QTest::keyClick(FocusedWidget(), Qt::Key_Down);
    QTest::keyClick(FocusedWidget(), Qt::Key_Down);
    QTest::keyClick(FocusedWidget(), Qt::Key_Return);
    vcl::DrainPostedMessages();
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_EQ(VarToStr(Value(combo)), "平");
    EXPECT_EQ(cancels, 0);
}

} // namespace

namespace {

// A handler run while the combo's list is prepared or measured takes the focus away: it shows a
// box (another window of the program standing open), or it activates that other window. The list
// is open afterwards only over the editor that has the keys again, where Esc closes it: the box
// gives the activation back to the grid's form, the other window keeps it and no list opens.
TEST_F(VGridEditorRowsTest, AListWhoseHandlerTookTheFocusOpensOnlyWhereEscReachesIt)
{
    TcxEditorRow* combo = AddKind<TcxComboBoxProperties>("combo");
    auto* items = static_cast<TcxComboBoxProperties*>(combo->Properties()->EditProperties());
    items->SetItems({"峰", "平", "谷"});
    AddKind<TcxTextEditProperties>("other");
    ShowGrid();
    auto* elsewhere = new TForm(form);
    elsewhere->SetBounds(600, 400, 200, 120);
    elsewhere->Show();
    ASSERT_TRUE(Activate(form));
    enum class Effect { Box, OtherWindow };
    bool armed = false;
    Effect effect = Effect::Box;
    const auto takeTheFocus = [&] {
        if (!armed)
            return;
        armed = false;
        if (effect == Effect::OtherWindow) {
            elsewhere->Peer()->activateWindow();
            QApplication::setActiveWindow(elsewhere->Peer());
            return;
        }
        ShowOurBoxClosedByEsc(TMsgDlgButtons{mbOK});
    };
    struct Road {
        const char* name;
        std::function<void()> ask;
    };
    const Road roads[] = {
        {"a letter typed to the grid", [&] { QTest::keyClick(grid->Peer(), Qt::Key_A); }},
        {"F4 in the open editor", [&] {
             ASSERT_NE(Open(combo), nullptr);
             armed = true;
             Key(Qt::Key_F4);
         }},
    };
    for (const char* event : {"OnInitPopup", "OnMeasureItem"}) {
        items->OnInitPopup = nullptr;
        items->OnMeasureItem = nullptr;
        if (event == std::string("OnInitPopup"))
            items->OnInitPopup = [&](TObject*) { takeTheFocus(); };
        else
            items->OnMeasureItem = [&](TcxCustomComboBox*, int, TcxCanvas*, int&) { takeTheFocus(); };
        for (Effect e : {Effect::Box, Effect::OtherWindow})
            for (const Road& road : roads) {
                SCOPED_TRACE(testing::Message() << event << (e == Effect::Box ? ", a box, " : ", another window, ") << road.name);
                ASSERT_TRUE(Activate(form));
                grid->SetFocus();
                grid->SetFocusedRow(combo);
                vcl::DrainPostedMessages();
                effect = e;
                armed = true;
                road.ask();
                SpinUntil([] { return Application->ModalLevel() == 0; });
                Settle();
                vcl::DrainPostedMessages();
                ASSERT_FALSE(armed) << "the handler never ran";
                ASSERT_EQ(Application->ModalLevel(), 0);
                auto* edit = As<TcxComboBox>();
                if (e == Effect::Box) {
                    EXPECT_TRUE(form->Active()) << "the box gave the activation elsewhere";
                    ASSERT_NE(edit, nullptr);
                    EXPECT_TRUE(edit->InnerTextEditControl()->Focused());
                } else {
                    EXPECT_EQ(cxPopupWindowCount(), 0) << "a list open over a window that lost the activation";
                }
                if (cxPopupWindowCount() > 0) {
                    ASSERT_NE(edit, nullptr);
                    EXPECT_TRUE(edit->InnerTextEditControl()->Focused()) << "a list open over an editor without the keys";
                }
                QWidget* focused = FocusedWidget();
                ASSERT_NE(focused, nullptr);
                QTest::keyClick(focused, Qt::Key_Escape);
                vcl::DrainPostedMessages();
                EXPECT_EQ(cxPopupWindowCount(), 0);
                if (grid->GetIsEditing())
                    grid->CancelEdit();
            }
    }
}

// A memo editing a cell takes Esc as every in-place editor does, whatever the edit was started
// by (F2 and a key, a key typed on the closed cell, an input-method word with or without a
// composition shown first): the first Esc gives the cell's value back and closes the editor,
// and the form's Cancel button is not reached; nothing typed is stored later. Esc in an
// unchanged memo closes it and goes on to the form.
TEST_F(VGridEditorRowsTest, EscInAMemoCellDropsTheEditAndClosesTheEditor)
{
    int cancels = 0;
    AddCancelButton(cancels);
    TcxEditorRow* memo = AddKind<TcxMemoProperties>("memo");
    TcxEditorRow* text = AddKind<TcxTextEditProperties>("text");
    ShowGrid();
    auto gridCommit = [&](bool composeFirst) {
        if (composeFirst) {
            QInputMethodEvent compose(QString::fromUtf8("xin"), {});
            QCoreApplication::sendEvent(grid->Peer(), &compose);
            vcl::DrainPostedMessages();
        }
        QInputMethodEvent ev;
        ev.setCommitString(QString::fromUtf8("新注"));
        QCoreApplication::sendEvent(FocusedWidget(), &ev);
        vcl::DrainPostedMessages();
    };
    struct Start {
        const char* name;
        std::function<void()> edit;
        bool changed;
    };
    const Start starts[] = {
        {"F2 and a key", [&] { GridKey(Qt::Key_F2); Type("x"); }, true},
        {"a key on the closed cell", [&] { QTest::keyClicks(grid->Peer(), "x"); vcl::DrainPostedMessages(); }, true},
        {"a word", [&] { gridCommit(false); }, true},
        {"a word after a composition", [&] { gridCommit(true); }, true},
        {"F2 alone", [&] { GridKey(Qt::Key_F2); }, false},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        memo->Properties()->SetValue(Variant(std::string("备注")));
        cancels = 0;
        grid->SetFocus();
        grid->SetFocusedRow(memo);
        vcl::DrainPostedMessages();
        start.edit();
        ASSERT_NE(As<TcxCustomMemo>(), nullptr);
        QTest::keyClick(FocusedWidget(), Qt::Key_Escape);
        vcl::DrainPostedMessages();
        EXPECT_FALSE(grid->GetIsEditing());
        EXPECT_EQ(cancels, start.changed ? 0 : 1);
        EXPECT_EQ(VarToStr(Value(memo)), "备注");
        grid->SetFocus();
        grid->SetFocusedRow(text);   // a later move stores nothing the Esc dropped
        vcl::DrainPostedMessages();
        EXPECT_EQ(VarToStr(Value(memo)), "备注");
        if (grid->GetIsEditing())
            grid->CancelEdit();
    }
}

// Tab (with the option), Down and Up in an open editor move to the next or previous row as they
// do on the grid, posting the typed value on the way.
TEST_F(VGridEditorRowsTest, RowKeysInAnOpenEditorMoveTheRowAndPost)
{
    TcxEditorRow* memo = AddKind<TcxMemoProperties>("memo");
    TcxEditorRow* money = AddKind<TcxCurrencyEditProperties>("money");
    TcxEditorRow* text = AddKind<TcxTextEditProperties>("text");
    grid->OptionsBehavior()->SetGoToNextCellOnTab(true);
    ShowGrid();
    ASSERT_NE(Open(memo), nullptr);
    Commit(QString::fromUtf8("电表"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid->GetFocusedRow(), money);
    EXPECT_EQ(VarToStr(Value(memo)), "电表");   // no tab character: the memo does not want tabs
    ASSERT_NE(Open(money), nullptr);
    Type("12");
    Key(Qt::Key_Down);
    EXPECT_EQ(grid->GetFocusedRow(), text);
    EXPECT_DOUBLE_EQ(Value(money).ToDouble(), 12.0);
    ASSERT_NE(Open(text), nullptr);
    Type("x");
    Key(Qt::Key_Up);
    EXPECT_EQ(grid->GetFocusedRow(), money);
    EXPECT_EQ(VarToStr(Value(text)), "x");
}


// A row's editor opened without typing (F2, Enter, a click) shows the row's value, and leaving it
// unchanged (Enter, or a click on another row) keeps the value and its kind, for every kind of
// editor that opens on a value.
TEST_F(VGridEditorRowsTest, AValueOpenedAndLeftUnchangedKeepsItsValue)
{
    struct Kind {
        TcxEditorRow* row;
        Variant value;
    };
    std::vector<Kind> kinds = {
        {AddKind<TcxTextEditProperties>("text"), Variant(std::string("东区"))},
        {AddKind<TcxSpinEditProperties>("spin"), Variant(5)},
        {AddKind<TcxDateEditProperties>("date"), Variant::FromDate(D(2024, 5, 1))},
        {AddKind<TcxTimeEditProperties>("time"), Variant::FromDate(T(8, 15))},
        {AddKind<TcxCurrencyEditProperties>("money"), Variant(Currency{125000})},
        {AddKind<TcxCalcEditProperties>("calc"), Variant(3.5)},
        {AddKind<TcxComboBoxProperties>("combo"), Variant(std::string("平"))},
        {AddKind<TcxMaskEditProperties>("mask"), Variant(std::string("A-1"))},
    };
    static_cast<TcxComboBoxProperties*>(kinds[6].row->Properties()->EditProperties())->SetItems({"峰", "平", "谷"});
    const TcxValueTypeClass types[] = {TcxStringValueType::Class(),   TcxIntegerValueType::Class(),
                                       TcxDateTimeValueType::Class(), TcxDateTimeValueType::Class(),
                                       TcxCurrencyValueType::Class(), TcxFloatValueType::Class(),
                                       TcxStringValueType::Class(),   TcxStringValueType::Class()};
    TcxEditorRow* other = AddKind<TcxTextEditProperties>("other");
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        kinds[i].row->Properties()->DataBinding()->SetValueTypeClass(types[i]);
        kinds[i].row->Properties()->SetValue(kinds[i].value);
        ASSERT_EQ(VarType(Value(kinds[i].row)), VarType(kinds[i].value)) << i;
    }
    ShowGrid();
    auto clickValue = [this](TcxEditorRow* row) {
        const TRect r = grid->ViewInfo()->GetRowViewInfo(row)->ValuesInfo(0)->Bounds;
        QTest::mouseClick(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(r.Left + 4, (r.Top + r.Bottom) / 2));
        vcl::DrainPostedMessages();
    };
    enum Way { F2ThenEnter, F2ThenClickAway, ClickThenEnter };
    for (Way way : {F2ThenEnter, F2ThenClickAway, ClickThenEnter})
        for (const Kind& k : kinds) {
            SCOPED_TRACE(testing::Message() << k.row->Properties()->GetCaption() << " way " << way);
            grid->SetFocusedRow(k.row);
            if (way == ClickThenEnter)
                clickValue(k.row);
            else
                GridKey(Qt::Key_F2);
            ASSERT_NE(Editor(), nullptr);
            EXPECT_EQ(VarToStr(Editor()->EditValue()), VarToStr(k.value));
            if (way == F2ThenClickAway)
                clickValue(other);
            else
                Key(Qt::Key_Return);
            EXPECT_FALSE(grid->GetIsEditing() && grid->GetFocusedRow() == k.row);
            const Variant now = Value(k.row);
            EXPECT_EQ(VarType(now), VarType(k.value)) << VarToStr(now);
            EXPECT_EQ(VarCompare(now, k.value), 0) << VarToStr(now);
        }
    EXPECT_EQ(shown, std::vector<std::string>{});
}

// An opened editor shows its text where its cell drew it (with the real font, which cell and
// field both draw with): the memo's field as the text and hyperlink fields do.
TEST_F(VGridEditorRowsTest, AnOpenedEditorsTextStaysWhereTheCellDrewIt)
{
    gdi::SetFontEngine(nullptr);
    grid->Font()->SetHeight(-12);
    struct Kind {
        TcxEditorRow* row;
        const char* value;
    } kinds[] = {
        {AddKind<TcxTextEditProperties>("text"), "集中器 selected"},
        {AddKind<TcxHyperLinkEditProperties>("link"), "http://电表.cn/读数"},
        {AddKind<TcxMemoProperties>("memo"), "第一行 集中器\r\n第二行"},
    };
    for (const Kind& k : kinds)
        k.row->Properties()->SetValue(Variant(std::string(k.value)));
    ShowGrid();
    // The top left of the ink inside a cell (its border and focus frame left out).
    auto ink = [this](const TRect& cell) {
        grid->Update();
        QCoreApplication::processEvents();
        const QImage image = grid->Peer()->grab(QRect(cell.Left + 2, cell.Top + 2, cell.Width() - 4, cell.Height() - 4)).toImage();
        QPoint first(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    first.setX(std::min(first.x(), x));
                    first.setY(std::min(first.y(), y));
                }
        return first;
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.value);
        grid->SetFocusedRow(k.row);
        const TRect cell = grid->ViewInfo()->GetRowViewInfo(k.row)->ValuesInfo(0)->Bounds;
        const QPoint drawn = ink(cell);
        ASSERT_LT(drawn.x(), cell.Width());
        ASSERT_NE(Open(k.row), nullptr);
        Key(Qt::Key_End);   // no selection, the caret after the (first line's) text
        const QPoint shown = ink(cell);
        EXPECT_LE(std::abs(shown.x() - drawn.x()), 1) << drawn.x() << " -> " << shown.x();
        EXPECT_LE(std::abs(shown.y() - drawn.y()), 1) << drawn.y() << " -> " << shown.y();
        Key(Qt::Key_Escape);
    }
}

// An editor closed while a word is composed in it (the program moves the focused row, as a
// refresh or a timer does) ends its edit with the word: the input method is asked first, and
// what it commits is posted with the rest; what it drops is not.
TEST_F(VGridEditorRowsTest, AnEditorClosedDuringACompositionPostsTheWordItCommits)
{
    TcxEditorRow* text = AddKind<TcxTextEditProperties>("text");
    TcxEditorRow* mask = AddKind<TcxMaskEditProperties>("mask");
    static_cast<TcxMaskEditProperties*>(mask->Properties()->EditProperties())->SetEditMask("CCCC;1;_");
    TcxEditorRow* next = AddKind<TcxTextEditProperties>("next");
    ShowGrid();
    struct Row {
        TcxEditorRow* row;
        const char* before;
        const char* committed;
    };
    const Row rows[] = {{text, "读数", "读数电表"}, {mask, "abcd", "电表cd"}};
    for (const Row& r : rows) {
        for (auto answer : {TestInputMethod::Commits, TestInputMethod::Drops}) {
            r.row->Properties()->SetValue(Variant(std::string(r.before)));
            grid->SetFocus();
            grid->SetFocusedRow(r.row);
            ASSERT_NE(Open(r.row), nullptr);
            Key(r.row == text ? Qt::Key_End : Qt::Key_Home);
            TestInputMethod im(answer);
            im.Compose(QString::fromUtf8("dian"));
            im.Compose(QString::fromUtf8("电表"));
            grid->SetFocusedRow(next);
            vcl::DrainPostedMessages();
            EXPECT_FALSE(grid->GetIsEditing());
            EXPECT_EQ(im.asked, 1);
            EXPECT_EQ(VarToStr(Value(r.row)), answer == TestInputMethod::Commits ? r.committed : r.before)
                << VarToStr(Value(r.row));
        }
    }
}

} // namespace

namespace {

// Esc in a changed in-place editor of any kind gives the cell's value back and closes the editor
// at once, a memo's as well as the others' (a key typed or a word committed); the form's Cancel
// button is not reached.
TEST_F(VGridEditorRowsTest, EscInAChangedEditorOfAnyKindDropsTheEditAndClosesIt)
{
    int cancels = 0;
    AddCancelButton(cancels);
    struct Kind {
        TcxEditorRow* row;
        Variant value;
        const char* typed;
        bool committed;
    };
    const Kind kinds[] = {
        {AddKind<TcxTextEditProperties>("text"), Variant(std::string("甲")), "7", false},
        {AddKind<TcxMemoProperties>("memo"), Variant(std::string("乙")), "7", false},
        {AddKind<TcxMemoProperties>("memo, a word"), Variant(std::string("乙")), "新", true},
        {AddKind<TcxMaskEditProperties>("mask"), Variant(std::string("丙")), "7", false},
        {AddKind<TcxSpinEditProperties>("spin"), Variant(3), "7", false},
        {AddKind<TcxCurrencyEditProperties>("currency"), Variant(3.5), "7", false},
        {AddKind<TcxHyperLinkEditProperties>("link"), Variant(std::string("a.b")), "7", false},
        {AddKind<TcxTimeEditProperties>("time"), Variant::FromDate(T(10, 30)), "1", false},
        {AddKind<TcxDateEditProperties>("date"), Variant::FromDate(D(2024, 3, 5)), "1", false},
        {AddKind<TcxCalcEditProperties>("calc"), Variant(4.0), "7", false},
        {AddKind<TcxMRUEditProperties>("mru"), Variant(std::string("丁")), "7", false},
        {AddKind<TcxComboBoxProperties>("combo"), Variant(std::string("戊")), "7", false},
    };
    grid->SetHeight(600);
    ShowGrid();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.row->Properties()->GetCaption());
        k.row->Properties()->SetValue(k.value);
        cancels = 0;
        grid->SetFocus();
        ASSERT_NE(Open(k.row), nullptr);
        if (k.committed)
            Commit(QString::fromUtf8(k.typed));
        else
            Type(QString::fromUtf8(k.typed));
        testkeys::Key(Qt::Key_Escape);
        vcl::DrainPostedMessages();
        EXPECT_FALSE(grid->GetIsEditing());
        EXPECT_EQ(cancels, 0);
        EXPECT_EQ(VarToStr(Value(k.row)), VarToStr(k.value));
        if (grid->GetIsEditing())
            grid->CancelEdit();
    }
}

// A day outside MinDate..MaxDate picked in the calendar of an in-place date editor is never
// posted: moving to another row refuses it ("Value out of bounds.") and the cell keeps its value.
TEST_F(VGridEditorRowsTest, ADayPickedOutsideTheBoundsInPlaceIsNotPosted)
{
    std::vector<std::string> shown;
    Application->OnException = [&](TObject*, const Exception& e) { shown.push_back(e.Message); };
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    AddKind<TcxTextEditProperties>("text");
    auto* p = static_cast<TcxDateEditProperties*>(date->Properties()->EditProperties());
    p->SetMinDate(D(2024, 3, 1));
    p->SetMaxDate(D(2024, 3, 31));
    date->Properties()->SetValue(Variant::FromDate(D(2024, 3, 20)));
    ShowGrid();
    ASSERT_NE(Open(date), nullptr);
    auto* edit = As<TcxDateEdit>();
    ASSERT_NE(edit, nullptr);
    Key(Qt::Key_F4);
    ASSERT_TRUE(edit->DroppedDown());
    TRect cell{};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            if (edit->Calendar()->GetDateFromCell(c, r) == D(2024, 4, 2))
                cell = edit->Calendar()->DayCellRect(c, r);
    ASSERT_GT(cell.Width(), 0);
    const QPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    QTest::mouseMove(edit->Calendar()->Peer(), at);
    QTest::mouseClick(edit->Calendar()->Peer(), Qt::LeftButton, Qt::NoModifier, at);
    vcl::DrainPostedMessages();
    EXPECT_DOUBLE_EQ(Value(date).ToDate(), D(2024, 3, 20));
    Key(Qt::Key_Down);
    EXPECT_EQ(shown, std::vector<std::string>{cxGetResourceString(&cxSEditValueOutOfBounds)});
    EXPECT_DOUBLE_EQ(Value(date).ToDate(), D(2024, 3, 20));
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->GetIsEditing());
    EXPECT_DOUBLE_EQ(Value(date).ToDate(), D(2024, 3, 20));
    Application->OnException = nullptr;
}

// In place, the host's OnValidate that raises is heard as itself, once, whichever kind the row
// edits and however the edit ends: a paste then Enter or Tab, or the program's own SetSelText then
// Enter. No kind turns the failure into an error of its own (a wrong date, an invalid value).
TEST_F(VGridEditorRowsTest, AValidationHandlerThatRaisesIsHeardAsItselfInEveryKindOfCell)
{
    struct Kind {
        const char* name;
        TcxEditorRow* row;
        const char* text;
    };
    auto* mask = AddKind<TcxMaskEditProperties>("mask");
    static_cast<TcxMaskEditProperties*>(mask->Properties()->EditProperties())->SetMaskKind(emkRegExpr);
    static_cast<TcxMaskEditProperties*>(mask->Properties()->EditProperties())->SetEditMask("[0-9]{4}");
    const Kind kinds[] = {
        {"date", AddKind<TcxDateEditProperties>("date"), "2024-3-5"},
        {"time", AddKind<TcxTimeEditProperties>("time"), "12:30:00"},
        {"spin", AddKind<TcxSpinEditProperties>("spin"), "42"},
        {"currency", AddKind<TcxCurrencyEditProperties>("currency"), "12.5"},
        {"mask", mask, "2025"},
    };
    AddKind<TcxTextEditProperties>("text");
    grid->OptionsBehavior()->SetGoToNextCellOnTab(true);   // Tab ends the edit for the next row
    ShowGrid();
    struct Road {
        const char* name;
        std::function<void(const char*)> give;
    };
    const Road roads[] = {
        {"Ctrl+V, then Enter", [&](const char* text) {
             Clipboard()->SetAsText(text);
             Key(Qt::Key_V, Qt::ControlModifier);
             Key(Qt::Key_Return);
         }},
        {"Ctrl+V, then Tab", [&](const char* text) {
             Clipboard()->SetAsText(text);
             Key(Qt::Key_V, Qt::ControlModifier);
             Key(Qt::Key_Tab);
         }},
        {"the program's SetSelText, then Enter", [&](const char* text) {
             As<TcxCustomTextEdit>()->SetSelText(text);
             Key(Qt::Key_Return);
         }},
    };
    std::vector<std::string> told;
    Application->OnException = [&](TObject*, const Exception& e) { told.push_back(e.Message); };
    for (const Kind& kind : kinds)
        for (const Road& road : roads) {
            const std::string name = std::string(kind.name) + " by " + road.name;
            ASSERT_NE(Open(kind.row), nullptr) << name;
            int fired = 0;
            As<TcxCustomEdit>()->ActiveProperties()->OnValidate = [&fired](TObject*, Variant&, std::string&, bool&) {
                ++fired;
                throw Exception("主机拒绝");
            };
            Key(Qt::Key_A, Qt::ControlModifier);
            road.give(kind.text);
            Settle();
            EXPECT_EQ(fired, 1) << name;
            EXPECT_EQ(told, std::vector<std::string>{"主机拒绝"}) << name;
            told.clear();
            if (grid->GetIsEditing()) {
                As<TcxCustomEdit>()->ActiveProperties()->OnValidate = nullptr;
                Key(Qt::Key_Escape);
            }
            kind.row->Properties()->EditProperties()->OnValidate = nullptr;
        }
    Application->OnException = nullptr;
}

} // namespace

// An in-place editor's list or popup is down when a timer focuses a field of another form (as a
// handler of either form could): the list closes, the other form takes the activation and the
// keys, and the grid, focused again, opens its editor as before.
TEST_F(VGridEditorRowsTest, AnInPlaceListClosesWhenATimerFocusesAFieldOfAnotherForm)
{
    TcxEditorRow* combo = AddKind<TcxComboBoxProperties>("combo");
    static_cast<TcxComboBoxProperties*>(combo->Properties()->EditProperties())->SetItems({"峰", "平", "谷"});
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    TcxEditorRow* calc = AddKind<TcxCalcEditProperties>("calc");
    TcxEditorRow* popup = AddPopupRow("popup");
    TEdit* field = nullptr;
    TForm* second = ShowAnotherFormWithAField(field);
    ASSERT_TRUE(Activate(second));
    Settle();
    ASSERT_TRUE(Activate(form));
    ShowGrid();
    for (TcxEditorRow* row : {combo, date, calc, popup}) {
        SCOPED_TRACE(row->Properties()->GetCaption());
        ASSERT_TRUE(Activate(form));
        grid->SetFocus();
        bool wasDown = false;
        testmodal::TModalAnswer answer("the editor's popup");
        FocusFromThePopup(answer, wasDown, field);
        TcxCustomEdit* opened = Open(row);
        ASSERT_NE(opened, nullptr);
        auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(opened);
        ASSERT_NE(edit, nullptr);
        if (!edit->DroppedDown() && !second->Active())
            Key(Qt::Key_F4);
        SpinUntil([&] { return second->Active() && !edit->DroppedDown(); });
        Settle();
        EXPECT_TRUE(wasDown);
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_EQ(cxPopupWindowCount(), 0);
        EXPECT_TRUE(second->Active());
        EXPECT_FALSE(form->Active());
        EXPECT_EQ(QApplication::activeWindow(), second->Peer());
        EXPECT_EQ(GetFocus(), field->Handle());
        EXPECT_EQ(TypedInto(field), "k");
        ASSERT_TRUE(Activate(form));
        grid->SetFocus();
        vcl::DrainPostedMessages();
        // The editor opens again and takes the focus, or its popup does (closed by Esc).
        bool editFocused = false;
        const auto focusedOrDown = [this] {
            auto* e = dynamic_cast<TcxCustomDropDownEdit*>(Editor());
            return e && (e->IsEditFocused() || e->DroppedDown());
        };
        testmodal::TModalAnswer again("the editor opened again");
        again.Loop(focusedOrDown, [] { testkeys::Key(Qt::Key_Escape); }).Then([&] {
            editFocused = true;
            QWidget* w = FocusedWidget();
            ASSERT_NE(w, nullptr) << "no widget has the focus to take Esc";
            QTest::keyClick(w, Qt::Key_Escape);
        });
        ASSERT_NE(Open(row), nullptr);
        SpinUntil([&] { return editFocused; });
        EXPECT_TRUE(editFocused);
        if (Editor()) {
            Key(Qt::Key_Escape);
        }
    }
    second->Free();
}

// A handler of the program focusing a field of the grid's own form while the list or popup of an
// in-place editor is down, with another form of the program shown (and made) before the grid's:
// the popup closes, the edit ends, and the field keeps the focus and takes the keys with the
// grid's form active, whichever kind held the popup (those whose popup takes the activation
// too, which the grid's form gets back as the popup hides).
TEST_F(VGridEditorRowsTest, AnInPlacePopupClosesWhenATimerFocusesAFieldOfTheSameForm)
{
    TcxEditorRow* combo = AddKind<TcxComboBoxProperties>("combo");
    static_cast<TcxComboBoxProperties*>(combo->Properties()->EditProperties())->SetItems({"峰", "平", "谷"});
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    TcxEditorRow* calc = AddKind<TcxCalcEditProperties>("calc");
    TcxEditorRow* blob = AddKind<TcxBlobEditProperties>("blob");
    TcxEditorRow* popup = AddPopupRow("popup");
    const FieldsAround around = ShowTheGridBesideItsFormsFieldAndAnotherForm();
    TEdit* own = around.own;
    for (TcxEditorRow* row : {combo, date, calc, blob, popup}) {
        SCOPED_TRACE(row->Properties()->GetCaption());
        ASSERT_TRUE(Activate(form));
        grid->SetFocus();
        bool wasDown = false;
        testmodal::TModalAnswer answer("the editor's popup");
        FocusFromThePopup(answer, wasDown, own);
        // The popup row's editor may have ended inside F2 already.
        TcxCustomEdit* opened = Open(row);
        if (!answer.Answered()) {
            auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(opened);
            ASSERT_NE(edit, nullptr);
            if (!edit->DroppedDown())
                Key(Qt::Key_F4);
        }
        SpinUntil([&] { return answer.Answered() && !grid->GetIsEditing(); });
        Settle();
        EXPECT_TRUE(wasDown);
        EXPECT_EQ(cxPopupWindowCount(), 0);
        ExpectTheFormsFieldTakesTheKeys(around);
    }
}

// The program focuses a field of the grid's own form while an in-place editor is open (a memo, a
// text field, a date, calculator or BLOB editor with its popup down), from outside any event and
// from a key handler of the form, with another form of the program shown before: the field gets
// the focus and the keys, the grid's form stays active, the popup closes and the edit ends.
TEST_F(VGridEditorRowsTest, AProgramFocusingAFieldOfTheFormWhileAnEditorIsOpenGivesItTheKeys)
{
    TcxEditorRow* memo = AddKind<TcxMemoProperties>("memo");
    TcxEditorRow* text = AddKind<TcxTextEditProperties>("text");
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    TcxEditorRow* calc = AddKind<TcxCalcEditProperties>("calc");
    TcxEditorRow* blob = AddKind<TcxBlobEditProperties>("blob");
    const FieldsAround around = ShowTheGridBesideItsFormsFieldAndAnotherForm();
    TEdit* own = around.own;
    struct Road {
        const char* name;
        std::function<void()> focus;
    };
    const Road roads[] = {
        {"outside any event", [&] { own->SetFocus(); }},
        {"in a key handler", [&] {
             form->KeyPreview = true;
             form->OnKeyDown = [own](TObject*, std::uint16_t& key, TShiftState) {
                 if (key == VK_F5) {
                     own->SetFocus();
                     key = 0;
                 }
             };
             Key(Qt::Key_F5);
             form->OnKeyDown = nullptr;
             form->KeyPreview = false;
         }},
    };
    for (TcxEditorRow* row : {memo, text, date, calc, blob})
        for (const Road& road : roads) {
            const bool drops = row == date || row == calc || row == blob;
            // A key handler of the grid's form hears no key while a popup holds the focus.
            if (drops && std::string_view(road.name) != "outside any event")
                continue;
            SCOPED_TRACE(testing::Message() << row->Properties()->GetCaption() << ", " << road.name);
            ASSERT_TRUE(Activate(form));
            grid->SetFocus();
            vcl::DrainPostedMessages();
            ASSERT_NE(Open(row), nullptr);
            ASSERT_TRUE(drops || Editor()->IsEditFocused());
            if (drops) {
                // The BLOB editor's popup drops as it opens; the others drop by F4.
                auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(Editor());
                ASSERT_NE(edit, nullptr);
                if (!edit->DroppedDown())
                    Key(Qt::Key_F4);
                ASSERT_TRUE(SpinUntil([&] { return edit->DroppedDown(); })) << "the popup did not drop";
            }
            road.focus();
            vcl::DrainPostedMessages();
            Settle();
            EXPECT_FALSE(grid->GetIsEditing());
            ExpectTheFormsFieldTakesTheKeys(around);
        }
}

// The program's own close-up handler of an in-place drop-down focuses a field of the grid's form
// as the user closes the popup by a key (Esc, Alt+Up), with another form of the program shown
// before: the field gets the focus and the keys, the grid's form stays active and the edit ends.
TEST_F(VGridEditorRowsTest, ACloseUpHandlerFocusingAFieldOfTheFormGivesItTheKeys)
{
    TcxEditorRow* combo = AddKind<TcxComboBoxProperties>("combo");
    static_cast<TcxComboBoxProperties*>(combo->Properties()->EditProperties())->SetItems({"峰", "平", "谷"});
    TcxEditorRow* date = AddKind<TcxDateEditProperties>("date");
    TcxEditorRow* calc = AddKind<TcxCalcEditProperties>("calc");
    TcxEditorRow* blob = AddKind<TcxBlobEditProperties>("blob");
    const FieldsAround around = ShowTheGridBesideItsFormsFieldAndAnotherForm();
    TEdit* own = around.own;
    int closeUps = 0;
    for (TcxEditorRow* row : {combo, date, calc, blob})
        static_cast<TcxCustomDropDownEditProperties*>(row->Properties()->EditProperties())->OnCloseUp = [&](TObject*) {
            ++closeUps;
            own->SetFocus();
        };
    for (TcxEditorRow* row : {combo, date, calc, blob})
        for (const auto& [name, key, modifiers] : {std::tuple{"Esc", Qt::Key_Escape, Qt::KeyboardModifiers(Qt::NoModifier)},
                                                   std::tuple{"Alt+Up", Qt::Key_Up, Qt::KeyboardModifiers(Qt::AltModifier)}}) {
            SCOPED_TRACE(testing::Message() << row->Properties()->GetCaption() << ", closed by " << name);
            ASSERT_TRUE(Activate(form));
            grid->SetFocus();
            vcl::DrainPostedMessages();
            auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(Open(row));
            ASSERT_NE(edit, nullptr);
            if (!edit->DroppedDown())
                Key(Qt::Key_F4);
            ASSERT_TRUE(SpinUntil([&] { return edit->DroppedDown(); })) << "the popup did not drop";
            closeUps = 0;
            testkeys::Key(key, modifiers);
            vcl::DrainPostedMessages();
            Settle();
            EXPECT_EQ(closeUps, 1);
            EXPECT_FALSE(grid->GetIsEditing());
            ExpectTheFormsFieldTakesTheKeys(around);
        }
}
