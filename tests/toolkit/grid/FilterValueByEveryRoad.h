// The vertical grid's filter builder over a host with a text, a spin, a currency and a date row,
// whose condition's value editor the test opens and gives a text by every road a user has: keys,
// an input method's commit whole, a character and a word at a time, Ctrl+V, Shift+Insert, the
// middle button and the field menu's 粘贴. For the tables of texts given to a value by every road.
#pragma once

#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "platform/vcl/Clipbrd.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxSpinEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <string>
#include <vector>

namespace filterroads {

using namespace fbtest;

enum class Road { Keys, OneCommit, CommitEach, CommitWords, CtrlV, ShiftInsert, MiddleButton, MenuPaste };
constexpr Road kRoads[] = {Road::Keys,  Road::OneCommit,   Road::CommitEach,   Road::CommitWords,
                           Road::CtrlV, Road::ShiftInsert, Road::MiddleButton, Road::MenuPaste};
const char* const kRoadNames[] = {"keys", "one commit", "a commit each", "a commit a word",
                                  "Ctrl+V", "Shift+Insert", "the middle button", "the menu's 粘贴"};

class FilterValueByEveryRoadTest : public FilterBuilderTest {
protected:
    void SetUp() override
    {
        FilterBuilderTest::SetUp();
        cxSpinEditUnit::Initialize();
        cxCurrencyEditUnit::Initialize();
        cxDateEditUnit::Initialize();
        Row<TcxSpinEditProperties>("Count", "Integer");
        Row<TcxCurrencyEditProperties>("Amount", "Float");
        Row<TcxDateEditProperties>("Installed", "DateTime");
    }
    void TearDown() override
    {
        FilterBuilderTest::TearDown();
        cxDateEditUnit::Finalize();
        cxCurrencyEditUnit::Finalize();
        cxSpinEditUnit::Finalize();
    }
    template <class P>
    void Row(const char* caption, const char* type)
    {
        auto* row = host->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->DataBinding()->SetValueType(type);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<P>());
    }
    TcxCustomTextEdit* ValueEditor() { return dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor()); }
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return e ? static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text() : std::string("(no editor)");
    }
    // An equality on the host's row `item` holding `initial`, its value's editor open (Enter), all
    // of its text selected.
    TcxConditionViewInfo* Open(int item, const Variant& initial) { return Open(item, fcoEqual, 0, initial); }
    // A condition of the operator on the host's row `item`, each of its values holding `initial`,
    // the value `index` open (Enter), all of its text selected.
    TcxConditionViewInfo* Open(int item, TcxFilterControlOperator op, int index, const Variant& initial)
    {
        builder->Clear();
        builder->AddCondition(nullptr);
        auto* c = Condition(1);
        if (!c)
            return nullptr;
        c->SetItem(item);
        c->SetOperator(op);
        c->InitValues(false);
        while (c->Values()->Count() < index + 1)
            c->Values()->AddValue();
        for (int i = 0; i < c->Values()->Count(); ++i) {
            c->Values()->Items(i)->Value = initial;
            c->Values()->Items(i)->ValueText = VarToStr(initial);
        }
        builder->LayoutChanged();
        builder->SetFocus();
        builder->SetFocusedRow(c);
        builder->RowNavigate(fhtValue, index);
        vcl::DrainPostedMessages();
        QTest::keyClick(builder->Peer(), Qt::Key_Return);
        vcl::DrainPostedMessages();
        TcxCustomTextEdit* e = ValueEditor();
        if (!e || builder->FocusedValueIndex() != index)
            return nullptr;
        e->SelectAll();
        return c;
    }
    static void Compose(QWidget* w, const QString& preedit, const QString& commit)
    {
        QInputMethodEvent ev(preedit, {});
        ev.setCommitString(commit);
        QCoreApplication::sendEvent(w, &ev);
        vcl::DrainPostedMessages();
    }
    static void Give(const QString& text, Road road)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "no widget has the focus";
        switch (road) {
        case Road::Keys:
            for (QChar c : text) {
                QWidget* f = QApplication::focusWidget();
                ASSERT_NE(f, nullptr) << "no widget has the focus";
                QTest::sendKeyEvent(QTest::Click, f, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
                vcl::DrainPostedMessages();
            }
            break;
        case Road::OneCommit:
            Compose(w, "x", {});
            Compose(w, {}, text);
            break;
        case Road::CommitEach:
        case Road::CommitWords: {
            const int word = road == Road::CommitEach ? 1 : 2;
            for (int i = 0; i < text.size(); i += word) {
                QWidget* f = QApplication::focusWidget();
                ASSERT_NE(f, nullptr) << "no widget has the focus";
                Compose(f, "x", {});
                Compose(f, {}, text.mid(i, word));
            }
            break;
        }
        case Road::CtrlV: PasteByKey(w, text, Qt::Key_V, Qt::ControlModifier); break;
        case Road::ShiftInsert: PasteByKey(w, text, Qt::Key_Insert, Qt::ShiftModifier); break;
        case Road::MiddleButton:
            Clipboard()->SetAsText(text.toStdString());
            QTest::mouseClick(w, Qt::MiddleButton, Qt::NoModifier, QPoint(4, w->height() / 2));
            break;
        case Road::MenuPaste:
            Clipboard()->SetAsText(text.toStdString());
            EXPECT_TRUE(TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), "粘贴(&P)")) << "no 粘贴";
            break;
        }
        vcl::DrainPostedMessages();
    }
    // Enter takes the value; a value refused keeps the editor open, and Esc then gives it up.
    std::string Take(TcxConditionViewInfo* c, int index = 0)
    {
        if (TcxCustomTextEdit* e = ValueEditor()) {
            QTest::keyClick(Field(e), Qt::Key_Return);
            vcl::DrainPostedMessages();
        }
        if (TcxCustomTextEdit* e = ValueEditor()) {
            const std::string refused = "(refused: \"" + FieldText(e) + "\")";
            QTest::keyClick(Field(e), Qt::Key_Escape);
            vcl::DrainPostedMessages();
            return refused;
        }
        shown.clear();
        if (c->Values()->Count() <= index)
            return "(no value " + std::to_string(index) + ")";
        return TextInputTest::ValueShown(c->Values()->Items(index)->Value);
    }
};

// The host's rows the tables give values to, each with the value its condition holds first.
struct Item {
    int item;
    const char* kind;
    Variant initial;
};

inline std::vector<Item> Items()
{
    return {{0, "text", Variant(std::string("原"))},
            {2, "spin", Variant(7)},
            {3, "currency", Variant(7.0)},
            {4, "date", Variant::FromDate(rtl::EncodeDate(2023, 1, 1))}};
}

} // namespace filterroads
