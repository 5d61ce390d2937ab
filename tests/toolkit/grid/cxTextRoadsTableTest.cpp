// One text gives one value by every road. Every editor kind that takes typed text, a table of texts
// a Chinese user enters (amounts with group separators, dates in the forms they are written and at
// the years 1 to 9999, full-width digits and signs, ideographs, control characters, over-long
// texts, numbers with an exponent) and every road a text takes (typed keys; an input method's
// commit whole, a character at a time or a word at a time; Ctrl+V, Shift+Insert, the middle button and the field menu's 粘贴; the
// word an input method commits after the focus left; the host program's PasteFromClipboard,
// SelText and EditValue while the editor is open), on
// a form, in place in a vertical grid's cell (of one record and of many) and as a filter builder's value: what is stored is
// what the reference road stores (the whole text pasted, read once), and one Ctrl+Z after a text
// the user (or the program on the user's behalf) gave at once gives back the text before it.
#include "tests/common/FocusKeys.h"
#include "tests/common/RoadSample.h"
#include "tests/common/TestPictures.h"
#include "tests/common/TestNames.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"
#include "tests/toolkit/grid/TextKindsInPlaceTest.h"

#include "platform/rtl/Locale.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include "toolkit/core/cxFormats.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxMRUEdit.h"
#include "toolkit/grid/cxFilterControl.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <type_traits>

using namespace fbtest;

namespace {

using Roads = InPlaceRoads;
// The user's roads, then the host program's own calls on the open editor: its paste and its
// SelText on the user's behalf, and the value it sets.
enum Road : int {
    ByKeys = Roads::ByKeys, ByOneCommit = Roads::ByOneCommit, ByCommitEach = Roads::ByCommitEach,
    ByCommitWords = Roads::ByCommitWords, ByPaste = Roads::ByPaste, ByShiftInsert = Roads::ByShiftInsert,
    ByMiddleButton = Roads::ByMiddleButton, ByMenuPaste = Roads::ByMenuPaste,
    ByLateCommit, ByProgramPaste, ByProgramSelText, ByProgramEditValue
};
constexpr Road kRoads[] = {ByKeys,         ByOneCommit,      ByCommitEach,       ByCommitWords,
                           ByPaste,        ByShiftInsert,    ByMiddleButton,     ByMenuPaste,
                           ByLateCommit,   ByProgramPaste,   ByProgramSelText,   ByProgramEditValue};
// The reference: the whole text pasted into the emptied field and read once.
constexpr Road kReference = ByPaste;

const char* RoadName(Road road)
{
    switch (road) {
    case ByLateCommit: return "a word committed after the focus left";
    case ByProgramPaste: return "the program's PasteFromClipboard";
    case ByProgramSelText: return "the program's SelText";
    case ByProgramEditValue: return "the program's EditValue";
    default: return Roads::RoadName(Roads::TextRoad(road));
    }
}

// Roads that give the text in one action: one Ctrl+Z takes all of it back. The others give it in
// pieces (keys; an input method's commits a character or a word at a time), each piece judged on
// its own: they store the reference's value where the kind takes the whole text, and typed keys and
// characters committed one at a time (the keys of an input method's full-width mode) store the
// same wherever.
bool GivesAtOnce(Road road) { return road != ByKeys && road != ByCommitEach && road != ByCommitWords; }
// The program's paste and SelText act for the user, one step to undo as the user's own; a value
// the program sets is not the user's change.
bool IsUsersChange(Road road) { return road != ByProgramEditValue; }
// The program sets no text as the value: it sets the value the reference stored.
bool GivesAValue(Road road) { return road == ByProgramEditValue; }

// What a user enters, by kind of text.
enum Texts : unsigned { Words = 1, Amounts = 2, Dates = 4, Times = 8, Digits = 16 };

struct Text {
    const char* text;
    unsigned kinds;   // which editors are given it
    bool typeable;    // a user can type it by keys (no control characters)
};

std::string LongText()
{
    std::string s;
    for (int i = 0; i < 30; ++i)
        s += "电表0123456789";
    return s;
}

const std::string kLong = LongText();

const Text kTexts[] = {
    {"电表读数", Words | Amounts | Dates | Digits, true},
    {"Meter 12", Words, true},
    {"a\tb\x01" "c", Words | Digits, false},
    {kLong.c_str(), Words | Amounts | Digits, true},
    {"1,234.50", Words | Amounts, true},
    {"1，234。50", Amounts, true},
    {"12,345", Amounts | Digits, true},
    {"－42", Amounts | Digits, true},
    {"１２。５", Amounts, true},
    {"１２３４５", Amounts | Digits, true},
    {"1e3", Amounts, true},
    {"2.5E-2", Amounts, true},
    {"２．５ｅ－２", Amounts, true},
    {"2024-3-5", Dates, true},
    {"24/3/5", Dates, true},
    {"24年3月5日", Dates, true},
    {"2024.3.5", Dates, true},
    {"２０２４－０３－０５", Dates, true},
    {"0001-01-01", Dates, true},
    {"0099-12-31", Dates, true},
    {"0100-01-01", Dates, true},
    {"0999-12-31", Dates, true},
    {"1000-01-01", Dates, true},
    {"9999-12-31", Dates, true},
    {"09:15", Times, true},
    {"０９：１５", Times, true},
};

// An editor kind: the editor on a form, its properties as a row's (a value type for the row's
// data), how both are set up, and the texts it is given.
struct Kind {
    const char* name;
    std::function<TcxCustomTextEdit*(TComponent*)> make;
    TcxCustomEditPropertiesClass properties;
    const char* valueType;
    unsigned texts;
    std::function<void(TcxCustomEditProperties*)> setUp;
    // A number: a typed "," is its decimal key, where a text given at once has group separators.
    bool number = false;
    // In a grid's cell the key that opens the editor goes to its popup, not to its field.
    bool firstKeyToPopup = false;
    // The value the editor holds before it is given a text (all of it selected).
    Variant initial = Variant();
    // Texts the kind is not given.
    std::vector<std::string> notGiven = {};
};

template <class E>
struct Of {
    using Properties = std::remove_pointer_t<decltype(std::declval<E>().Properties())>;
    static TcxCustomTextEdit* Make(TComponent* owner) { return new E(owner); }
    static TcxCustomEditPropertiesClass Class() { return TcxCustomEditPropertiesClass::Of<Properties>(); }
};

#define KIND_OF(E) Of<E>::Make, Of<E>::Class()

template <class P>
std::function<void(TcxCustomEditProperties*)> With(std::function<void(P*)> f)
{
    return [f](TcxCustomEditProperties* p) { f(static_cast<P*>(p)); };
}

std::vector<Kind> Kinds()
{
    std::vector<Kind> kinds = {
        {"text", KIND_OF(TcxTextEdit), "String", Words, {}},
        {"memo", KIND_OF(TcxMemo), "String", Words, {}},
        {"hyperlink", KIND_OF(TcxHyperLinkEdit), "String", Words, {}},
        {"button", KIND_OF(TcxButtonEdit), "String", Words, {}},
        {"combo", KIND_OF(TcxComboBox), "String", Words,
         With<TcxComboBoxProperties>([](TcxComboBoxProperties* p) { p->SetImmediateDropDown(false); })},
        {"mru", KIND_OF(TcxMRUEdit), "String", Words, {}},
        {"popup", KIND_OF(TcxPopupEdit), "String", Words, {}, false, true},
        {"mask 0000-00", KIND_OF(TcxMaskEdit), "String", Digits, With<TcxMaskEditProperties>([](TcxMaskEditProperties* p) {
             p->SetMaskKind(emkStandard);
             p->SetEditMask("0000-00;1;_");
         })},
        {"mask \\d{3}-\\d{2}", KIND_OF(TcxMaskEdit), "String", Digits,
         With<TcxMaskEditProperties>([](TcxMaskEditProperties* p) {
             p->SetMaskKind(emkRegExprEx);
             p->SetEditMask("\\d{3}-\\d{2}");
         })},
        {"mask [0-9]+(\\.[0-9]{1,2})?", KIND_OF(TcxMaskEdit), "String", Digits | Amounts,
         With<TcxMaskEditProperties>([](TcxMaskEditProperties* p) {
             p->SetMaskKind(emkRegExpr);
             p->SetEditMask("[0-9]+(\\.[0-9]{1,2})?");
         })},
        {"integer spin", KIND_OF(TcxSpinEdit), "Integer", Amounts | Digits,
         With<TcxSpinEditProperties>([](TcxSpinEditProperties* p) { p->SetValueType(vtInt); }), true},
        {"float spin", KIND_OF(TcxSpinEdit), "Float", Amounts | Digits,
         With<TcxSpinEditProperties>([](TcxSpinEditProperties* p) { p->SetValueType(vtFloat); }), true},
        {"currency", KIND_OF(TcxCurrencyEdit), "Float", Amounts | Digits, {}, true},
        {"calculator", KIND_OF(TcxCalcEdit), "Float", Amounts | Digits, {}, true},
        {"time", KIND_OF(TcxTimeEdit), "DateTime", Times, {}},
        {"date", KIND_OF(TcxDateEdit), "DateTime", Dates, {}},
        {"date mask", KIND_OF(TcxDateEdit), "DateTime", Dates,
         With<TcxDateEditProperties>([](TcxDateEditProperties* p) { p->SetInputKind(ikMask); })},
    };
    for (Kind& kind : kinds) {
        const std::string type = kind.valueType;
        if (type == "DateTime")
            kind.initial = std::string(kind.name) == "time" ? Variant::FromDate(rtl::EncodeTime(10, 30, 0, 0))
                                                            : Variant::FromDate(rtl::EncodeDate(2024, 3, 13));
        else if (type == "String")
            kind.initial = Variant(std::string(std::string(kind.name).rfind("mask", 0) == 0 ? "12345" : "原值"));
        else
            kind.initial = Variant(7);
    }
    return kinds;
}

std::string Shown(const Variant& v)
{
    if (v.IsNull() || v.IsEmpty())
        return "(null)";
    if (VarType(v) == varDate) {
        std::ostringstream o;
        o.precision(12);
        o << "date " << v.ToDate();
        return o.str();
    }
    if (VarIsNumeric(v)) {
        std::ostringstream o;
        o.precision(15);
        o << v.ToDouble();
        return o.str();
    }
    const QString t = QString::fromStdString(VarToStr(v));
    return "\"" + (t.size() > 40 ? (t.left(36) + "...").toStdString() + std::to_string(t.size()) : t.toStdString()) + "\"";
}

class TextRoadsTable : public TextKindsInPlaceTest {
protected:
    static bool Takes(const Kind& kind, const Text& text)
    {
        return (kind.texts & text.kinds) != 0 &&
               std::find(kind.notGiven.begin(), kind.notGiven.end(), text.text) == kind.notGiven.end();
    }

