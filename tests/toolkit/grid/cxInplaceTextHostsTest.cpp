// A text given to a cell's open editor in every host the vertical grid has (one record, bands,
// one of two records side by side): an amount with group separators, full-width digits, a Chinese
// date, by Ctrl+V, the field menu's 粘贴 and an input method's words; one Ctrl+Z gives the text
// before it back, and Enter stores the text read whole in the focused record only.
#include "tests/toolkit/grid/InplaceHostGrid.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QInputMethodEvent>

#include <sstream>

namespace inplace_text_hosts {

using namespace vgtest;
using namespace kindtest;

enum class Road { CtrlV, MenuPaste, CommitWords };
const char* const kRoadNames[] = {"Ctrl+V", "the menu's 粘贴", "a commit a word"};

class InplaceTextHostsTest : public InplaceHostGridTest {
protected:
    InplaceTextHostsTest() : InplaceHostGridTest(700) {}

public:
    template <class P>
    TcxEditorRow* MakeHost(GridHost h, const Variant& value)
    {
        return InplaceHostGridTest::MakeHost<P>(h, value, 300);
    }
    // The text given to the focused field by the road.
    static void Give(const QString& text, Road road)
    {
        switch (road) {
        case Road::CtrlV:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            break;
        case Road::MenuPaste: {
            // The item of the menu a right click on the focused field opens.
            Clipboard()->SetAsText(text.toStdString());
            QWidget* w = FocusOrFail();
            EXPECT_TRUE(w && TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), "粘贴(&P)"));
            Turn();
            break;
        }
        case Road::CommitWords:
            for (int i = 0; i < text.size(); i += 2) {
                QWidget* w = FocusOrFail();
                if (!w)
                    return;
                QInputMethodEvent compose(QStringLiteral("x"), {});
                QCoreApplication::sendEvent(w, &compose);
                QInputMethodEvent commit;
                commit.setCommitString(text.mid(i, 2));
                QCoreApplication::sendEvent(w, &commit);
                Turn();
            }
            break;
        }
    }
};

// One kind's row in every host, given its text by every road.
template <class P>
struct InplaceCase {
    const char* kind;
    Variant before;
    const char* given;
    Variant stored;

    void Run(InplaceTextHostsTest& t, GridHost h, Road road) const
    {
        std::ostringstream name;
        name << kind << " in " << GridHostName(h) << ", \"" << given << "\" by " << kRoadNames[int(road)];
        TcxEditorRow* row = t.MakeHost<P>(h, before);
        TcxCustomTextEdit* e = t.Open(row);
        ASSERT_NE(e, nullptr) << name.str() << ": no editor opened";
        const std::string shown = InplaceTextHostsTest::FieldText(e);
        InplaceTextHostsTest::Give(QString::fromUtf8(given), road);
        EXPECT_NE(InplaceTextHostsTest::FieldText(e), shown) << name.str() << ": nothing given";
        if (road != Road::CommitWords) {
            KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(InplaceTextHostsTest::FieldText(e), shown) << name.str() << ": Ctrl+Z";
            e->SelectAll();
            InplaceTextHostsTest::Give(QString::fromUtf8(given), road);
        }
        const std::string entered = InplaceTextHostsTest::FieldText(e);
        KeyToFocus(Qt::Key_Return);
        EXPECT_FALSE(t.host->GetIsEditing()) << name.str();
        EXPECT_EQ(VarToStr(t.Value(row)), VarToStr(stored)) << name.str() << ": the field had \"" << entered << "\"";
        if (h == GridHost::Records) {
            EXPECT_EQ(VarToStr(t.Value(row, 0)), VarToStr(before)) << name.str() << ": the other record";
        }
    }
};

TEST_F(InplaceTextHostsTest, ATextGivenToACellIsReadWholeInTheFocusedRecordOfEveryHost)
{
    const InplaceCase<TcxCurrencyEditProperties> amount{"currency", Variant(3.5), "1，234。50", Variant(1234.5)};
    const InplaceCase<TcxSpinEditProperties> count{"spin", Variant(3), "１，２３４", Variant(1234)};
    const InplaceCase<TcxDateEditProperties> date{"date", Variant::FromDate(rtl::EncodeDate(2023, 1, 1)), "２４年３月５日",
                                                  Variant::FromDate(rtl::EncodeDate(2024, 3, 5))};
    const InplaceCase<TcxTextEditProperties> words{"text", Variant(std::string("甲")), "电表读数",
                                                   Variant(std::string("电表读数"))};
    // A text of two lines, a tab inside: a cell's one-line editor takes the first line, the tab no
    // character (an input method's words "电\t", "读\r", "\n数" leave the same).
    const InplaceCase<TcxTextEditProperties> lines{"text", Variant(std::string("甲")), "电\t读\r\n数",
                                                   Variant(std::string("电读"))};
    const InplaceCase<TcxCurrencyEditProperties> amountLines{"currency", Variant(3.5), "1,234.50\r\n",
                                                             Variant(1234.5)};
    for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records})
        for (Road road : {Road::CtrlV, Road::MenuPaste, Road::CommitWords}) {
            amount.Run(*this, h, road);
            count.Run(*this, h, road);
            date.Run(*this, h, road);
            words.Run(*this, h, road);
            lines.Run(*this, h, road);
            amountLines.Run(*this, h, road);
        }
}

