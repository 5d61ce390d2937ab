// Characters that reach a drop-down editor while its popup is still opening (the popup a typed key
// opened, ImmediateDropDown), with what a fast hand does next in the same moment: more keys, Tab,
// a click on another field, Esc, a paste, an input method's word. The events come at once, before
// any turn of the loop, as a loaded machine delivers them; only then do the popup's show and the
// held characters get their turn. Every popup kind, standing alone on a form and in a vertical
// grid's cell. What they leave is what the same events leave given one by one with idle turns
// between them: the text whole in one place, and the key pressed after it acting after it.
#include "tests/toolkit/grid/OneCellGrid.h"

#include "tests/common/ModalAnswer.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxCalc.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"

#include <QApplication>
#include <QInputMethodEvent>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace chars_for_an_opening_popup {

using namespace vgtest;
using namespace kindtest;

// What comes right after the characters, in the same moment.
enum class Then { Nothing, Tab, Click, Esc, Paste, Word, ShiftInsert, Enter, WholeWord, WholePaste, WholeShiftInsert,
                  MiddleButton, MenuPaste };
const char* const kThenNames[] = {"nothing more", "Tab", "a click on another field", "Esc", "Ctrl+V of the rest",
                                  "an input method's word", "Shift+Insert of the rest", "Enter",
                                  "(no key) an input method's word of it all", "(no key) Ctrl+V of it all",
                                  "(no key) Shift+Insert of it all", "the middle button with the rest",
                                  "the menu's 粘贴 of the rest"};

class CharsForAnOpeningPopupTest : public StillClockGridTest {
protected:
    CharsForAnOpeningPopupTest() : StillClockGridTest(INPLACE_KIND_UNITS) {}
    void SetUp() override
    {
        StillClockGridTest::SetUp();
        form->SetBounds(100, 100, 520, 400);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(420, 300, 90, 24);
        holder = new TPanel(form);
        holder->SetParent(form);
        holder->SetBounds(420, 10, 90, 120);
        panel = new TPanel(form);
        panel->SetParent(holder);
        panel->SetBounds(0, 0, 90, 80);
        panelField = new TEdit(form);
        panelField->SetParent(panel);
        panelField->SetBounds(5, 5, 80, 24);
    }
    void TearDown() override
    {
        if (grid && grid->GetIsEditing())
            grid->CancelEdit();
        Turn();
        StillClockGridTest::TearDown();
    }