    // A text given by a road; the program's EditValue is the value the reference stored instead.
    void Give(TcxCustomTextEdit* e, const QString& t, Road road)
    {
        switch (road) {
        case ByLateCommit: {
            // Composed in the field; the focus leaves before the input method commits it there.
            TestInputMethod im(TestInputMethod::DropsLater);
            im.Compose(t);
            const QPointer<QWidget> field = Roads::Field(e);
            try {
                other->InnerEdit()->GetControl()->SetFocus();
                vcl::DrainPostedMessages();
            } catch (const Exception&) {
                // The editor keeps the focus (its text does not read): the word comes in time.
            }
            EXPECT_TRUE(field) << "the field went before its word came";
            if (field) {
                QInputMethodEvent ev;
                ev.setCommitString(t);
                QCoreApplication::sendEvent(field, &ev);
            }
            break;
        }
        case ByProgramPaste:
            Clipboard()->SetAsText(t.toStdString());
            e->PasteFromClipboard();
            break;
        case ByProgramSelText: e->SetSelText(t.toStdString()); break;
        case ByProgramEditValue: e->SetEditValue(referenceValue); break;
        default: Roads::Give(e, t, Roads::TextRoad(road)); return;
        }
        vcl::DrainPostedMessages();
    }
    Variant referenceValue;

    // The field of an editor, focused, emptied and all selected, given a text by one road; what the
    // field then shows, and (for a text given at once) whether one Ctrl+Z gave back the text before.
    struct Given {
        std::string shown;
        bool undone = true;
    };
    Given GiveTo(TcxCustomTextEdit* e, const Text& text, Road road)
    {
        Given g;
        const std::string before = FieldText(e);
        g.shown = before;
        const QString t = QString::fromUtf8(text.text);
        if (t.isEmpty())
            return g;   // nothing given: the value the editor keeps
        const int start = e->SelStart(), length = e->SelLength();
        Give(e, t, road);
        g.shown = FieldText(e);
        if (GivesAtOnce(road) && IsUsersChange(road) && g.shown != before && e->IsEditFocused()) {
            Roads::UndoBy(e, Roads::ByCtrlZ);
            g.undone = FieldText(e) == before;
            // Given again over the same selection, as the user would, for the value.
            e->SetSelection(start, length);
            Give(e, t, road);
        }
        return g;
    }
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
    }
    void FocusField(TcxCustomTextEdit* e)
    {
        e->InnerEdit()->GetControl()->SetFocus();
        ASSERT_TRUE(SpinUntil([&] { return e->InnerEdit()->GetControl()->Focused(); }));
    }

