// A host program selects all of an editor's text before the editor has a window (at start-up,
// before its form is shown, or off its form) and then reads or replaces the selection. Every
// reader and every text given answer as they do on the same editor standing on a shown form with
// the focus elsewhere; the request lasts only until a selection is set, the text changes by
// another road or the window is made.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/editors/EditorKindMakers.h"

#include "toolkit/editors/cxDropDownEdit.h"

#include <sstream>

using namespace cx;

namespace select_all_before_shown {

struct HeldKind {
    const char* name;
    std::function<TcxCustomTextEdit*(TComponent*)> make;
    Variant value;
    const char* given = "2025";   // a text the kind reads
};

template <class T>
std::function<TcxCustomTextEdit*(TComponent*)> Maker()
{
    return [](TComponent* o) -> TcxCustomTextEdit* { return new T(o); };
}

std::vector<HeldKind> HeldKinds()
{
    const auto floatSpin = [](TComponent* o) -> TcxCustomTextEdit* {
        auto* e = new TcxSpinEdit(o);
        e->Properties()->SetValueType(vtFloat);
        return e;
    };
    const std::string old = "旧值";
    return {
        {"text", Maker<TcxTextEdit>(), Variant(old)},
        {"memo", Maker<TcxMemo>(), Variant(std::string("旧\r\n值"))},
        {"mask [0-9]{4}", editorkinds::FourDigitMask, Variant(std::string("1999"))},
        {"integer spin", Maker<TcxSpinEdit>(), Variant(7)},
        {"float spin", floatSpin, Variant(1.5)},
        {"currency", Maker<TcxCurrencyEdit>(), Variant(12.5)},
        {"date", Maker<TcxDateEdit>(), Variant::FromDate(rtl::EncodeDate(2023, 1, 1))},
        {"time", Maker<TcxTimeEdit>(), Variant::FromDate(rtl::EncodeTime(6, 0, 0, 0)), "12:30"},
        {"combo", editorkinds::ComboOfTheOldValue, Variant(old)},
        {"button", Maker<TcxButtonEdit>(), Variant(old)},
        {"hyperlink", Maker<TcxHyperLinkEdit>(), Variant(old)},
        {"calculator", Maker<TcxCalcEdit>(), Variant(12.0)},
        {"popup", Maker<TcxPopupEdit>(), Variant(old)},
    };
}

class SelectAllBeforeShownTest : public TextInputTest {
protected:
    enum class Where { OnAShownForm, WithoutAWindow };
    // An editor of the kind holding its value (if it has one): on the shown form with the focus in another field,
    // or owned by the form but on none.
    TcxCustomTextEdit* Make(const HeldKind& kind, Where where)
    {
        TcxCustomTextEdit* e = kind.make(form);
        if (!kind.value.IsEmpty())
            e->SetEditValue(kind.value);
        if (where == Where::OnAShownForm) {
            Place(e, 10, 80);
            Focus(other);
        }
        return e;
    }
    // What the program reads of the selection, and what its copy puts on the clipboard.
    static std::string Reads(TcxCustomTextEdit* e)
    {
        Clipboard()->SetAsText("(clipboard)");
        e->CopyToClipboard();
        std::ostringstream o;
        o << "start " << e->SelStart() << ", length " << e->SelLength() << ", text \"" << e->SelText()
          << "\", copied \"" << Clipboard()->AsText() << '"';
        return o.str();
    }
    // The value once the focus went through the field and out again.
    std::string Stored(TcxCustomTextEdit* e)
    {
        if (!e->HandleAllocated())
            Place(e, 10, 80);
        Focus(e);
        Focus(other);
        return ValueShown(e->EditValue());
    }
};

// SelectAll, then each reader: the answers are those of the editor on a shown form.
TEST_F(SelectAllBeforeShownTest, EveryReaderSeesTheWholeTextSelectedAsOnAShownForm)
{
    for (const HeldKind& kind : HeldKinds()) {
        std::string reference;
        for (Where where : {Where::OnAShownForm, Where::WithoutAWindow}) {
            TcxCustomTextEdit* e = Make(kind, where);
            e->SelectAll();
            const std::string reads = Reads(e);
            if (where == Where::OnAShownForm)
                reference = reads;
            else
                EXPECT_EQ(reads, reference) << kind.name;
            e->Free();
        }
    }
}

// SelectAll, then a text given by each road that replaces the selection: the value is the one the
// same road gives the editor on a shown form.
TEST_F(SelectAllBeforeShownTest, EveryRoadThatReplacesTheSelectionGivesTheValueItGivesOnAShownForm)
{
    struct Road {
        const char* name;
        std::function<void(TcxCustomTextEdit*, const char*)> give;
    };
    const Road roads[] = {
        {"SelText", [](TcxCustomTextEdit* e, const char* text) { e->SetSelText(text); }},
        {"PasteFromClipboard",
         [](TcxCustomTextEdit* e, const char* text) {
             Clipboard()->SetAsText(text);
             e->PasteFromClipboard();
         }},
        {"CutToClipboard", [](TcxCustomTextEdit* e, const char*) { e->CutToClipboard(); }},
        {"ClearSelection", [](TcxCustomTextEdit* e, const char*) { e->ClearSelection(); }},
    };
    for (const HeldKind& kind : HeldKinds())
        for (const Road& road : roads) {
            std::string reference;
            for (Where where : {Where::OnAShownForm, Where::WithoutAWindow}) {
                TcxCustomTextEdit* e = Make(kind, where);
                e->SelectAll();
                Clipboard()->SetAsText("(clipboard)");
                road.give(e, kind.given);
                const std::string result = Stored(e) + ", clipboard \"" + Clipboard()->AsText() + '"';
                if (where == Where::OnAShownForm)
                    reference = result;
                else
                    EXPECT_EQ(result, reference) << kind.name << " selected all, the program's " << road.name;
                e->Free();
            }
        }
}

// The request lasts until a selection is set, the text changes by another road or the window is
// made: as on a shown form, a text given after one of these goes in beside the text, and a window
// made after one of these selects nothing.
class SelectAllRequestLifetimeTest : public SelectAllBeforeShownTest {
protected:
    struct Step {
        const char* name;
        std::function<void(TcxCustomTextEdit*)> act;
    };
    // A text editor holding "ab", selected all, then the step: whether "1" given then replaces
    // all of it, and how much of the field then stands selected (made where it has no window).
    struct Outcome {
        bool replacedAll = false;
        int selected = 0;
    };
    Outcome After(const Step& step, Where where)
    {
        Outcome o;
        for (bool give : {false, true}) {
            auto* e = new TcxTextEdit(form);
            e->SetEditValue(Variant(std::string("ab")));
            if (where == Where::OnAShownForm) {
                Place(e, 10);
                Focus(other);
            }
            e->SelectAll();
            step.act(e);
            if (give) {
                e->SetSelText("1");
                o.replacedAll = VarToStr(e->EditValue()) == "1";
            } else {
                Place(e, 10);
                o.selected = e->SelLength();
            }
            e->Free();
        }
        return o;
    }
    void ExpectEndsAsOnAShownForm(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            const Outcome shown = After(step, Where::OnAShownForm);
            const Outcome before = After(step, Where::WithoutAWindow);
            EXPECT_EQ(before.replacedAll, shown.replacedAll) << "SelectAll, " << step.name << ", then SelText \"1\"";
            EXPECT_EQ(before.selected, shown.selected) << "SelectAll, " << step.name << ", then the window made";
        }
    }
};