    // A popup kind: its properties set up (a lent panel, ImmediateDropDown), the text a user types
    // into it, and the text its popup's field holds (empty where the popup has no field).
    struct PopupKind {
        const char* name;
        std::function<void(TcxCustomDropDownEditProperties*)> setUp;
        std::function<TcxCustomEditProperties*(TcxCustomVerticalGrid*, TcxEditorRow*&)> row;
        std::function<TcxCustomDropDownEdit*(TComponent*)> make;
        const char* typed;
        std::function<std::string(TcxCustomDropDownEdit*)> popupText;
    };
    std::vector<PopupKind> Kinds()
    {
        const auto immediate = [](TcxCustomDropDownEditProperties* p) { p->SetImmediateDropDown(true); };
        std::vector<PopupKind> kinds;
        kinds.push_back({"popup editor with a lent panel",
                         [this](TcxCustomDropDownEditProperties* p) {
                             static_cast<TcxPopupEditProperties*>(p)->SetPopupControl(panel);
                             p->SetImmediateDropDown(true);
                         },
                         [](TcxCustomVerticalGrid* g, TcxEditorRow*& row) -> TcxCustomEditProperties* {
                             row = AddKindRow<TcxPopupEditProperties>(g, "popup");
                             return row->Properties()->EditProperties();
                         },
                         [](TComponent* o) -> TcxCustomDropDownEdit* { return new TcxPopupEdit(o); }, "ab12",
                         [this](TcxCustomDropDownEdit*) { return panelField->Text(); }});
        kinds.push_back({"BLOB editor (memo)",
                         [](TcxCustomDropDownEditProperties* p) {
                             static_cast<TcxBlobEditProperties*>(p)->SetBlobEditKind(bekMemo);
                             p->SetImmediateDropDown(true);
                         },
                         [](TcxCustomVerticalGrid* g, TcxEditorRow*& row) -> TcxCustomEditProperties* {
                             row = AddKindRow<TcxBlobEditProperties>(g, "blob");
                             return row->Properties()->EditProperties();
                         },
                         [](TComponent* o) -> TcxCustomDropDownEdit* { return new TcxBlobEdit(o); }, "ab12",
                         [](TcxCustomDropDownEdit* e) -> std::string {
                             auto* memo = dynamic_cast<TcxCustomTextEdit*>(static_cast<TcxBlobEdit*>(e)->PopupControl());
                             return memo && memo->InnerEdit()
                                        ? static_cast<TCustomEdit*>(memo->InnerEdit()->GetControl())->Text()
                                        : std::string();
                         }});
        kinds.push_back({"calculator editor", immediate,
                         [](TcxCustomVerticalGrid* g, TcxEditorRow*& row) -> TcxCustomEditProperties* {
                             row = AddKindRow<TcxCalcEditProperties>(g, "calc");
                             return row->Properties()->EditProperties();
                         },
                         [](TComponent* o) -> TcxCustomDropDownEdit* { return new TcxCalcEdit(o); }, "12",
                         [](TcxCustomDropDownEdit* e) -> std::string {
                             TcxPopupCalculator* c = static_cast<TcxCalcEdit*>(e)->Calculator();
                             if (!c)
                                 return std::string();
                             std::ostringstream o;
                             o << double(c->Display());
                             return o.str();
                         }});
        kinds.push_back({"combo box", immediate,
                         [](TcxCustomVerticalGrid* g, TcxEditorRow*& row) -> TcxCustomEditProperties* {
                             row = AddKindRow<TcxComboBoxProperties>(g, "combo");
                             static_cast<TcxComboBoxProperties*>(row->Properties()->EditProperties())
                                 ->SetItems({"ab12", "电表读数"});
                             return row->Properties()->EditProperties();
                         },
                         [](TComponent* o) -> TcxCustomDropDownEdit* {
                             auto* e = new TcxComboBox(o);
                             e->Properties()->SetItems({"ab12", "电表读数"});
                             return e;
                         },
                         "ab12", [](TcxCustomDropDownEdit*) { return std::string(); }});
        kinds.push_back({"MRU editor", immediate,
                         [](TcxCustomVerticalGrid* g, TcxEditorRow*& row) -> TcxCustomEditProperties* {
                             row = AddKindRow<TcxMRUEditProperties>(g, "mru");
                             static_cast<TcxMRUEditProperties*>(row->Properties()->EditProperties())
                                 ->SetItems({"ab12", "电表读数"});
                             return row->Properties()->EditProperties();
                         },
                         [](TComponent* o) -> TcxCustomDropDownEdit* {
                             auto* e = new TcxMRUEdit(o);
                             e->Properties()->SetItems({"ab12", "电表读数"});
                             return e;
                         },
                         "ab12", [](TcxCustomDropDownEdit*) { return std::string(); }});
        return kinds;
    }
    // The other drop-downs a user types into: the date editor and the BLOB picture take the focus
    // too; the image combo's list does not.
    std::vector<PopupKind> MoreKinds()
    {
        std::vector<PopupKind> kinds;
        kinds.push_back({"date editor",
                         [](TcxCustomDropDownEditProperties* p) { p->SetImmediateDropDown(true); },
                         [](TcxCustomVerticalGrid* g, TcxEditorRow*& row) -> TcxCustomEditProperties* {
                             row = AddKindRow<TcxDateEditProperties>(g, "date");
                             return row->Properties()->EditProperties();
                         },
                         [](TComponent* o) -> TcxCustomDropDownEdit* { return new TcxDateEdit(o); }, "2024",
                         [](TcxCustomDropDownEdit*) { return std::string(); }});
        kinds.push_back({"BLOB editor (picture)",
                         [](TcxCustomDropDownEditProperties* p) {
                             static_cast<TcxBlobEditProperties*>(p)->SetBlobEditKind(bekPict);
                             p->SetImmediateDropDown(true);
                         },
                         [](TcxCustomVerticalGrid* g, TcxEditorRow*& row) -> TcxCustomEditProperties* {
                             row = AddKindRow<TcxBlobEditProperties>(g, "pict");
                             return row->Properties()->EditProperties();
                         },
                         [](TComponent* o) -> TcxCustomDropDownEdit* { return new TcxBlobEdit(o); }, "ab12",
                         [](TcxCustomDropDownEdit*) { return std::string(); }});
        kinds.push_back({"image combo box", [](TcxCustomDropDownEditProperties* p) { p->SetImmediateDropDown(true); },
                         [](TcxCustomVerticalGrid* g, TcxEditorRow*& row) -> TcxCustomEditProperties* {
                             row = AddKindRow<TcxImageComboBoxProperties>(g, "image");
                             return row->Properties()->EditProperties();
                         },
                         [](TComponent* o) -> TcxCustomDropDownEdit* { return new TcxImageComboBox(o); }, "ab12",
                         [](TcxCustomDropDownEdit*) { return std::string(); }});
        return kinds;
    }

    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return e ? static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text() : std::string("(no editor)");
    }
    // The characters, and what comes after them, all queued at once: each goes, at its turn, to
    // the widget with the focus then (as the window system routes it), whatever loop runs by then
    // (a popup's own). A last turn, thirty turns after the burst, looks where the text went
    // (`look`) and closes a standing popup; the test waits for it, bounded.
    void Burst(const std::string& typed, Then then, const std::function<void()>& look, bool slow)
    {
        std::vector<std::function<void()>> steps;
        const auto key = [](Qt::Key k, const QString& text, Qt::KeyboardModifiers m = Qt::NoModifier) {
            return [k, text, m] {
                if (QWidget* w = QApplication::focusWidget())
                    QTest::sendKeyEvent(QTest::Click, w, k, text, m);
            };
        };
        std::string keys = typed;
        const bool pastes = then == Then::Paste || then == Then::ShiftInsert || then == Then::MiddleButton ||
                            then == Then::MenuPaste;
        if (pastes || then == Then::Word)
            keys = typed.substr(0, 1);
        if (pastes)
            Clipboard()->SetAsText(typed.substr(1));
        // The whole text as one word, before any key.
        const bool whole = then == Then::WholeWord;
        if (whole) {
            keys.clear();
            then = Then::Word;
        }
        // The whole text pasted, before any key.
        if (then == Then::WholePaste || then == Then::WholeShiftInsert) {
            keys.clear();
            Clipboard()->SetAsText(typed);
            then = then == Then::WholePaste ? Then::Paste : Then::ShiftInsert;
        }
        for (char c : keys) {
            steps.push_back(key(Qt::Key(QChar(c).toUpper().unicode()), QString(QChar(c))));
            if (steps.size() == 1 && afterFirst_)
                steps.push_back(afterFirst_);
        }
        switch (then) {
        case Then::Nothing:
        case Then::WholeWord:
        case Then::WholePaste:
        case Then::WholeShiftInsert: break;
        case Then::Tab: steps.push_back(key(Qt::Key_Tab, QStringLiteral("\t"))); break;
        case Then::Esc: steps.push_back(key(Qt::Key_Escape, QString(QChar(27)))); break;
        case Then::MiddleButton:
            steps.push_back([] {
                if (QWidget* w = QApplication::focusWidget())
                    QTest::mouseClick(w, Qt::MiddleButton, Qt::NoModifier, QPoint(4, w->height() / 2));
            });
            break;
        case Then::MenuPaste:
            // The menu the right click opens, whenever it comes, is answered by the presenter the
            // case installed (PickPaste).
            steps.push_back([] {
                if (QWidget* w = QApplication::focusWidget())
                    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(4, w->height() / 2));
            });
            break;
        case Then::Enter: steps.push_back(key(Qt::Key_Return, QStringLiteral("\r"))); break;
        case Then::ShiftInsert:
            steps.push_back([] {
                if (QWidget* w = QApplication::focusWidget()) {
                    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_Insert, QString(), Qt::ShiftModifier);
                    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_Insert, QString(), Qt::ShiftModifier);
                    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_Shift, QString(), Qt::NoModifier);
                }
            });
            break;
        case Then::Paste:
            steps.push_back([] {
                if (QWidget* w = QApplication::focusWidget()) {
                    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier);
                    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier);
                    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_Control, QString(), Qt::NoModifier);
                }
            });
            break;
        case Then::Word: {
            const QString word = QString::fromStdString(whole ? typed : typed.substr(1));
            steps.push_back([word] {
                if (QWidget* w = QApplication::focusWidget()) {
                    QInputMethodEvent compose(QStringLiteral("x"), {});
                    QCoreApplication::sendEvent(w, &compose);
                }
                if (QWidget* w = QApplication::focusWidget()) {
                    QInputMethodEvent commit;
                    commit.setCommitString(word);
                    QCoreApplication::sendEvent(w, &commit);
                }
            });
            break;
        }
        case Then::Click:
            steps.push_back([this] {
                QWidget* at = other->Box()->Widget();
                vcl::input::ResetClickCount();
                QTest::mouseClick(at, Qt::LeftButton, Qt::NoModifier, QPoint(at->width() / 2, at->height() / 2));
            });
            break;
        }
        // Fast: every event queued at once. Slow: each after the one before and five idle turns,
        // as a hand gives them on an idle machine. A step counts as given before it runs (a popup's
        // own loop may run inside it until the look closes the popup).
        int left = int(steps.size());
        std::function<void()> next;
        std::size_t at = 0;
        int idle = 0;
        next = [&] {
            if (at >= steps.size())
                return;
            if (at > 0 && ++idle < 5) {
                QMetaObject::invokeMethod(qApp, next, Qt::QueuedConnection);
                return;
            }
            idle = 0;
            --left;
            const std::function<void()>& step = steps[at++];
            if (at < steps.size())
                QMetaObject::invokeMethod(qApp, next, Qt::QueuedConnection);
            step();
        };
        if (slow)
            QMetaObject::invokeMethod(qApp, next, Qt::QueuedConnection);
        else
            for (auto& step : steps)
                QMetaObject::invokeMethod(
                    qApp, [step, &left] { --left; step(); }, Qt::QueuedConnection);
        looked_ = false;
        turns_ = 0;
        reopened = false;
        watching_ = true;
        left_ = &left;
        look_ = look;
        QMetaObject::invokeMethod(qApp, [this] { Watch(); }, Qt::QueuedConnection);
        SpinUntil([&] { return looked_; });
        left_ = nullptr;
        for (int i = 0; i < 3; ++i)
            Turn();
    }
    // Waits for the burst to be given and forty turns more, looks, and closes a standing popup;
    // then keeps watching each turn until the case ends (EndWatch): a popup that shows again is
    // closed too (and told), so that no popup's own loop is left standing.
    void Watch()
    {
        if (!watching_)
            return;
        if (!looked_ && ((left_ && *left_ > 0) || ++turns_ < 40)) {
            QMetaObject::invokeMethod(qApp, [this] { Watch(); }, Qt::QueuedConnection);
            return;
        }
        if (!looked_) {
            look_();
            looked_ = true;
            CloseStanding();
        } else if (CloseStanding()) {
            reopened = true;
        }
        QMetaObject::invokeMethod(qApp, [this] { Watch(); }, Qt::QueuedConnection);
    }
    bool CloseStanding()
    {
        bool closed = false;
        for (TcxCustomDropDownEdit* e : {dynamic_cast<TcxCustomDropDownEdit*>(FocusedEditor()), standing})
            if (e && e->DroppedDown()) {
                e->SetDroppedDown(false);
                closed = true;
            }
        return closed;
    }
    void EndWatch()
    {
        watching_ = false;
        Turn();
    }
    bool looked_ = false, watching_ = false;
    int turns_ = 0;
    int* left_ = nullptr;
    std::function<void()> look_;
    bool reopened = false;
    TcxCustomEdit* FocusedEditor() { return grid ? grid->GetInplaceEditor() : nullptr; }
    // Where the text went: the editor's field, the popup's field, whether the popup stands, and
    // the value.
    static std::string Seen(TcxCustomDropDownEdit* e, const PopupKind& kind, const std::string& value)
    {
        return "field \"" + FieldText(e) + "\", popup \"" + kind.popupText(e) + "\", " +
               (e->DroppedDown() ? "dropped" : "closed") + ", value " + value;
    }

    std::string OnAForm(const PopupKind& kind, Then then, bool slow);
    std::string InACell(const PopupKind& kind, Then then, bool slow);
    std::string WorkBehindTheFirstKey(const PopupKind& kind, int work, bool slow);
    void GiveToAFocusedEditor(bool memoDropOnly);
    // A new grid host on `on` in place of the last one: the row `addRow` adds, a text row "next"
    // after it (the last of two records focused where the host has records), and the row's value
    // `start`; shown, with the focus on the row.
    struct Cell {
        TcxEditorRow* row;
        TcxEditorRow* next;
        int record;
    };
    Cell NewGridOnACell(TForm* on, GridHost host, const std::function<TcxEditorRow*()>& addRow, const Variant& start)
    {
        if (grid)
            grid->Free();
        grid = NewGridHost(on, host);
        TcxEditorRow* row = addRow();
        TcxEditorRow* next = AddKindRow<TcxTextEditProperties>(grid, "next");
        if (host == GridHost::Records || host == GridHost::OneOfRecords)
            TwoRecordsTheLastFocused(grid);
        const int record = grid->DataController()->GetFocusedRowIndex();
        row->Properties()->EditContainer()->SetValue(record, start);
        EXPECT_TRUE(ShowGridHost(on, grid, 200));
        grid->SetFocus();
        Turn();
        grid->FocusRow(row, 0);
        Turn();
        return {row, next, record};
    }
    // A cell of the kind, its properties set up, holding 7.
    Cell NewGridOnACellOf(TForm* on, GridHost host, const PopupKind& kind, TcxCustomDropDownEditProperties*& props)
    {
        return NewGridOnACell(
            on, host,
            [&] {
                TcxEditorRow* row = nullptr;
                props = static_cast<TcxCustomDropDownEditProperties*>(kind.row(grid, row));
                kind.setUp(props);
                return row;
            },
            Variant(std::string("7")));
    }

    TcxCustomDropDownEdit* standing = nullptr;
    GridHost host_ = GridHost::OneRecord;
    TForm* dialog_ = nullptr;   // the grid's form when it is a dialog shown modally
    // The dialog the grid goes on, with a Default and a Cancel button.
    void MakeTheDialog()
    {
        dialog_ = new TForm(nullptr);
        dialog_->SetBounds(120, 120, 520, 400);
        for (bool isCancel : {false, true}) {
            auto* button = new TButton(dialog_);
            button->SetParent(dialog_);
            button->SetBounds(420, isCancel ? 40 : 10, 80, 24);
            (isCancel ? button->Cancel : button->Default) = true;
            button->ModalResult = isCancel ? mrCancel : mrOk;
        }
    }
    std::vector<PopupKind> EveryKind()
    {
        std::vector<PopupKind> kinds = Kinds();
        for (PopupKind& k : MoreKinds())
            kinds.push_back(k);
        return kinds;
    }
    std::function<void()> afterFirst_;   // what the program does right after the first key
    bool whileStanding_ = false;          // WorkBehindTheFirstKey: the work done while the popup stands
    bool noPaste_ = false;               // a menu paste found no 粘贴 where the focus was
    // Answers every menu shown with its 粘贴, or with nothing (noting it) when it has none.
    TMenuPresenter PickPaste()
    {
        return SetMenuPresenter([this](TPopupMenu* menu, TPoint) -> TMenuItem* {
            for (int i = 0; i < menu->Items()->Count(); ++i)
                if (TMenuItem* item = menu->Items()->Items(i); item->Caption == "粘贴(&P)" && item->Enabled)
                    return item;
            noPaste_ = true;
            return nullptr;
        });
    }
    TcxCustomVerticalGrid* grid = nullptr;
    TEdit* other = nullptr;
    TPanel* holder = nullptr;
    TPanel* panel = nullptr;
    TEdit* panelField = nullptr;
};