    // ---- a form: the editor stands on its own
    Variant OnAForm(const Kind& kind, const Text& text, Road road, Given& g)
    {
        TcxCustomTextEdit* e = kind.make(form);
        if (kind.setUp)
            kind.setUp(e->Properties());
        e->SetParent(form);
        e->SetBounds(10, 10, 300, dynamic_cast<TcxMemo*>(e) ? 80 : 24);
        e->SetEditValue(kind.initial);
        FocusField(e);
        e->SelectAll();
        g = GiveTo(e, text, road);
        const Variant stored = Leave(e, [&] { return e->EditValue(); });
        e->Free();
        return stored;
    }
    // The focus leaves the editor for the other field: the stored value, or what the editor's
    // refusal to let the focus go leaves in its field.
    Variant Leave(TcxCustomTextEdit* e, const std::function<Variant()>& stored)
    {
        try {
            other->InnerEdit()->GetControl()->SetFocus();
            vcl::DrainPostedMessages();
        } catch (const Exception& x) {
            return Variant("(refused: \"" + (e ? FieldText(e) : std::string()) + "\" " + x.Message + ")");
        }
        return stored();
    }

    // ---- a vertical grid's cell: the editor in place, one row for each kind
    // A row of each kind, its properties as the kind's editor on a form has them.
    static std::map<std::string, TcxEditorRow*> AddKindRows(TcxCustomVerticalGrid* to)
    {
        return AddRowsOfKinds(to, Kinds());
    }
    // `manyRecords`: a grid of records side by side, two of them, the last one focused (the value
    // read and written is the focused record's).
    void MakeGrid(bool manyRecords = false)
    {
        if (manyRecords) {
            auto* v = new TcxVirtualVerticalGrid(form);
            v->SetLayoutStyle(lsMultiRecordView);
            v->OptionsView()->SetValueWidth(150);
            grid = v;
        } else {
            grid = new TcxVerticalGrid(form);
        }
        grid->SetBounds(10, 10, 480, 260);
        grid->SetParent(form);
        rows = AddKindRows(grid);
        grid->DataController()->SetRecordCount(manyRecords ? 2 : 1);
        if (manyRecords)
            grid->DataController()->ChangeFocusedRowIndex(1);
        grid->HandleNeeded();
        grid->LayoutChanged();
    }
    TcxCustomTextEdit* CellEditor() { return TextKindsInPlaceTest::CellEditor(grid); }
    // The cell of the kind's row, holding the kind's initial value, its editor opened by F2 (null
    // when none opened).
    TcxCustomTextEdit* OpenCellEditor(const Kind& kind) { return OpenCell(grid, rows[kind.name], kind.initial); }
    // The focus leaves the grid: what the kind's row then holds (or what a refusal left), the
    // editor closed either way.
    Variant LeaveCell(const Kind& kind)
    {
        TcxEditorRow* row = rows[kind.name];
        const Variant stored = Leave(CellEditor(), [row] { return row->Properties()->GetValue(); });
        if (grid->GetIsEditing())
            grid->CancelEdit();
        return stored;
    }
    // The roads of typing and committing go to the grid itself: its first character (or the
    // composition) opens the cell's editor, which takes the rest. A paste goes to the editor
    // opened by F2, all of its text selected.
    Variant InAGridCell(const Kind& kind, const Text& text, Road road, Given& g)
    {
        FocusCell(grid, rows[kind.name], kind.initial);
        // F2 leaves the field as a typed key finds it (all selected, or the caret at the start
        // where the kind does not select on entry).
        GiveInPlace(grid->Peer(), Qt::Key_F2, [this] { return CellEditor(); }, kind, text, road, g);
        return LeaveCell(kind);
    }
    // A text given to a host that edits in place: typed or committed to the host, which opens its
    // editor with the first of it; or, on the roads that give a text at once, given to the editor
    // the host's own key (`opens`) opened. What the editor's field shows after it, in `g`.
    void GiveInPlace(QWidget* host, Qt::Key opens, const std::function<TcxCustomTextEdit*()>& editor, const Kind& kind,
                     const Text& text, Road road, Given& g)
    {
        if (!GivesAtOnce(road) || road == ByOneCommit) {
            TypeOrCommitTo(host, QString::fromUtf8(text.text), road);
            if (TcxCustomTextEdit* e = editor())
                g.shown = FieldText(e);
            return;
        }
        QTest::keyClick(host, opens);
        vcl::DrainPostedMessages();
        TcxCustomTextEdit* e = editor();
        EXPECT_NE(e, nullptr) << kind.name << ": " << QKeySequence(opens).toString().toStdString() << " opened no editor";
        if (e)
            g = GiveTo(e, text, road);
    }
    // A text typed by keys or committed by an input method (whole, a character or a word at a
    // time) to a host, which opens its editor with the first of it.
    static void TypeOrCommitTo(QWidget* to, const QString& t, Road road)
    {
        switch (road) {
        case ByKeys:
            for (QChar c : t)
                QTest::sendKeyEvent(QTest::Click, to, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
            break;
        case ByOneCommit: Ime(to, {}, t); break;
        default: {
            const int word = road == ByCommitEach ? 1 : 2;
            for (int i = 0; i < t.size(); i += word) {
                Ime(to, "x", {});
                Ime(to, {}, t.mid(i, word));
            }
            break;
        }
        }
        vcl::DrainPostedMessages();
    }
    // An input method's event, to the focus widget of the moment (as Qt sends it), else to `to`.
    static void Ime(QWidget* to, const QString& preedit, const QString& commit)
    {
        QInputMethodEvent ev(preedit, {});
        ev.setCommitString(commit);
        QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : to, &ev);
        vcl::DrainPostedMessages();
    }

