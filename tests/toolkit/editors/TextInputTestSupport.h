#pragma once
// A form with the text family's editors of every kind that takes typed characters (mask, spin,
// time, currency, date, text, memo), on a fixed locale (zh-CN profile: "-" dates, ":" times, "."
// decimals), for tests that give them characters by every road a user has: keys, an input
// method's compositions and commits, paste, clicks and drags at pixels.
#include "tests/toolkit/editors/FixedLocaleTextTest.h"
#include "tests/toolkit/editors/TextEditorsTestSupport.h"

#include "tests/common/MenuChoice.h"

#include "platform/rtl/Locale.h"
#include "platform/rtl/Unicode.h"
#include "toolkit/core/cxFormats.h"
#include "platform/vcl/Menus.h"
#include "toolkit/editors/cxButtonEdit.h"
#include "toolkit/editors/cxCalcEdit.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxHyperLinkEdit.h"
#include "toolkit/editors/cxMaskEdit.h"
#include "toolkit/editors/cxMemo.h"
#include "toolkit/editors/cxSpinEdit.h"
#include "toolkit/editors/cxTimeEdit.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>

class TextInputTest : public FixedLocaleTextTest<TextFamilyTest> {
public:
    // Open to the tables of cases a test builds its editors from.
    using TextFamilyTest::Focus;
    using TextFamilyTest::form;
    using TextFamilyTest::Place;

protected:
    TextInputTest()
        : FixedLocaleTextTest({cx::cxMaskEditUnit::Initialize, cx::cxSpinEditUnit::Initialize, cx::cxTimeEditUnit::Initialize,
                               cx::cxCurrencyEditUnit::Initialize, cx::cxDropDownEditUnit::Initialize,
                               cx::cxDateEditUnit::Initialize, cx::cxMemoUnit::Initialize, cx::cxHyperLinkEditUnit::Initialize,
                               cx::cxButtonEditUnit::Initialize, cx::cxCalcEditUnit::Initialize})
    {
    }
    // One event of the input method, sent to the field itself: the text it composes now, and
    // what it commits.
    static void Ime(cx::TcxCustomTextEdit* e, const QString& preedit, const QString& commit = {})
    {
        QInputMethodEvent ev(preedit, {});
        ev.setCommitString(commit);
        QCoreApplication::sendEvent(Field(e), &ev);
        vcl::DrainPostedMessages();
    }
    // The text the field holds (a memo's line breaks as CR LF).
    static std::string FieldText(cx::TcxCustomTextEdit* e)
    {
        return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
    }
    // Pastes the text with Ctrl+V.
    static void Paste(cx::TcxCustomTextEdit* e, const QString& text)
    {
        Clipboard()->SetAsText(text.toStdString());
        Key(e, Qt::Key_V, Qt::ControlModifier, "v");
    }

public:
    // Chooses the item with this caption of the menu a right click at `at` on `w` opens, answered
    // as a user would (a greyed item cannot be chosen). Answers whether the item was there to choose.
    static bool ChooseInMenuAt(QWidget* w, QPoint at, const std::string& caption)
    {
        return ChooseInMenuWhere(w, at, [&caption](const TMenuItem* item) { return item->Caption == caption; });
    }
    // The same, for the item with this tag (a menu whose items the program tells by their tags).
    static bool ChooseTaggedInMenuAt(QWidget* w, QPoint at, int tag)
    {
        return testmenus::ChooseTaggedInMenuAt(w, at, tag);
    }
    // The same, for the first item that `which` picks.
    static bool ChooseInMenuWhere(QWidget* w, QPoint at, const std::function<bool(const TMenuItem*)>& which)
    {
        return testmenus::ChooseInMenuWhere(w, at, which);
    }
    // A right click at the point whose menu the user closes without a choice (Esc, a click
    // elsewhere); answers how many menus it showed.
    static int DismissMenuAt(QWidget* w, QPoint at)
    {
        int shows = 0;
        const TMenuPresenter old = SetMenuPresenter([&](TPopupMenu*, TPoint) -> TMenuItem* {
            ++shows;
            return nullptr;
        });
        QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, at);
        vcl::DrainPostedMessages();
        SetMenuPresenter(old);
        return shows;
    }
    // Chooses the item of the field's own menu with this caption: the menu opened by a right click
    // on the field.
    static bool ChooseInFieldMenu(cx::TcxCustomTextEdit* e, const std::string& caption)
    {
        return ChooseInMenuAt(Field(e), CharPoint(e, 0), caption);
    }

    // A value as a failure names it: "(null)", a date's number, a number to twelve digits, a text
    // in quotes.
    static std::string ValueShown(const rtl::Variant& v)
    {
        if (v.IsNull() || v.IsEmpty())
            return "(null)";
        std::ostringstream o;
        o.precision(12);
        if (rtl::VarType(v) == rtl::varDate)
            o << "date " << v.ToDate();
        else if (rtl::VarIsNumeric(v))
            o << v.ToDouble();
        else
            o << '"' << rtl::VarToStr(v) << '"';
        return o.str();
    }

    // The roads a text takes into a focused editor: typed by keys; committed by an input method in
    // one go, a character at a time, or in words of two; pasted by Ctrl+V, Shift+Insert, the middle
    // button or the field menu's 粘贴.
    enum TextRoad { ByKeys, ByOneCommit, ByCommitEach, ByCommitWords, ByPaste, ByShiftInsert, ByMiddleButton, ByMenuPaste };
    static constexpr TextRoad kEveryRoad[] = {ByKeys,  ByOneCommit,   ByCommitEach,   ByCommitWords,
                                          ByPaste, ByShiftInsert, ByMiddleButton, ByMenuPaste};
    static constexpr TextRoad kPasteRoads[] = {ByPaste, ByShiftInsert, ByMiddleButton, ByMenuPaste};
    static const char* RoadName(TextRoad road)
    {
        const char* names[] = {"keys", "one commit", "a commit each", "a commit a word", "Ctrl+V", "Shift+Insert",
                               "the middle button", "the menu's 粘贴"};
        return names[road];
    }
    static void Give(cx::TcxCustomTextEdit* e, const QString& text, TextRoad road)
    {
        switch (road) {
        case ByKeys: Type(e, text); break;
        case ByOneCommit: Commit(e, text); break;
        case ByCommitEach:
        case ByCommitWords: {
            const int word = road == ByCommitEach ? 1 : 2;
            for (int i = 0; i < text.size(); i += word) {
                Ime(e, "x");
                Ime(e, "", text.mid(i, word));
            }
            break;
        }
        case ByPaste: Paste(e, text); break;
        case ByShiftInsert:
            Clipboard()->SetAsText(text.toStdString());
            Key(e, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case ByMiddleButton:
            Clipboard()->SetAsText(text.toStdString());
            QTest::mouseClick(Field(e), Qt::MiddleButton, Qt::NoModifier, CharPoint(e, 0));
            vcl::DrainPostedMessages();
            break;
        case ByMenuPaste:
            Clipboard()->SetAsText(text.toStdString());
            EXPECT_TRUE(ChooseInFieldMenu(e, "粘贴(&P)")) << "no 粘贴 to choose";
            break;
        }
    }
    // The two roads of undo: Ctrl+Z and the field menu's 撤消.
    enum UndoRoad { ByCtrlZ, ByMenuUndo };
    static const char* UndoName(UndoRoad road) { return road == ByCtrlZ ? "Ctrl+Z" : "the menu's 撤消"; }
    static void UndoBy(cx::TcxCustomTextEdit* e, UndoRoad road)
    {
        if (road == ByCtrlZ)
            Key(e, Qt::Key_Z, Qt::ControlModifier);
        else
            EXPECT_TRUE(ChooseInFieldMenu(e, "撤消(&U)")) << "no 撤消 to choose";
    }

    // A masked editor holding a value, focused, its caret moved from the start by a number of Right
    // keys (or to the end, for -1).
    cx::TcxMaskEdit* Masked(cx::TcxEditMaskKind kind, const char* mask, const char* value, int rights, int top = 10)
    {
        auto* e = Place(new cx::TcxMaskEdit(form), top);
        e->Properties()->SetMaskKind(kind);
        e->Properties()->SetEditMask(mask);
        e->SetEditValue(rtl::Variant(std::string(value)));
        Focus(e);
        Key(e, rights < 0 ? Qt::Key_End : Qt::Key_Home);
        for (int i = 0; i < rights; ++i)
            Key(e, Qt::Key_Right);
        return e;
    }
    cx::TcxTimeEdit* Time(double hours, int top = 10)
    {
        auto* e = Place(new cx::TcxTimeEdit(form), top);
        e->SetEditValue(rtl::Variant::FromDate(hours / 24));
        Focus(e);
        Key(e, Qt::Key_Home);
        return e;
    }
    cx::TcxDateEdit* DateMask(int top = 10)
    {
        auto* e = Place(new cx::TcxDateEdit(form), top);
        e->Properties()->SetInputKind(cx::ikMask);
        e->SetDate(rtl::EncodeDate(2024, 3, 13));
        Focus(e);
        Key(e, Qt::Key_Home);
        return e;
    }
};