// On a form: what the burst leaves (the editor's field, the popup's field, whether the popup
// stands, the value, whether the focus went on) is what the same events leave given slowly.
std::string CharsForAnOpeningPopupTest::OnAForm(const PopupKind& kind, Then then, bool slow)
{
    panelField->SetText("");
    TcxCustomDropDownEdit* e = kind.make(form);
    kind.setUp(e->Properties());
    e->SetParent(form);
    e->SetBounds(10, 10, 200, 24);
    e->SetEditValue(Variant(std::string("7")));
    EXPECT_TRUE(Activate(form));
    e->InnerTextEditControl()->SetFocus();
    SpinUntil([&] { return e->InnerTextEditControl()->Focused(); });
    e->SelectAll();
    Turn();
    std::string seen = "(no focus)";
    if (FocusOrFail()) {
        standing = e;
        Burst(
            kind.typed, then,
            [&] {
                seen = Seen(e, kind, VarToStr(e->EditValue())) + (other->Focused() ? ", the focus on" : "");
            },
            slow);
    }
    if (e->DroppedDown())
        e->SetDroppedDown(false);
    Turn();
    seen += ", value once closed " + VarToStr(e->EditValue()) + (reopened ? ", the popup showed again once closed" : "");
    standing = nullptr;
    EndWatch();
    if (auto* p = dynamic_cast<TcxPopupEditProperties*>(e->Properties()))
        p->SetPopupControl(nullptr);
    e->Free();
    shown.clear();
    Turn();
    return seen;
}