    // ---- the filter builder: a condition on the host grid's row of the kind, its value edited
    void MakeBuilder()
    {
        host = new HostGrid(form);
        AddKindRows(host);
        builder = new TcxFilterControl(form);
        builder->SetBounds(0, 0, 480, 260);
        builder->SetParent(form);
        builder->HandleNeeded();
        builder->SetLinkComponent(host);
    }
    bool Filterable(const Kind& kind)
    {
        return FilterEditsController()->FindHelper(kind.properties.Meta()) != nullptr;
    }
    TcxCustomTextEdit* ValueEditor() { return dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor()); }
    // A condition on the host's row `index` (of the kind), its operator equality or likeness,
    // holding the kind's initial value, which has the focus with its editor not open; null when the
    // builder made no condition.
    TcxConditionViewInfo* FocusFilterValue(int index, const Kind& kind)
    {
        return FocusConditionValue(builder, index, kind.initial);
    }
    // The focused value's editor opened by Enter (null when none opened).
    TcxCustomTextEdit* OpenFilterValueEditor()
    {
        QTest::keyClick(builder->Peer(), Qt::Key_Return);
        vcl::DrainPostedMessages();
        return ValueEditor();
    }
    // Enter takes the value (Ctrl+Enter in a memo, where Enter is a line break): the condition's
    // value then. A value the editor refuses keeps it open, and Esc gives it up: what its field
    // held, as refused.
    Variant TakeFilterValue(const Kind& kind, TcxConditionViewInfo* c)
    {
        if (TcxCustomTextEdit* e = ValueEditor()) {
            QTest::keyClick(Roads::Field(e), Qt::Key_Return,
                            dynamic_cast<TcxMemo*>(e) ? Qt::ControlModifier : Qt::NoModifier);
            vcl::DrainPostedMessages();
        }
        if (TcxCustomTextEdit* e = ValueEditor()) {
            const Variant refused("(refused: \"" + FieldText(e) + "\")");
            QTest::keyClick(Roads::Field(e), Qt::Key_Escape);
            vcl::DrainPostedMessages();
            EXPECT_EQ(builder->ValueEditor(), nullptr) << kind.name << ": Esc did not end the value's editor";
            return refused;
        }
        return c->Values()->Items(0)->Value;
    }
    Variant InTheFilterBuilder(int index, const Kind& kind, const Text& text, Road road, Given& g)
    {
        TcxConditionViewInfo* c = FocusFilterValue(index, kind);
        EXPECT_NE(c, nullptr) << kind.name << ": the builder made no condition";
        if (!c)
            return {};
        // Enter leaves the field as a typed key finds it.
        GiveInPlace(builder->Peer(), Qt::Key_Return, [this] { return ValueEditor(); }, kind, text, road, g);
        return TakeFilterValue(kind, c);
    }

    TcxCustomVerticalGrid* grid = nullptr;
    std::map<std::string, TcxEditorRow*> rows;
    HostGrid* host = nullptr;
    TcxFilterControl* builder = nullptr;

    // Plays the table's rows of the kind `k` on one host: every text (of ROAD_SAMPLE's sample, the
    // texts counted from the kind's index), each by every road, the reference road first.
    // `grid`: the host opens the editor by the first key (the popup's own key is its popup's).
    void PlayTable(int k, const std::function<Variant(int, const Kind&, const Text&, Road, Given&)>& on,
                   bool grid = false)
    {
        const std::vector<Kind> kinds = Kinds();
        const Text nothing{"", 0, true};
        const Kind& kind = kinds[std::size_t(k)];
        Given none;
        const std::string untouched = Shown(on(k, kind, nothing, kReference, none));
        const int count = int(std::count_if(std::begin(kTexts), std::end(kTexts), [&](const Text& t) { return Takes(kind, t); }));
        int taken = 0;
        for (const Text& text : kTexts) {
            if (!Takes(kind, text) || !testsample::InRoadSample(taken++, count, k))
                continue;
            const std::string row = std::string(kind.name) + " \"" + Short(text.text) + "\" by ";
            Given ref;
            referenceValue = on(k, kind, text, kReference, ref);
            const std::string reference = Shown(referenceValue);
            const bool refused = reference.rfind("\"(refused", 0) == 0;
            EXPECT_TRUE(ref.undone) << row << "the reference road: one Ctrl+Z did not give the text back";
            // Where the kind takes nothing of the whole text, its pieces are texts of their own.
            const bool takenWhole = reference != untouched;
            const bool keypad = kind.number && (QString::fromUtf8(text.text).contains(u',') ||
                                                QString::fromUtf8(text.text).contains(QChar(0xFF0C)));
            std::string typed;
            for (Road road : kRoads) {
                if (road == kReference || (GivesAValue(road) && refused) || (road == ByKeys && !text.typeable) ||
                    (road == ByKeys && grid && kind.firstKeyToPopup))
                    continue;
                Given g;
                const std::string stored = Shown(on(k, kind, text, road, g));
                const std::string trace = row + RoadName(road) + " (shown \"" + Short(g.shown.c_str()) +
                                          "\", untouched " + untouched + ")";
                const bool keys = road == ByKeys || road == ByCommitEach;
                // A late word that does not read is no refusal: the user is elsewhere. It stays in
                // the field for the user to finish there, and the value stays. (Where the focus
                // could not leave, the word came in time and is refused as the reference.)
                const std::string& expected =
                    road == ByLateCommit && refused && stored.rfind("\"(refused", 0) != 0 ? untouched : reference;
                if (GivesAtOnce(road) || (takenWhole && !(keys && keypad))) {
                    EXPECT_EQ(stored, expected) << trace << " stored " << stored << ", expected " << expected;
                }
                // Typed keys and characters committed one at a time are the same keys.
                if (road == ByKeys) {
                    typed = stored;
                } else if (road == ByCommitEach && text.typeable && !(grid && kind.firstKeyToPopup)) {
                    EXPECT_EQ(stored, typed) << trace << " stored " << stored << ", typed " << typed;
                }
                EXPECT_TRUE(g.undone) << trace << ": one Ctrl+Z did not give the text back";
            }
        }
    }
    static std::string Short(const char* text)
    {
        const QString t = QString::fromUtf8(text);
        return t.size() > 16 ? (t.left(12) + "...").toStdString() : t.toStdString();
    }
};

// One test per kind and host, so that the table spreads over the cores and the shards.
class TextRoads : public TextRoadsTable, public ::testing::WithParamInterface<int> {};

TEST_P(TextRoads, OnAForm)
{
    ASSERT_TRUE(Activate(form));
    PlayTable(GetParam(), [this](int, const Kind& kind, const Text& text, Road road, Given& g) {
        return OnAForm(kind, text, road, g);
    });
}

TEST_P(TextRoads, InAVerticalGridsCell)
{
    MakeGrid();
    ASSERT_TRUE(Activate(form));
    PlayTable(GetParam(), [this](int, const Kind& kind, const Text& text, Road road, Given& g) {
        return InAGridCell(kind, text, road, g);
    }, true);
}

// The same in a grid of many records side by side, in the focused one.
TEST_P(TextRoads, InACellOfManyRecords)
{
    MakeGrid(true);
    ASSERT_TRUE(Activate(form));
    PlayTable(GetParam(), [this](int, const Kind& kind, const Text& text, Road road, Given& g) {
        return InAGridCell(kind, text, road, g);
    }, true);
}

TEST_P(TextRoads, AsAFilterBuildersValue)
{
    MakeBuilder();
    if (!Filterable(Kinds()[std::size_t(GetParam())]))
        GTEST_SKIP() << "the filter builder offers no editor of this kind";
    ASSERT_TRUE(Activate(form));
    PlayTable(GetParam(), [this](int index, const Kind& kind, const Text& text, Road road, Given& g) {
        return InTheFilterBuilder(index, kind, text, road, g);
    });
}