// A float that does not read, typed into a cell's spin editor, goes back to the cell's value
// without a word when Enter, Tab or a click elsewhere ends the edit (ExceptionOnInvalidInput
// False, its default), in every host.
TEST_F(InplaceTextHostsTest, AnUnreadableFloatInACellFallsBackSilently)
{
    enum End { Enter, Tab, ClickElsewhere };
    const char* const endNames[] = {"Enter", "Tab", "a click elsewhere"};
    auto* elsewhere = new TEdit(form);
    elsewhere->SetParent(form);
    elsewhere->SetBounds(420, 10, 80, 24);
    for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records})
        for (End end : {Enter, Tab, ClickElsewhere}) {
            const std::string name = std::string(GridHostName(h)) + ", " + endNames[end];
            TcxEditorRow* row = MakeHost<TcxSpinEditProperties>(h, Variant(7.0));
            static_cast<TcxSpinEditProperties*>(row->Properties()->EditProperties())->SetValueType(vtFloat);
            ASSERT_NE(Open(row), nullptr) << name;
            TypeToFocus("1-2");
            shown.clear();
            if (end == Enter)
                KeyToFocus(Qt::Key_Return);
            else if (end == Tab)
                KeyToFocus(Qt::Key_Tab);
            else
                ClickAt(elsewhere, TPoint{5, 5});
            EXPECT_EQ(shown, std::vector<std::string>{}) << name;
            EXPECT_FALSE(host->GetIsEditing()) << name;
            EXPECT_DOUBLE_EQ(Value(row).ToDouble(), 7.0) << name;
        }
}

} // namespace inplace_text_hosts

namespace inplace_text_hosts {

// The roads by which a text reaches a cell whose editor is closed, the grid focused: the text
// opens the editor and takes the value's place, by keys as by a paste or an input method's word.
enum class ClosedRoad { Keys, CtrlV, ShiftInsert, Commit, PreeditThenCommit };
const char* const kClosedRoadNames[] = {"typed keys", "Ctrl+V", "Shift+Insert", "an input method's commit",
                                        "a preedit, then its commit"};

class ClosedCellRoadsTest : public InplaceTextHostsTest {
protected:
    // The grid of the host with a text row, the focus on it, no editor open. With `away`, twelve
    // records side by side, the focused one scrolled out of view by the program.
    TcxEditorRow* Ready(GridHost h, bool away)
    {
        TcxEditorRow* row = MakeHost<TcxTextEditProperties>(h, Variant(std::string("甲")));
        if (away) {
            auto* v = static_cast<TcxVirtualVerticalGrid*>(host);
            v->DataController()->SetRecordCount(12);
            for (int r = 0; r < 12; ++r)
                row->Properties()->EditContainer()->SetValue(r, Variant(std::string("甲")));
            v->DataController()->ChangeFocusedRowIndex(1);
            v->SetLeftVisibleRecord(8);
        }
        host->SetFocus();
        Turn();
        host->FocusRow(row, 0);
        Turn();
        return row;
    }
    static void GiveClosed(const QString& text, ClosedRoad road)
    {
        QWidget* w = FocusOrFail();
        if (!w)
            return;
        switch (road) {
        case ClosedRoad::Keys: TypeToFocus(text.toUtf8().constData()); break;
        case ClosedRoad::CtrlV:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            break;
        case ClosedRoad::ShiftInsert:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case ClosedRoad::PreeditThenCommit: {
            QInputMethodEvent compose(QStringLiteral("d"), {});
            QCoreApplication::sendEvent(w, &compose);
            Turn();
            w = FocusOrFail();
            if (!w)
                return;
        }
            [[fallthrough]];
        case ClosedRoad::Commit: {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(w, &commit);
            Turn();
            break;
        }
        }
    }
    // One host and one road: the text opens the focused cell's editor, shown, and Enter stores it
    // there alone.
    void Play(GridHost h, bool away, ClosedRoad road, const char* text)
    {
        const std::string name = std::string(GridHostName(h)) + (away ? ", the focused record scrolled away" : "") +
                                 ", \"" + text + "\" by " + kClosedRoadNames[int(road)];
        TcxEditorRow* row = Ready(h, away);
        ASSERT_FALSE(host->GetIsEditing()) << name;
        GiveClosed(QString::fromUtf8(text), road);
        ASSERT_TRUE(host->GetIsEditing()) << name << ": no editor opened";
        auto* e = dynamic_cast<TcxCustomTextEdit*>(host->GetInplaceEditor());
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(FieldText(e), text) << name;
        KeyToFocus(Qt::Key_Return);
        EXPECT_FALSE(host->GetIsEditing()) << name;
        EXPECT_EQ(VarToStr(Value(row)), text) << name;
        if (h == GridHost::Records) {
            EXPECT_EQ(VarToStr(Value(row, 0)), "甲") << name << ": the other record";
        }
    }
};

// A text given to a closed cell of every host, by typed keys, Ctrl+V, Shift+Insert or an input
// method's word (with or without a preedit first), and with the focused record scrolled out of
// view: every road opens the focused cell's editor with the text and stores the same value.
TEST_F(ClosedCellRoadsTest, ATextGivenToAClosedCellOpensItsEditorAlikeByEveryRoadInEveryHost)
{
    const std::pair<GridHost, bool> hosts[] = {
        {GridHost::OneRecord, false}, {GridHost::Bands, false}, {GridHost::Records, false}, {GridHost::Records, true}};
    for (const auto& [h, away] : hosts) {
        for (ClosedRoad road : {ClosedRoad::Keys, ClosedRoad::CtrlV, ClosedRoad::ShiftInsert, ClosedRoad::Commit,
                                ClosedRoad::PreeditThenCommit})
            Play(h, away, road, "ab12");
        for (ClosedRoad road :
             {ClosedRoad::CtrlV, ClosedRoad::ShiftInsert, ClosedRoad::Commit, ClosedRoad::PreeditThenCommit})
            Play(h, away, road, "电表读数");
    }
}

} // namespace inplace_text_hosts