TEST_F(CharsForAnOpeningPopupTest, OnAFormFastEventsLeaveWhatSlowOnesLeave)
{
    for (const PopupKind& kind : Kinds())
        for (Then then : {Then::Nothing, Then::Tab, Then::Click, Then::Esc, Then::Paste, Then::Word}) {
            const std::string slow = OnAForm(kind, then, true);
            EXPECT_EQ(OnAForm(kind, then, false), slow)
                << kind.name << ", \"" << kind.typed << "\" then " << kThenNames[int(then)] << ": at once (left), slowly (right)";
        }
}

// In a vertical grid's cell whose editor the first key opens: the same, and the cell's value once
// the popup is closed and Enter (or the Tab given) ended the editing.
std::string CharsForAnOpeningPopupTest::InACell(const PopupKind& kind, Then then, bool slow)
{
    panelField->SetText("");
    TcxCustomDropDownEditProperties* props = nullptr;
    const Cell cell = NewGridOnACellOf(dialog_ ? dialog_ : form, host_, kind, props);
    TcxEditorRow* const editorRow = cell.row;
    TcxEditorRow* const next = cell.next;
    const int record = cell.record;
    std::string where = "(no focus)";
    if (FocusOrFail())
        Burst(
            kind.typed, then,
            [&] {
                where = "no editor";
                if (auto* e = dynamic_cast<TcxCustomDropDownEdit*>(grid->GetInplaceEditor()))
                    where = Seen(e, kind, "");
                where += grid->GetIsEditing() ? ", editing" : ", not editing";
                where += grid->GetFocusedRow() == next ? ", on the next row" : "";
            },
            slow);
    Turn();
    if (grid->GetIsEditing() && grid->GetFocusedRow() == editorRow)
        KeyToFocus(Qt::Key_Return);
    Turn();
    where += ", the cell's value " + VarToStr(editorRow->Properties()->EditContainer()->GetValue(record)) +
             (reopened ? ", the popup showed again once closed" : "");
    if (grid->GetIsEditing())
        grid->CancelEdit();
    EndWatch();
    if (auto* p = dynamic_cast<TcxPopupEditProperties*>(props))
        p->SetPopupControl(nullptr);
    shown.clear();
    Turn();
    return where;
}

TEST_F(CharsForAnOpeningPopupTest, InACellFastEventsLeaveWhatSlowOnesLeave)
{
    for (const PopupKind& kind : Kinds())
        for (Then then : {Then::Nothing, Then::Tab, Then::Esc, Then::Paste, Then::Word}) {
            const std::string slow = InACell(kind, then, true);
            EXPECT_EQ(InACell(kind, then, false), slow)
                << kind.name << " cell, \"" << kind.typed << "\" then " << kThenNames[int(then)] << ": at once (left), slowly (right)";
        }
}


// Every kind, a grid of one record and one of records side by side, and the roads that end the
// burst by Enter, a click or Shift+Insert besides those above.
TEST_F(CharsForAnOpeningPopupTest, InACellOfEitherHostEveryKindAndRoadFastLeavesWhatSlowLeaves)
{
    std::vector<PopupKind> kinds = Kinds();
    for (PopupKind& k : MoreKinds())
        kinds.push_back(k);
    for (GridHost h : {GridHost::OneRecord, GridHost::Records}) {
        host_ = h;
        for (const PopupKind& kind : kinds)
            for (Then then : {Then::Nothing, Then::Tab, Then::Click, Then::Esc, Then::Enter, Then::Paste, Then::ShiftInsert, Then::Word}) {
                const std::string slow = InACell(kind, then, true);
                EXPECT_EQ(InACell(kind, then, false), slow)
                    << GridHostName(h) << ", " << kind.name << " cell, \"" << kind.typed << "\" then " << kThenNames[int(then)] << ": at once (left), slowly (right)";
            }
    }
    host_ = GridHost::OneRecord;
}