// A value the host program gives a cell's open editor (its EditValue set while the user edits it)
// is the cell's whichever way the edit is accepted: Enter, or the focus leaving the grid.
TEST_F(TextRoadsTable, AValueTheProgramGivesAnOpenCellEditorIsTheCells)
{
    MakeGrid();
    ASSERT_TRUE(Activate(form));
    const std::map<std::string, Variant> values = {{"text", Variant(std::string("程序值"))},
                                                   {"currency", Variant(1234.5)},
                                                   {"date", Variant::FromDate(rtl::EncodeDate(2025, 1, 2))}};
    const std::pair<const char*, std::function<void()>> accepts[] = {
        {"Enter", [] { ASSERT_TRUE(testkeys::Key(Qt::Key_Return)); }},
        {"the focus leaving", [this] { other->InnerEdit()->GetControl()->SetFocus(); }},
    };
    for (const Kind& kind : Kinds()) {
        const auto value = values.find(kind.name);
        if (value == values.end())
            continue;
        for (const auto& [how, accept] : accepts) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << how);
            TcxCustomTextEdit* e = OpenCellEditor(kind);
            ASSERT_NE(e, nullptr);
            e->SetEditValue(value->second);
            accept();
            vcl::DrainPostedMessages();
            EXPECT_EQ(Shown(rows[kind.name]->Properties()->GetValue()), Shown(value->second));
            if (grid->GetIsEditing())
                grid->CancelEdit();
        }
    }
}

// The hosts of the tables below: a form, a grid's cell, a filter builder's value.
class TextsInEveryHost : public TextRoadsTable {
protected:
    enum Host { Form, Cell, FilterValue };
    static const char* HostName(Host h) { return h == Form ? "form" : h == Cell ? "cell" : "filter value"; }
    // The kind of the table by its name, with its index there (the filter builder's row).
    static std::pair<int, Kind> KindNamed(const std::string& name, Variant initial = Variant())
    {
        const std::vector<Kind> kinds = Kinds();
        for (int k = 0; k < int(kinds.size()); ++k)
            if (kinds[std::size_t(k)].name == name) {
                Kind kind = kinds[std::size_t(k)];
                if (!initial.IsEmpty())
                    kind.initial = initial;
                return {k, kind};
            }
        ADD_FAILURE() << "no kind " << name;
        return {0, kinds[0]};
    }
    // Every host made once; the grid and the builder side by side on the form.
    void MakeHosts()
    {
        MakeGrid();
        grid->SetBounds(10, 10, 480, 120);
        MakeBuilder();
        builder->SetBounds(10, 140, 480, 130);
    }
    // The kind's editor in the host, focused with all its text selected (or null).
    TcxCustomTextEdit* OpenIn(Host h, int k, const Kind& kind, TcxConditionViewInfo*& c, TcxCustomTextEdit*& onForm)
    {
        switch (h) {
        case Form: {
            onForm = kind.make(form);
            if (kind.setUp)
                kind.setUp(onForm->Properties());
            onForm->SetParent(form);
            onForm->SetBounds(10, 10, 300, dynamic_cast<TcxMemo*>(onForm) ? 80 : 24);
            onForm->BringToFront();
            onForm->SetEditValue(kind.initial);
            FocusField(onForm);
            onForm->SelectAll();
            return onForm;
        }
        case Cell: {
            TcxCustomTextEdit* e = OpenCellEditor(kind);
            if (e)
                e->SelectAll();
            return e;
        }
        case FilterValue: {
            c = FocusFilterValue(k, kind);
            TcxCustomTextEdit* e = c ? OpenFilterValueEditor() : nullptr;
            if (e)
                e->SelectAll();
            return e;
        }
        }
        return nullptr;
    }
    // The editor left as a user leaves it: what the host then holds, shown.
    std::string CloseIn(Host h, const Kind& kind, TcxConditionViewInfo* c, TcxCustomTextEdit* onForm)
    {
        switch (h) {
        case Form: {
            const std::string stored = Shown(Leave(onForm, [&] { return onForm->EditValue(); }));
            onForm->Free();
            return stored;
        }
        case Cell: return Shown(LeaveCell(kind));
        case FilterValue: return Shown(TakeFilterValue(kind, c));
        }
        return {};
    }
    // The kind's editor in the host, opened and left untouched, then opened again and given the
    // text by the road: the undo takes the text back, and leaving then stores what leaving the
    // untouched editor stored. A filter value of a kind the builder does not filter by is passed.
    void ExpectOneUndoStep(Host h, const char* kindName, const char* text, Roads::TextRoad road, Roads::UndoRoad undo,
                           const Variant& initial = Variant())
    {
        const auto [k, kind] = KindNamed(kindName, initial);
        if (h == FilterValue && !Filterable(kind))
            return;
        const std::string name = std::string(HostName(h)) + ", " + kindName + " \"" + text + "\" by " +
                                 Roads::RoadName(road) + ", then " + Roads::UndoName(undo);
        TcxConditionViewInfo* c = nullptr;
        TcxCustomTextEdit* onForm = nullptr;
        TcxCustomTextEdit* e = OpenIn(h, k, kind, c, onForm);
        ASSERT_NE(e, nullptr) << name << ": no editor opened";
        const std::string untouched = CloseIn(h, kind, c, onForm);
        e = OpenIn(h, k, kind, c, onForm);
        ASSERT_NE(e, nullptr) << name << ": no editor opened again";
        const std::string before = FieldText(e);
        Roads::Give(e, QString::fromUtf8(text), road);
        const std::string changed = FieldText(e);
        EXPECT_NE(changed, before) << name << ": the text changed nothing";
        Roads::UndoBy(e, undo);
        EXPECT_EQ(FieldText(e), before) << name << " (changed to \"" << changed << "\")";
        EXPECT_EQ(CloseIn(h, kind, c, onForm), untouched) << name << ": the value on leaving, as left untouched";
        shown.clear();
    }
    // A refusal as the hosts tell it: the editor kept the focus, or the value before stayed. A
    // filter value's date editor has DateOnError deNull: a text that is no date there is Null.
    static bool Refused(const std::string& stored, const Kind& kind, Host h = Form)
    {
        if (h == FilterValue && std::string(kind.valueType) == "DateTime")
            return stored == "(null)";
        return stored.rfind("\"(refused", 0) == 0 || stored == Shown(kind.initial);
    }
};