TEST_F(SelectAllRequestLifetimeTest, TheRequestEndsAsASelectionOnAShownFormDoes)
{
    ExpectEndsAsOnAShownForm({
        {"nothing", [](TcxCustomTextEdit*) {}},
        {"SelStart 0", [](TcxCustomTextEdit* e) { e->SetSelStart(0); }},
        {"SelLength 0", [](TcxCustomTextEdit* e) { e->SetSelLength(0); }},
        {"EditValue \"cd\"", [](TcxCustomTextEdit* e) { e->SetEditValue(Variant(std::string("cd"))); }},
        {"Text \"cd\"", [](TcxCustomTextEdit* e) { e->SetText("cd"); }},
        {"EditValue \"ab\" again", [](TcxCustomTextEdit* e) { e->SetEditValue(Variant(std::string("ab"))); }},
        {"Text \"ab\" again", [](TcxCustomTextEdit* e) { e->SetText("ab"); }},
    });
}

// A text changed by another road and then given back as it was does not make the request stand
// again: SelText "1" goes in beside "ab" and the window made selects nothing, as on a shown form.
TEST_F(SelectAllRequestLifetimeTest, TheRequestStaysEndedWhenTheTextComesBack)
{
    ExpectEndsAsOnAShownForm({
        {"EditValue \"cd\" and back to \"ab\"",
         [](TcxCustomTextEdit* e) {
             e->SetEditValue(Variant(std::string("cd")));
             e->SetEditValue(Variant(std::string("ab")));
         }},
        {"Text \"cd\" and back to \"ab\"",
         [](TcxCustomTextEdit* e) {
             e->SetText("cd");
             e->SetText("ab");
         }},
    });
}

// An editor made before any form exists (owned by nothing) keeps the request as one on a form does.
TEST_F(SelectAllRequestLifetimeTest, AnEditorWithoutAnyFormTakesATextOverTheWholeText)
{
    for (bool memo : {false, true}) {
        TcxCustomTextEdit* e = memo ? static_cast<TcxCustomTextEdit*>(new TcxMemo(nullptr)) : new TcxTextEdit(nullptr);
        e->SetEditValue(Variant(std::string("ab")));
        e->SelectAll();
        EXPECT_EQ(e->SelLength(), 2) << (memo ? "memo" : "text");
        e->SetSelText("电表");
        EXPECT_EQ(VarToStr(e->EditValue()), "电表") << (memo ? "memo" : "text");
        e->Free();
    }
}