TEST_F(CharsForAnOpeningPopupTest, OnAFormEveryKindAndRoadFastLeavesWhatSlowLeaves)
{
    std::vector<PopupKind> kinds = Kinds();
    for (PopupKind& k : MoreKinds())
        kinds.push_back(k);
    for (const PopupKind& kind : kinds)
        for (Then then : {Then::Nothing, Then::Tab, Then::Click, Then::Esc, Then::Enter, Then::Paste, Then::ShiftInsert, Then::Word}) {
            const std::string slow = OnAForm(kind, then, true);
            EXPECT_EQ(OnAForm(kind, then, false), slow)
                << kind.name << ", \"" << kind.typed << "\" then " << kThenNames[int(then)] << ": at once (left), slowly (right)";
        }
}

// The middle button and the menu's 粘贴 once the key that opened a cell's popup was taken, the rest
// of the text on the clipboard, aimed at the field with the focus then: the cell stores what Ctrl+V
// of the rest stores, in a grid of one record and one of records side by side, for every popup
// kind whose focused field is an editor's (the calculator's keypad takes no paste by the pointer).
// Whether the popup still stands may differ: a click on the cell's own field is a click outside the
// popup. (Given at once, before the popup shows, the pointer's paste lands on the cell's field, where
// it was aimed, and the first key in the popup: the text is split as the user's aim split it.)
TEST_F(CharsForAnOpeningPopupTest, InACellThePointerPastesBehindTheOpeningKeyStoreWhatCtrlVStores)
{
    std::vector<PopupKind> kinds = Kinds();
    for (PopupKind& k : MoreKinds())
        kinds.push_back(k);
    const auto stored = [](const std::string& seen) {
        const std::size_t at = seen.find("the cell's value");
        return at == std::string::npos ? seen : seen.substr(at);
    };
    const TMenuPresenter old = PickPaste();
    for (GridHost h : {GridHost::OneRecord, GridHost::Records}) {
        host_ = h;
        for (const PopupKind& kind : kinds) {
            if (kind.name == std::string("calculator editor"))
                continue;
            const std::string ctrlV = stored(InACell(kind, Then::Paste, true));
            for (Then then : {Then::MiddleButton, Then::MenuPaste}) {
                noPaste_ = false;
                EXPECT_EQ(stored(InACell(kind, then, true)), ctrlV)
                    << GridHostName(h) << ", " << kind.name << " cell, \"" << kind.typed << "\" then "
                    << kThenNames[int(then)] << " (left), Ctrl+V (right)" << (noPaste_ ? "; no 粘贴 in the menu" : "");
            }
        }
    }
    SetMenuPresenter(old);
    host_ = GridHost::OneRecord;
}

// An image combo box holding a value that is none of its items (7), given letters that match no
// item and then Tab: the value stays 7 on a form as in a cell, though on a form the letters mark
// the editor modified and Tab posts what its text stands for; nothing was chosen, so nothing is lost.
TEST_F(CharsForAnOpeningPopupTest, ImageComboLettersMatchingNoItemKeepTheValueOnAFormAsInACell)
{
    const auto fill = [](TcxImageComboBoxProperties* p) {
        for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}, std::pair{3, "three"}}) {
            TcxImageComboBoxItem* item = p->Items()->Add();
            item->SetValue(Variant(value));
            item->SetDescription(text);
        }
    };
    for (const Variant& start : {Variant(1), Variant(7)})
        for (const char* typed : {"", "x", "xq"}) {
            auto* e = new TcxImageComboBox(form);
            fill(e->Properties());
            e->SetParent(form);
            e->SetBounds(10, 10, 200, 24);
            e->SetEditValue(start);
            EXPECT_TRUE(Activate(form));
            e->InnerTextEditControl()->SetFocus();
            SpinUntil([&] { return e->InnerTextEditControl()->Focused(); });
            TypeToFocus(typed);
            if (e->DroppedDown())
                KeyToFocus(Qt::Key_Escape);
            KeyToFocus(Qt::Key_Tab);
            const std::string onForm = VarToStr(e->EditValue());
            e->Free();
            Turn();

            const Cell cell = NewGridOnACell(
                form, GridHost::OneRecord,
                [&] {
                    TcxEditorRow* r = AddKindRow<TcxImageComboBoxProperties>(grid, "image");
                    fill(static_cast<TcxImageComboBoxProperties*>(r->Properties()->EditProperties()));
                    return r;
                },
                start);
            if (*typed == 0)
                KeyToFocus(Qt::Key_F2);
            TypeToFocus(typed);
            if (auto* d = dynamic_cast<TcxCustomDropDownEdit*>(grid->GetInplaceEditor()); d && d->DroppedDown())
                KeyToFocus(Qt::Key_Escape);
            KeyToFocus(Qt::Key_Tab);
            const std::string inCell = VarToStr(cell.row->Properties()->EditContainer()->GetValue(cell.record));
            EXPECT_EQ(onForm, VarToStr(start)) << "start " << VarToStr(start) << ", typed \"" << typed << "\" then Tab, on a form";
            EXPECT_EQ(inCell, VarToStr(start)) << "start " << VarToStr(start) << ", typed \"" << typed << "\" then Tab, in a cell";
        }
}


// An input method's word of the whole text as the first thing a cell gets, before any key: the
// cell's editor opens for it and it goes where the same text typed key by key goes.
bool WordFirstSplits(const std::string& kind)
{
    return kind == "popup editor with a lent panel" || kind == "BLOB editor (picture)" || kind == "calculator editor";
}

TEST_F(CharsForAnOpeningPopupTest, InACellAWordBeforeAnyKeyLeavesWhatItsKeysLeave)
{
    std::vector<PopupKind> kinds = Kinds();
    for (PopupKind& k : MoreKinds())
        kinds.push_back(k);
    for (const PopupKind& kind : kinds) {
        if (WordFirstSplits(kind.name))
            continue;
        const std::string keys = InACell(kind, Then::Nothing, true);
        EXPECT_EQ(InACell(kind, Then::WholeWord, true), keys) << kind.name << " cell, \"" << kind.typed << "\": as a word (left), as keys (right)";
    }
}