// A text of the forms a Chinese user writes, pasted whole over an editor's text, is the value it
// reads, in every host alike: a date in its short, slashed, dotted, long and full-width forms and at
// the years 100 to 9999 (one before 100 refused, the value kept; Null as a filter value, whose
// DateOnError is deNull); an amount with group separators, full-width digits, point and sign (read
// whole, or refused whole: never another number); a number with an exponent (a whole number's too,
// where its value is whole).
TEST_F(TextsInEveryHost, AWholeTextPastedIsTheValueItReadsInEveryHost)
{
    MakeHosts();
    ASSERT_TRUE(Activate(form));
    const auto date = [](int y, int m, int d) { return Shown(Variant::FromDate(rtl::EncodeDate(y, m, d))); };
    const std::string refused = "refused";
    struct Row {
        const char* kind;
        const char* text;
        std::string value;   // "refused": the value kept
        bool mayRefuse;      // an amount may be refused whole
    };
    const std::vector<Row> rows = {
        {"date", "24/3/5", date(2024, 3, 5), false},          {"date", "24年3月5日", date(2024, 3, 5), false},
        {"date", "2024.3.5", date(2024, 3, 5), false},        {"date", "２０２４－０３－０５", date(2024, 3, 5), false},
        {"date", "２０２４年３月５日", date(2024, 3, 5), false}, {"date", "0100-01-01", date(100, 1, 1), false},
        {"date", "0999-12-31", date(999, 12, 31), false},     {"date", "1000-01-01", date(1000, 1, 1), false},
        {"date", "9999-12-31", date(9999, 12, 31), false},    {"date", "0001-01-01", refused, false},
        {"date", "0099-12-31", refused, false},               {"date mask", "24/3/5", date(2024, 3, 5), false},
        {"date mask", "24年3月5日", date(2024, 3, 5), false},   {"date mask", "2024.3.5", date(2024, 3, 5), false},
        {"date mask", "２０２４－０３－０５", date(2024, 3, 5), false}, {"date mask", "0100-01-01", date(100, 1, 1), false},
        {"date mask", "0999-12-31", date(999, 12, 31), false}, {"date mask", "9999-12-31", date(9999, 12, 31), false},
        {"date mask", "0099-12-31", refused, false},
        {"currency", "1,234.50", "1234.5", true},             {"currency", "1，234。50", "1234.5", true},
        {"currency", "12,345", "12345", true},                {"currency", "－42", "-42", true},
        {"currency", "１２。５", "12.5", true},                  {"currency", "１２３４５", "12345", true},
        {"float spin", "1,234.50", "1234.5", true},           {"float spin", "1，234。50", "1234.5", true},
        {"float spin", "12,345", "12345", true},              {"float spin", "－42", "-42", true},
        {"float spin", "１２。５", "12.5", true},
        {"integer spin", "12,345", "12345", true},            {"integer spin", "－42", "-42", true},
        {"integer spin", "１２３４５", "12345", true},
        {"calculator", "1,234.50", "1234.5", true},           {"calculator", "12,345", "12345", true},
        {"calculator", "１２。５", "12.5", true},
        {"currency", "1e3", "1000", false},                  {"float spin", "2.5E-2", "0.025", false},
        {"calculator", "2.5E-2", "0.025", false},            {"integer spin", "1e3", "1000", false},
        {"integer spin", "2.5E-2", refused, false},         {"currency", "２．５ｅ－２", "0.025", false},
        {"time", "０９：１５", Shown(Variant::FromDate(rtl::EncodeTime(9, 15, 0, 0))), false},
        {"mask [0-9]+(\\.[0-9]{1,2})?", "１２。５", "\"12.5\"", false},
    };
    for (Host h : {Form, Cell, FilterValue})
        for (const Row& row : rows) {
            const auto [k, kind] = KindNamed(row.kind);
            if (h == FilterValue && !Filterable(kind))
                continue;
            const std::string name = std::string(HostName(h)) + ", " + row.kind + " \"" + row.text + "\"";
            TcxConditionViewInfo* c = nullptr;
            TcxCustomTextEdit* onForm = nullptr;
            TcxCustomTextEdit* e = OpenIn(h, k, kind, c, onForm);
            ASSERT_NE(e, nullptr) << name << ": no editor opened";
            Roads::Give(e, QString::fromUtf8(row.text), Roads::ByPaste);
            const std::string shownText = FieldText(e);
            const std::string stored = CloseIn(h, kind, c, onForm);
            const bool ok = row.value == refused ? Refused(stored, kind, h)
                                                 : stored == row.value || (row.mayRefuse && Refused(stored, kind, h));
            EXPECT_TRUE(ok) << name << ": the field showed \"" << shownText << "\", stored " << stored << ", expected "
                            << row.value << (row.mayRefuse ? " or refused" : "");
            shown.clear();
        }
}

// A date of the first centuries whose last digit the user changes in place (End, Backspace, a digit
// typed or pasted): from the year 100 on the new day is stored; before it the edit is refused and
// the date kept (Null as a filter value, by its DateOnError), never read as a date of this century.
TEST_F(TextsInEveryHost, ADateOfTheFirstCenturiesEditedInPlaceKeepsItsCentury)
{
    MakeHosts();
    ASSERT_TRUE(Activate(form));
    struct Row {
        int year, month, day;
        const char* digit;
        int newDay;   // 0: refused, the date kept
    };
    const Row rows[] = {{1, 1, 1, "2", 0}, {99, 12, 31, "0", 0}, {100, 1, 10, "1", 11}, {999, 12, 31, "0", 30}};
    for (Host h : {Cell, FilterValue})
        for (const char* kindName : {"date", "date mask"})
            for (const Row& row : rows)
                for (Roads::TextRoad road : {Roads::ByKeys, Roads::ByPaste}) {
                    const Variant before = Variant::FromDate(rtl::EncodeDate(row.year, row.month, row.day));
                    const auto [k, kind] = KindNamed(kindName, before);
                    std::ostringstream name;
                    name << HostName(h) << ", " << kindName << " " << row.year << "-" << row.month << "-" << row.day
                         << " by " << Roads::RoadName(road);
                    TcxConditionViewInfo* c = nullptr;
                    TcxCustomTextEdit* onForm = nullptr;
                    TcxCustomTextEdit* e = OpenIn(h, k, kind, c, onForm);
                    ASSERT_NE(e, nullptr) << name.str() << ": no editor opened";
                    const std::string opened = FieldText(e);
                    const std::string picture = std::string("years-") + (h == Cell ? "cell-" : "filter-") +
                                                (kind.name == std::string("date") ? "date-" : "mask-") + std::to_string(row.year);
                    if (road == Roads::ByKeys)
                        SaveTestPicture(form->Peer()->grab().toImage(), (picture + "-open.png").c_str());
                    Roads::Key(e, Qt::Key_End);
                    Roads::Key(e, Qt::Key_Backspace);
                    Roads::Give(e, QString::fromUtf8(row.digit), road);
                    const std::string edited = FieldText(e);
                    const std::string stored = CloseIn(h, kind, c, onForm);
                    if (road == Roads::ByKeys)
                        SaveTestPicture(form->Peer()->grab().toImage(), (picture + "-closed.png").c_str());
                    const std::string trace = name.str() + ": opened \"" + opened + "\", edited \"" + edited + "\", stored " + stored;
                    if (row.newDay) {
                        EXPECT_EQ(stored, Shown(Variant::FromDate(rtl::EncodeDate(row.year, row.month, row.newDay)))) << trace;
                    } else {
                        EXPECT_TRUE(Refused(stored, kind, h)) << trace;
                    }
                    shown.clear();
                }
}