// Once made, the window answers for the selection: taken off the form and put back (its window
// made again), the field keeps no request from before.
TEST_F(SelectAllRequestLifetimeTest, AFieldPutBackOnItsFormKeepsNoRequestFromBefore)
{
    auto* e = new TcxTextEdit(form);
    e->SetEditValue(Variant(std::string("ab")));
    e->SelectAll();
    Place(e, 10);
    Focus(e);
    e->SetSelStart(1);
    e->SetSelLength(0);
    Focus(other);
    e->SetParent(nullptr);
    EXPECT_FALSE(e->InnerEdit()->GetControl()->HandleAllocated());
    e->SetSelText("1");
    EXPECT_NE(VarToStr(e->EditValue()).find("ab"), std::string::npos) << VarToStr(e->EditValue());
    e->SetEditValue(Variant(std::string("ab")));
    Place(e, 10);
    EXPECT_EQ(e->SelLength(), 0);
}

// A password field's copy and cut put nothing on the clipboard, with a window or before it; a
// read-only editor takes the program's texts as it does on a shown form.
TEST_F(SelectAllBeforeShownTest, APasswordIsNotCopiedAndAReadOnlyEditorTakesTheProgramsTextAsShown)
{
    std::string readOnlyReference;
    for (Where where : {Where::OnAShownForm, Where::WithoutAWindow}) {
        const char* whereName = where == Where::OnAShownForm ? "on a shown form" : "without a window";
        auto* password = new TcxTextEdit(form);
        password->Properties()->SetEchoMode(eemPassword);
        password = static_cast<TcxTextEdit*>(Make({"password", [&](TComponent*) { return password; },
                                                   Variant(std::string("秘密"))}, where));
        password->SelectAll();
        Clipboard()->SetAsText("(clipboard)");
        password->CopyToClipboard();
        EXPECT_EQ(Clipboard()->AsText(), "(clipboard)") << "copy " << whereName;
        password->CutToClipboard();
        EXPECT_EQ(Clipboard()->AsText(), "(clipboard)") << "cut " << whereName;
        password->Free();
        auto* readOnly = new TcxTextEdit(form);
        readOnly->Properties()->SetReadOnly(true);
        readOnly = static_cast<TcxTextEdit*>(Make({"read-only", [&](TComponent*) { return readOnly; },
                                                   Variant(std::string("ab"))}, where));
        readOnly->SelectAll();
        readOnly->SetSelText("1");
        Clipboard()->SetAsText("2");
        readOnly->PasteFromClipboard();
        const std::string pasted = VarToStr(readOnly->EditValue());
        readOnly->SelectAll();
        readOnly->CutToClipboard();
        const std::string result = pasted + ", cut to " + VarToStr(readOnly->EditValue()) + ", clipboard " + Clipboard()->AsText();
        if (where == Where::OnAShownForm)
            readOnlyReference = result;
        else
            EXPECT_EQ(result, readOnlyReference) << "read-only " << whereName;
        readOnly->Free();
    }
}

// The time editor, the program's text given before it has a window, selected all or not: the
// value is the one the same text gives it on a shown form (over all of it, or at the caret at the
// start, where a time editor types over its positions).
class TimeGivenBeforeShownTest : public SelectAllBeforeShownTest {
protected:
    void ExpectAsOnAShownForm(const std::vector<const char*>& texts)
    {
        for (bool holding : {false, true})
            for (bool selectAll : {false, true})
                for (const char* text : texts) {
                    const HeldKind kind{"time", Maker<TcxTimeEdit>(),
                                        holding ? Variant::FromDate(rtl::EncodeTime(6, 0, 0, 0)) : Variant()};
                    std::string reference;
                    for (Where where : {Where::OnAShownForm, Where::WithoutAWindow}) {
                        TcxCustomTextEdit* e = Make(kind, where);
                        if (selectAll)
                            e->SelectAll();
                        else if (where == Where::OnAShownForm)
                            e->SetSelection(0, 0);
                        e->SetSelText(text);
                        const std::string value = Stored(e);
                        if (where == Where::OnAShownForm)
                            reference = value;
                        else
                            EXPECT_EQ(value, reference) << (holding ? "06:00:00" : "empty")
                                                        << (selectAll ? " selected all" : "") << ", \"" << text << "\" given";
                        e->Free();
                    }
                }
    }
};

TEST_F(TimeGivenBeforeShownTest, ATimeTheEditorReadsIsTheTimeItGivesOnAShownForm)
{
    ExpectAsOnAShownForm({"12:30:00", "12:30", "12"});
}

// A text the time reader does not take whole (full-width digits and colon, digits without a
// colon) is typed over the positions before the window is made too, selected all or not, as on a
// shown form (12:30, 20:25).
TEST_F(TimeGivenBeforeShownTest, ATimeTypedOverItsPositionsIsTheTimeItGivesOnAShownForm)
{
    ExpectAsOnAShownForm({"１２：３０", "2025"});
}
} // namespace select_all_before_shown