// A word committed by an input method before any key, in a cell whose popup takes the focus, leaves
// what the keys leave: the lent panel's field gets "ab12" and the cell keeps 7 (the cell once stored
// the word itself, the popup showing again once closed); the picture BLOB's cell keeps 7 (it was
// emptied); the calculator's popup stays dropped after the word as after the keys.
TEST_F(CharsForAnOpeningPopupTest, InACellAWordBeforeAnyKeyForALentPanelAPictureOrACalculatorLeavesWhatItsKeysLeave)
{
    std::vector<PopupKind> kinds = Kinds();
    for (PopupKind& k : MoreKinds())
        kinds.push_back(k);
    for (const PopupKind& kind : kinds) {
        if (!WordFirstSplits(kind.name))
            continue;
        const std::string keys = InACell(kind, Then::Nothing, true);
        EXPECT_EQ(InACell(kind, Then::WholeWord, true), keys) << kind.name << " cell, \"" << kind.typed << "\": as a word (left), as keys (right)";
    }
}


// The grid in a dialog shown modally, with a Default and a Cancel button: the same, and how the
// dialog ends.
TEST_F(CharsForAnOpeningPopupTest, InACellOfAModalDialogFastEventsLeaveWhatSlowOnesLeave)
{
    MakeTheDialog();
    for (const PopupKind& kind : EveryKind())
        for (Then then : {Then::Nothing, Then::Tab, Then::Esc, Then::Enter, Then::Paste, Then::Word}) {
            std::string seen[2];
            int result[2] = {0, 0};
            for (bool slow : {true, false}) {
                testmodal::TModalAnswer answer(std::string("the dialog of the ") + kind.name, [&] {
                    seen[slow] = InACell(kind, then, slow);
                    if (dialog_->ModalResult() == mrNone)
                        dialog_->SetModalResult(mrAbort);
                });
                result[slow] = dialog_->ShowModal();
                if (grid) {
                    grid->Free();
                    grid = nullptr;
                }
                Turn();
            }
            EXPECT_EQ(seen[0] + " " + std::to_string(result[0]), seen[1] + " " + std::to_string(result[1]))
                << "dialog, " << kind.name << " cell, \"" << kind.typed << "\" then " << kThenNames[int(then)] << ": at once (left), slowly (right)";
        }
    dialog_->Free();
    dialog_ = nullptr;
}

// A program's work queued right behind the first key in a cell (a timer's handler freeing the grid,
// hiding it or moving the focus to another field): no popup is left standing, and a lent panel is
// back on its holder, whether the events came at once or slowly. What is left, in words.
const char* const kWorkNames[] = {"frees the grid",    "hides the grid",   "moves the focus",
                                  "disables the grid", "hides the editor", "disables the editor"};

std::string CharsForAnOpeningPopupTest::WorkBehindTheFirstKey(const PopupKind& kind, int work, bool slow)
{
    panelField->SetText("");
    TcxCustomDropDownEditProperties* props = nullptr;
    NewGridOnACellOf(form, GridHost::OneRecord, kind, props);
    afterFirst_ = [this, work] {
        if (work == 0 && grid) {
            grid->Free();
            grid = nullptr;
        } else if (work == 1 && grid) {
            grid->SetVisible(false);
        } else if (work == 2) {
            other->SetFocus();
        } else if (work == 3 && grid) {
            grid->SetEnabled(false);
        } else if (work >= 4 && grid && grid->GetInplaceEditor()) {
            if (work == 4)
                grid->GetInplaceEditor()->SetVisible(false);
            else
                grid->GetInplaceEditor()->SetEnabled(false);
        }
    };
    // While the popup stands: the program's work is done where the burst is looked at.
    std::function<void()> look = [] {};
    if (whileStanding_) {
        look = afterFirst_;
        afterFirst_ = nullptr;
    }
    if (FocusOrFail())
        Burst(kind.typed, Then::Nothing, look, slow);
    afterFirst_ = nullptr;
    for (int i = 0; i < 20; ++i)
        Turn();
    std::string left = cxPopupWindowCount() == 0 ? "no popup" : "a popup standing";
    left += panel->Parent() == holder ? ", the panel on its holder"
                                      : std::string(", the panel on ") + (panel->Parent() ? panel->Parent()->ClassName() : "nothing");
    if (grid && grid->GetIsEditing())
        grid->CancelEdit();
    EndWatch();
    if (grid) {
        if (auto* p = dynamic_cast<TcxPopupEditProperties*>(props))
            p->SetPopupControl(nullptr);
        grid->Free();
        grid = nullptr;
    }
    panel->SetParent(holder);
    shown.clear();
    Turn();
    return left;
}

// The case the test below tells on its own.
bool WorkSplits(const std::string& kind, int work, bool slow)
{
    return kind == "popup editor with a lent panel" && work == 1 && !slow;
}

TEST_F(CharsForAnOpeningPopupTest, AProgramsWorkRightBehindTheFirstKeyInACellLeavesNoPopupAndThePanelBack)
{
    std::vector<PopupKind> kinds = Kinds();
    for (PopupKind& k : MoreKinds())
        kinds.push_back(k);
    for (int work = 0; work < 3; ++work)
        for (const PopupKind& kind : kinds)
            for (bool slow : {true, false})
                if (!WorkSplits(kind.name, work, slow)) {
                    EXPECT_EQ(WorkBehindTheFirstKey(kind, work, slow), "no popup, the panel on its holder")
                        << kind.name << " cell, the program " << kWorkNames[work] << (slow ? ", slowly" : ", at once");
                }
}

// A program that hides the grid right behind the key that opens a lent panel's popup in a cell, the
// events coming at once: the queued show finds the editor hidden and shows nothing, and the panel
// it was lent goes back to its holder on the form, as it does slowly when the popup closes.
TEST_F(CharsForAnOpeningPopupTest, AProgramHidingTheGridRightBehindTheKeyOfALentPanelGivesThePanelBack)
{
    std::vector<PopupKind> kinds = Kinds();
    for (PopupKind& k : MoreKinds())
        kinds.push_back(k);
    for (int work = 0; work < 3; ++work)
        for (const PopupKind& kind : kinds)
            for (bool slow : {true, false})
                if (WorkSplits(kind.name, work, slow)) {
                    EXPECT_EQ(WorkBehindTheFirstKey(kind, work, slow), "no popup, the panel on its holder")
                        << kind.name << " cell, the program " << kWorkNames[work] << (slow ? ", slowly" : ", at once");
                }
}