// Every text a user gives an editor in place at once, or types, is one step the field's undo takes
// back, by Ctrl+Z and by the menu's 撤消 alike, in a grid's cell and a filter value: the text before
// it comes back, and leaving then stores what leaving the untouched editor stores.
TEST_F(TextsInEveryHost, EveryTextGivenInPlaceIsOneStepForCtrlZAndTheMenusUndo)
{
    MakeHosts();
    ASSERT_TRUE(Activate(form));
    const std::pair<const char*, const char*> samples[] = {
        {"text", "电表读数"},   {"memo", "电表读数"},         {"currency", "1,234.50"}, {"float spin", "1，234。50"},
        {"date", "24年3月5日"}, {"date mask", "2024.3.5"}, {"time", "09:15"},
    };
    const Roads::TextRoad roads[] = {Roads::ByKeys,  Roads::ByOneCommit,   Roads::ByCommitWords,  Roads::ByPaste,
                                     Roads::ByShiftInsert, Roads::ByMiddleButton, Roads::ByMenuPaste};
    for (Host h : {Cell, FilterValue})
        for (const auto& [kindName, text] : samples)
            for (Roads::TextRoad road : roads)
                for (Roads::UndoRoad undo : {Roads::ByCtrlZ, Roads::ByMenuUndo}) {
                    ExpectOneUndoStep(h, kindName, text, road, undo);
                    if (HasFatalFailure())
                        return;
                }
}

// The same for the kinds beside them, on a form too: the lists, the link, the button, the masks,
// the spins and the calculator. Each text given at once is one step back by either undo.
TEST_F(TextsInEveryHost, EveryKindsTextGivenAtOnceIsOneStepForCtrlZAndTheMenusUndo)
{
    MakeHosts();
    ASSERT_TRUE(Activate(form));
    // The kind, the text given, and the value it holds first (a mask's, one that fits it).
    struct Sample {
        const char* kind;
        const char* text;
        const char* initial = nullptr;
    };
    const Sample samples[] = {
        {"hyperlink", "电表读数"},
        {"button", "电表读数"},
        {"combo", "电表读数"},
        {"mru", "电表读数"},
        {"mask 0000-00", "6543-21", "1234-56"},
        {"mask \\d{3}-\\d{2}", "543-21", "123-45"},
        {"mask [0-9]+(\\.[0-9]{1,2})?", "12.5"},
        {"integer spin", "12,345"},
        {"calculator", "1,234.50"},
        {"text", "１２。５"},
        {"currency", "－42"},
        {"date", "０９９９－１２－３１"},
    };
    const Roads::TextRoad roads[] = {Roads::ByOneCommit, Roads::ByPaste, Roads::ByShiftInsert, Roads::ByMiddleButton,
                                     Roads::ByMenuPaste};
    for (Host h : {Form, Cell, FilterValue})
        for (const auto& [kindName, text, initial] : samples)
            for (Roads::TextRoad road : roads)
                for (Roads::UndoRoad undo : {Roads::ByCtrlZ, Roads::ByMenuUndo}) {
                    ExpectOneUndoStep(h, kindName, text, road, undo, initial ? Variant(std::string(initial)) : Variant());
                    if (HasFatalFailure())
                        return;
                }
}

// An input method's composition that grows before its commit, or that is cancelled and another
// committed, gives what the whole text pasted gives, in every kind and host.
TEST_F(TextsInEveryHost, APreeditGrownOrCancelledThenCommittedGivesWhatThePasteGives)
{
    MakeHosts();
    ASSERT_TRUE(Activate(form));
    const std::pair<const char*, const char*> samples[] = {
        {"text", "电表读数"},       {"memo", "电表读数"},          {"hyperlink", "电表读数"},
        {"button", "电表读数"},     {"combo", "电表读数"},         {"mru", "电表读数"},
        {"mask 0000-00", "６５４３２１"}, {"mask \\d{3}-\\d{2}", "54321"}, {"integer spin", "12,345"},
        {"float spin", "1，234。50"}, {"currency", "－42"},         {"calculator", "１２。５"},
        {"time", "０９：１５"},     {"date", "24年3月5日"},        {"date mask", "２０２４－０３－０５"},
    };
    const std::pair<const char*, std::function<void(const QString&)>> sequences[] = {
        {"a composition grown, then committed",
         [](const QString& t) {
             TestInputMethod im(TestInputMethod::Commits);
             for (const char* preedit : {"d", "di", "dian"})
                 im.Compose(preedit);
             im.Commit(t);
         }},
        {"a composition cancelled, then another committed",
         [](const QString& t) {
             TestInputMethod im(TestInputMethod::Commits);
             im.Compose("xx");
             im.Compose({});
             im.Compose("yy");
             im.Commit(t);
         }},
    };
    for (Host h : {Form, Cell, FilterValue})
        for (const auto& [kindName, text] : samples) {
            const auto [k, kind] = KindNamed(kindName);
            if (h == FilterValue && !Filterable(kind))
                continue;
            TcxConditionViewInfo* c = nullptr;
            TcxCustomTextEdit* onForm = nullptr;
            TcxCustomTextEdit* e = OpenIn(h, k, kind, c, onForm);
            ASSERT_NE(e, nullptr) << HostName(h) << ", " << kindName << ": no editor opened";
            const std::string untouched = CloseIn(h, kind, c, onForm);
            e = OpenIn(h, k, kind, c, onForm);
            ASSERT_NE(e, nullptr) << HostName(h) << ", " << kindName << ": no editor opened";
            Roads::Give(e, QString::fromUtf8(text), Roads::ByPaste);
            const std::string reference = CloseIn(h, kind, c, onForm);
            EXPECT_NE(reference, untouched) << HostName(h) << ", " << kindName << " \"" << text << "\": the paste changed nothing";
            shown.clear();
            for (const auto& [name, sequence] : sequences) {
                e = OpenIn(h, k, kind, c, onForm);
                ASSERT_NE(e, nullptr) << HostName(h) << ", " << kindName << ": no editor opened";
                sequence(QString::fromUtf8(text));
                vcl::DrainPostedMessages();
                EXPECT_EQ(CloseIn(h, kind, c, onForm), reference)
                    << HostName(h) << ", " << kindName << " \"" << text << "\", " << name;
                shown.clear();
            }
        }
}