// A program that disables the grid, or hides or disables the cell's editor, right behind the key
// that opens the popup; and every work of the table while the popup stands: no popup is left and
// a lent panel is back on its holder.
TEST_F(CharsForAnOpeningPopupTest, AProgramsOtherWorkBehindTheKeyOrWhileThePopupStandsLeavesNoPopupAndThePanelBack)
{
    std::vector<PopupKind> kinds = Kinds();
    for (PopupKind& k : MoreKinds())
        kinds.push_back(k);
    for (bool whileStanding : {false, true}) {
        whileStanding_ = whileStanding;
        for (int work = whileStanding ? 0 : 3; work < 6; ++work)
            for (const PopupKind& kind : kinds)
                for (bool slow : {true, false}) {
                    EXPECT_EQ(WorkBehindTheFirstKey(kind, work, slow), "no popup, the panel on its holder")
                        << kind.name << " cell, the program " << kWorkNames[work]
                        << (whileStanding ? " while the popup stands" : " right behind the key")
                        << (slow ? ", slowly" : ", at once");
                }
    }
    whileStanding_ = false;
}

// A paste of the whole text (Ctrl+V, Shift+Insert) as the first thing a closed cell gets opens its
// editor and goes where the same text typed goes; in a grid of one record and one of many, and the
// input method's word beside it.
TEST_F(CharsForAnOpeningPopupTest, InACellAPasteBeforeAnyKeyLeavesWhatItsKeysLeave)
{
    std::vector<PopupKind> kinds = Kinds();
    for (PopupKind& k : MoreKinds())
        kinds.push_back(k);
    for (GridHost host : {GridHost::OneRecord, GridHost::Records}) {
        host_ = host;
        for (const PopupKind& kind : kinds) {
            const std::string keys = InACell(kind, Then::Nothing, true);
            for (Then road : {Then::WholePaste, Then::WholeShiftInsert, Then::WholeWord}) {
                EXPECT_EQ(InACell(kind, road, true), keys)
                    << kind.name << (host == GridHost::OneRecord ? " cell of one record" : " cell of many records")
                    << ", \"" << kind.typed << "\": " << kThenNames[int(road)] << " (left), as keys (right)";
            }
        }
    }
    host_ = GridHost::OneRecord;
}

// A picture BLOB focused on a form refuses text given at once by every road: its value stays.
TEST_F(CharsForAnOpeningPopupTest, OnAFormAPictureBlobKeepsItsValueByEveryRoadOfText)
{
    for (const PopupKind& kind : MoreKinds()) {
        if (std::string(kind.name) != "BLOB editor (picture)")
            continue;
        for (Then road : {Then::Nothing, Then::WholePaste, Then::WholeShiftInsert, Then::WholeWord, Then::Paste}) {
            const std::string seen = OnAForm(kind, road, true);
            EXPECT_NE(seen.find("value once closed 7"), std::string::npos) << kThenNames[int(road)] << ": " << seen;
        }
    }
}

// An image combo box holding a value none of its items has (7), given letters that match no item
// and left by Tab, Enter or a click on another field: the value stays 7, on a form as in a cell.
// Cutting the whole text of an item (Ctrl+X) and leaving empties it.
TEST_F(CharsForAnOpeningPopupTest, ImageComboUnknownValueKeptByEveryWayOfLeavingAndCutGivesNull)
{
    const auto fill = [](TcxImageComboBoxProperties* p) {
        for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
            TcxImageComboBoxItem* item = p->Items()->Add();
            item->SetValue(Variant(value));
            item->SetDescription(text);
        }
    };
    enum Leave { ByTab, ByEnter, ByClick };
    const char* const leaveNames[] = {"Tab", "Enter", "a click on another field"};
    const auto leave = [this](Leave how) {
        if (how == ByTab)
            KeyToFocus(Qt::Key_Tab);
        else if (how == ByEnter)
            KeyToFocus(Qt::Key_Return);
        else
            ClickAt(other, TPoint{other->Width() / 2, other->Height() / 2});
        Turn();
    };
    struct Case {
        Variant start;
        const char* typed;   // "^X": select all and cut
        const char* expected;
    };
    const Case cases[] = {{Variant(7), "x", "7"}, {Variant(7), "xq", "7"}, {Variant(1), "^X", ""}};
    for (const Case& c : cases)
        for (Leave how : {ByTab, ByEnter, ByClick}) {
            const auto give = [&] {
                if (std::string(c.typed) == "^X") {
                    KeyToFocus(Qt::Key_A, Qt::ControlModifier);
                    KeyToFocus(Qt::Key_X, Qt::ControlModifier);
                } else {
                    TypeToFocus(c.typed);
                }
            };
            const std::string expected = *c.expected ? c.expected : "Null";
            auto* e = new TcxImageComboBox(form);
            fill(e->Properties());
            e->SetParent(form);
            e->SetBounds(10, 10, 200, 24);
            e->SetEditValue(c.start);
            EXPECT_TRUE(Activate(form));
            e->InnerTextEditControl()->SetFocus();
            SpinUntil([&] { return e->InnerTextEditControl()->Focused(); });
            give();
            if (e->DroppedDown())
                KeyToFocus(Qt::Key_Escape);
            leave(how);
            const Variant formValue = e->EditValue();
            const std::string onForm = VarIsNull(formValue) ? std::string("Null") : VarToStr(formValue);
            e->Free();
            Turn();

            const Cell at = NewGridOnACell(
                form, GridHost::OneRecord,
                [&] {
                    TcxEditorRow* r = AddKindRow<TcxImageComboBoxProperties>(grid, "image");
                    fill(static_cast<TcxImageComboBoxProperties*>(r->Properties()->EditProperties()));
                    return r;
                },
                c.start);
            if (std::string(c.typed) == "^X")
                KeyToFocus(Qt::Key_F2);
            give();
            if (auto* d = dynamic_cast<TcxCustomDropDownEdit*>(grid->GetInplaceEditor()); d && d->DroppedDown())
                KeyToFocus(Qt::Key_Escape);
            leave(how);
            const Variant cell = at.row->Properties()->EditContainer()->GetValue(at.record);
            const std::string inCell = VarIsNull(cell) ? std::string("Null") : VarToStr(cell);
            EXPECT_EQ(onForm, expected) << "start " << VarToStr(c.start) << ", \"" << c.typed << "\" then " << leaveNames[how] << ", on a form";
            EXPECT_EQ(inCell, expected) << "start " << VarToStr(c.start) << ", \"" << c.typed << "\" then " << leaveNames[how] << ", in a cell";
        }
}

// The program's SelText and a text dropped on a focused drop-down on a form keep the paste's rule:
// the text goes into the editor's own field, not into the popup's field; a memo BLOB's goes into its
// memo, and a picture BLOB refuses it, its value untouched. A drop falls where the user sees the
// text: on a BLOB, whose field takes no room, that is the editor itself.
void CharsForAnOpeningPopupTest::GiveToAFocusedEditor(bool memoDropOnly)
{
    std::vector<PopupKind> kinds = Kinds();
    for (PopupKind& k : MoreKinds())
        kinds.push_back(k);
    other->DragMode = dmAutomatic;
    for (const PopupKind& kind : kinds)
        for (bool dropped : {false, true}) {
            const bool memo = kind.name == std::string("BLOB editor (memo)");
            const bool picture = kind.name == std::string("BLOB editor (picture)");
            if (memoDropOnly != (memo && dropped))
                continue;
            panelField->SetText("");
            TcxCustomDropDownEdit* e = kind.make(form);
            kind.setUp(e->Properties());
            e->SetParent(form);
            e->SetBounds(10, 10, 200, 24);
            if (picture)
                e->SetEditValue(Variant(std::string("7")));
            EXPECT_TRUE(Activate(form));
            e->InnerTextEditControl()->SetFocus();
            SpinUntil([&] { return e->InnerTextEditControl()->Focused(); });
            standing = e;
            // Given from the queue, and looked at by the watch that closes a popup it shows (whose
            // own loop would otherwise hold the test).
            int left = 1;
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    --left;
                    if (dropped) {
                        other->SetText(kind.typed);
                        other->SelectAll();
                        // Where the user sees the text: the field, or the editor itself where
                        // the field takes no room (a BLOB paints its word or icon).
                        QWidget* field = e->InnerTextEditControl()->Peer();
                        QWidget* onto = field->width() > 0 ? field : static_cast<QWidget*>(e->Peer());
                        const QPoint at(field->width() > 0 ? 2 : onto->width() / 3, onto->height() / 2);
                        QTest::mousePress(other->Box()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
                        QTest::mouseMove(onto, at - QPoint(1, 0));
                        QTest::mouseMove(onto, at);
                        QTest::mouseRelease(onto, Qt::LeftButton, {}, at);
                    } else {
                        e->SetSelText(kind.typed);
                    }
                },
                Qt::QueuedConnection);
            std::string field, inPopup, value;
            looked_ = false;
            turns_ = 0;
            reopened = false;
            watching_ = true;
            left_ = &left;
            look_ = [&] {
                field = FieldText(e);
                inPopup = kind.popupText(e);
                value = VarToStr(e->EditValue());
                if (dropped && kind.name == std::string("BLOB editor (memo)"))
                    inPopup += "|value " + VarToStr(e->EditValue()) + "|source " + other->Text() + (e->DroppedDown() ? "|dropped" : "|closed");
            };
            QMetaObject::invokeMethod(qApp, [this] { Watch(); }, Qt::QueuedConnection);
            SpinUntil([&] { return looked_; });
            left_ = nullptr;
            EndWatch();
            if (e->DroppedDown())
                e->SetDroppedDown(false);
            Turn();
            standing = nullptr;
            if (auto* p = dynamic_cast<TcxPopupEditProperties*>(e->Properties()))
                p->SetPopupControl(nullptr);
            e->Free();
            Turn();
            const std::string road = std::string(kind.name) + (dropped ? ", a drop" : ", SelText");
            if (memo) {
                // The memo BLOB's field holds no text: what is given goes to its memo, as a paste's does.
                EXPECT_EQ(inPopup.substr(0, 4), kind.typed) << road << ": the memo (" << inPopup << ")";
            } else if (picture) {
                // A picture holds no text: it refuses it, as it refuses a paste, its value untouched.
                EXPECT_EQ(value, "7") << road << ": the value";
                EXPECT_EQ(field, "7") << road << ": the field";
            } else if (kind.name == std::string("calculator editor")) {
                EXPECT_NE(field.find("12"), std::string::npos) << road << ": the field " << field;
            } else if (kind.name == std::string("popup editor with a lent panel") || kind.name == std::string("combo box") ||
                       kind.name == std::string("MRU editor")) {
                EXPECT_EQ(field, kind.typed) << road << ": the field";
                EXPECT_EQ(inPopup, "") << road << ": the popup's field";
            }
        }
}

// Every kind but the memo BLOB's drop: no crash, and the text in the editor's field (a picture
// BLOB keeps its value).
TEST_F(CharsForAnOpeningPopupTest, AProgramsSelTextAndADropOnAFocusedEditorGoIntoItsField)
{
    GiveToAFocusedEditor(false);
}

// A text dropped on a focused memo BLOB on a form goes into its memo, as the program's SelText, a
// paste and the same letters typed do (without the focus it is refused, the value kept:
// EditListGivenTextBesideTypingTest.AnEditorWhoseTextCannotBeEditedRefusesATextDrop).
TEST_F(CharsForAnOpeningPopupTest, ATextDroppedOnAFocusedMemoBlobGoesToItsMemoAsItsPasteDoes)
{
    GiveToAFocusedEditor(true);
}

// The same paste before any key in a cell of a grid on a dialog shown modally, with a Default and a
// Cancel button: it goes where the keys go, and the dialog ends as it ends after the keys.
TEST_F(CharsForAnOpeningPopupTest, InACellOfAModalDialogAPasteBeforeAnyKeyLeavesWhatItsKeysLeave)
{
    MakeTheDialog();
    for (const PopupKind& kind : EveryKind()) {
        const auto run = [&](Then road) {
            std::string seen;
            testmodal::TModalAnswer answer(std::string("the dialog of the ") + kind.name, [&] {
                seen = InACell(kind, road, true);
                if (dialog_->ModalResult() == mrNone)
                    dialog_->SetModalResult(mrAbort);
            });
            const int result = dialog_->ShowModal();
            if (grid) {
                grid->Free();
                grid = nullptr;
            }
            Turn();
            return seen + " " + std::to_string(result);
        };
        const std::string keys = run(Then::Nothing);
        for (Then road : {Then::WholePaste, Then::WholeShiftInsert, Then::WholeWord}) {
            EXPECT_EQ(run(road), keys) << "dialog, " << kind.name << " cell, \"" << kind.typed << "\": " << kThenNames[int(road)]
                                       << " (left), as keys (right)";
        }
    }
    dialog_->Free();
    dialog_ = nullptr;
}

} // namespace chars_for_an_opening_popup