// A float that does not read, typed into a filter value's spin editor, goes back to the value
// without a word when Enter takes it (ExceptionOnInvalidInput False, its default), as in a cell.
TEST_F(TextsInEveryHost, AnUnreadableFloatAsAFilterValueFallsBackSilently)
{
    MakeHosts();
    ASSERT_TRUE(Activate(form));
    const auto [k, kind] = KindNamed("float spin");
    ASSERT_TRUE(Filterable(kind));
    TcxConditionViewInfo* c = FocusFilterValue(k, kind);
    ASSERT_NE(c, nullptr);
    TcxCustomTextEdit* e = OpenFilterValueEditor();
    ASSERT_NE(e, nullptr);
    e->SelectAll();
    Roads::Give(e, QStringLiteral("1-2"), Roads::ByKeys);
    const std::string typed = FieldText(e);
    shown.clear();
    QTest::keyClick(Roads::Field(e), Qt::Key_Return);
    vcl::DrainPostedMessages();
    EXPECT_EQ(shown, std::vector<std::string>{}) << "typed \"" << typed << "\"";
    EXPECT_EQ(builder->ValueEditor(), nullptr) << "Enter left the value's editor open";
    EXPECT_EQ(Shown(c->Values()->Items(0)->Value), Shown(kind.initial)) << "typed \"" << typed << "\"";
    if (builder->ValueEditor())
        QTest::keyClick(Roads::Field(e), Qt::Key_Escape);
}

// In place, the roads beside the table's: a text dragged out of another field and dropped into the
// open editor stores what Ctrl+V stores in the same field; and what a paste by any road or a cut
// changed comes back by the field menu's 撤消 as by Ctrl+Z, in a grid's cell and in a filter value.
class InPlaceActs : public TextRoadsTable {
protected:
    enum Act { Reference, Drop, MenuPaste, CtrlV, CtrlX, ShiftDelete };
    static constexpr Act kActs[] = {Reference, Drop, MenuPaste, CtrlV, CtrlX, ShiftDelete};
    static const char* ActName(Act act)
    {
        const char* names[] = {"Ctrl+V", "a drop", "the menu's 粘贴", "Ctrl+V", "Ctrl+X", "Shift+Delete"};
        return names[act];
    }
    // The field a text is dragged out of.
    void MakeSource()
    {
        source = new TEdit(form);
        source->SetParent(form);
        source->SetBounds(200, 280, 140, 24);
        source->DragMode = dmAutomatic;
    }
    // The first of a few samples the kind takes, or null.
    static const Text* SampleFor(const Kind& kind)
    {
        for (const char* sample : {"1,234.50", "2024-3-5", "12,345", "09:15", "电表读数"})
            for (const Text& t : kTexts)
                if (std::string(t.text) == sample && Takes(kind, t))
                    return &t;
        return nullptr;
    }
    // The open editor given the text by the act: the reference's paste and the drop into the
    // emptied field; the other acts over the whole field, each taken back by the menu's 撤消.
    void GiveByAct(TcxCustomTextEdit* e, Act act, const Text& text, const std::string& row)
    {
        const QString t = QString::fromUtf8(text.text);
        e->SelectAll();
        if (act == Reference || act == Drop) {
            Roads::Key(e, Qt::Key_Delete);
            if (act == Reference)
                Roads::Give(e, t, Roads::ByPaste);
            else
                DropInto(e, text);
            return;
        }
        const std::string before = FieldText(e);
        switch (act) {
        case MenuPaste: Roads::Give(e, t, Roads::ByMenuPaste); break;
        case CtrlV: Roads::Give(e, t, Roads::ByPaste); break;
        case CtrlX: Roads::Key(e, Qt::Key_X, Qt::ControlModifier); break;
        default: Roads::Key(e, Qt::Key_Delete, Qt::ShiftModifier); break;
        }
        const std::string changed = FieldText(e);
        if (changed == before)
            return;   // refused whole: nothing to undo
        Roads::UndoBy(e, Roads::ByMenuUndo);
        EXPECT_EQ(FieldText(e), before) << row << ": 撤消 after it (changed to \"" << changed << "\")";
    }
    // The text selected in the source field, dragged with the mouse and dropped at the start of
    // the editor's field.
    void DropInto(TcxCustomTextEdit* e, const Text& text)
    {
        source->SetText(text.text);
        source->SelectAll();
        const QPoint at(1, Roads::Field(e)->height() / 2);
        QTest::mousePress(source->Box()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(Roads::Field(e), at - QPoint(1, 0));
        QTest::mouseMove(Roads::Field(e), at);
        QTest::mouseRelease(Roads::Field(e), Qt::LeftButton, {}, at);
        vcl::DrainPostedMessages();
    }
    // The kind's editor opened by its host's key, given the text by the act and closed as the user
    // leaves it: what the host then holds.
    void StoredByAct(bool inGrid, int k, const Kind& kind, Act act, const Text& text, const std::string& row, Variant& stored)
    {
        if (inGrid) {
            TcxCustomTextEdit* e = OpenCellEditor(kind);
            ASSERT_NE(e, nullptr) << row;
            GiveByAct(e, act, text, row);
            stored = LeaveCell(kind);
            return;
        }
        TcxConditionViewInfo* c = FocusFilterValue(k, kind);
        ASSERT_NE(c, nullptr) << row;
        TcxCustomTextEdit* e = OpenFilterValueEditor();
        ASSERT_NE(e, nullptr) << row;
        GiveByAct(e, act, text, row);
        stored = TakeFilterValue(kind, c);
    }
    TEdit* source = nullptr;
};

TEST_F(InPlaceActs, ADropIsAPasteAndTheMenusUndoTakesBackAPasteOrACut)
{
    MakeSource();
    const std::vector<Kind> kinds = Kinds();
    for (bool inGrid : {true, false}) {
        if (inGrid)
            MakeGrid();
        else
            MakeBuilder();
        ASSERT_TRUE(Activate(form));
        for (int k = 0; k < int(kinds.size()); ++k) {
            const Kind& kind = kinds[std::size_t(k)];
            const Text* text = SampleFor(kind);
            if (!text || (!inGrid && !Filterable(kind)))
                continue;
            std::string reference;
            for (Act act : kActs) {
                const std::string row = std::string(inGrid ? "cell " : "filter value ") + kind.name + " \"" + text->text +
                                        "\" by " + ActName(act);
                Variant stored;
                StoredByAct(inGrid, k, kind, act, *text, row, stored);
                if (HasFatalFailure())
                    return;
                if (act == Reference) {
                    reference = Shown(stored);
                } else if (act == Drop) {
                    EXPECT_EQ(Shown(stored), reference) << row;
                }
            }
        }
        if (inGrid) {
            grid->Free();
            grid = nullptr;
        }
    }
}

// A kind's name as a test's.
std::string KindName(const ::testing::TestParamInfo<int>& info) { return testnames::Of(Kinds()[std::size_t(info.param)].name); }

INSTANTIATE_TEST_SUITE_P(EveryKind, TextRoads, ::testing::Range(0, int(Kinds().size())), KindName);

} // namespace
