// A cell's editor keeps its row's settings whatever road the text comes by: a length limit, a
// letter case, read-only; in every host the vertical grid has (one record, bands, records side by
// side) and in the filter builder's value editor. Enter stores what the field held; one Ctrl+Z
// gives back the text before.
#include "tests/toolkit/grid/InplaceHostGrid.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "platform/vcl/Clipbrd.h"
#include "toolkit/editors/cxHyperLinkEdit.h"
#include "toolkit/editors/cxMemo.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QInputMethodEvent>

#include <functional>
#include <sstream>

namespace written_as_settings_say {

using namespace vgtest;
using namespace kindtest;

// Values index kRoadNames through int(road), so both lists must keep the same order. A new road
// needs its name at the same place there and its own case in Give.
enum class Road { Keys, CtrlV, ShiftInsert, MenuPaste, OneCommit, CommitWords };
const char* const kRoadNames[] = {"keys", "Ctrl+V", "Shift+Insert", "the menu's 粘贴", "one commit", "a commit a word"};

class CellSettingsRoadsTest : public InplaceHostGridTest {
protected:
    CellSettingsRoadsTest() : InplaceHostGridTest(400) {}
    template <class P = TcxTextEditProperties>
    TcxEditorRow* MakeHost(GridHost h, const std::function<void(P*)>& set)
    {
        // The row starts with 旧值, which is what the read-only case must still show and what Ctrl+Z
        // must bring back.
        return InplaceHostGridTest::MakeHost<P>(h, Variant(std::string("旧值")), 200, set);
    }
    // Sends the text to whatever widget has the focus, not to a named editor, so the cell's editor
    // must be open and focused. The results the tests expect hold no trace of 旧值, so the field's
    // text must also be selected beforehand.
    static void Give(const QString& text, Road road)
    {
        const auto commit = [](const QString& word) {
            if (QWidget* w = FocusOrFail()) {
                // A composition "x" goes first, as an input method shows unfinished text before it
                // commits. The commit event carries an empty composition, so "x" must leave no
                // trace in the field or in what undo gives back.
                QInputMethodEvent compose(QStringLiteral("x"), {});
                QCoreApplication::sendEvent(w, &compose);
                QInputMethodEvent ev;
                ev.setCommitString(word);
                QCoreApplication::sendEvent(w, &ev);
            }
            Turn();
        };
        switch (road) {
        case Road::Keys:
            // Qt's codes for Latin keys are those of the capitals, while the event's text keeps
            // the case: "a" goes as key 0x41 with the text "a". An upper-case result therefore
            // comes from the editor's setting, not from the keys sent.
            for (QChar c : text)
                KeyToFocus(Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
            break;
        case Road::CtrlV:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            break;
        case Road::ShiftInsert:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Road::MenuPaste: {
            Clipboard()->SetAsText(text.toStdString());
            QWidget* w = FocusOrFail();
            if (w)
                TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), "粘贴(&P)");
            Turn();
            break;
        }
        case Road::OneCommit: commit(text); break;
        case Road::CommitWords:
            // Two characters a commit: "abc电表xyz" goes as "ab", "c电", "表x", "yz". Under a limit of
            // 5 the third commit fits only in part, so 表 stays and "x" is dropped. With an odd
            // length, mid gives the last character alone.
            for (int i = 0; i < text.size(); i += 2)
                commit(text.mid(i, 2));
            break;
        }
    }
};

TEST_F(CellSettingsRoadsTest, ACellsEditorKeepsItsRowsLimitCaseAndReadOnlyByEveryRoad)
{
    const struct {
        const char* setting;
        std::function<void(TcxTextEditProperties*)> set;
        // The limit counts characters, not bytes: "abc电表" is five characters but nine bytes in
        // UTF-8. Upper case changes the Latin letters and leaves 电表 as it is.
        const char* shown;   // what the field holds once given "abc电表xyz"
    } settings[] = {
        {"a limit of 5", [](TcxTextEditProperties* p) { p->SetMaxLength(5); }, "abc电表"},
        {"upper case", [](TcxTextEditProperties* p) { p->SetCharCase(ecUpperCase); }, "ABC电表XYZ"},
        {"read-only", [](TcxTextEditProperties* p) { p->SetReadOnly(true); }, "旧值"},
    };
    // Three settings, three hosts and six roads make 54 passes. Each builds its own host and row,
    // so nothing stored by one pass is the starting text of the next.
    for (const auto& s : settings)
        for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records})
            for (Road road : {Road::Keys, Road::CtrlV, Road::ShiftInsert, Road::MenuPaste, Road::OneCommit, Road::CommitWords}) {
                std::ostringstream name;
                name << s.setting << " in " << GridHostName(h) << " by " << kRoadNames[int(road)];
                TcxEditorRow* row = MakeHost<TcxTextEditProperties>(h, s.set);
                TcxCustomTextEdit* e = Open(row);
                ASSERT_NE(e, nullptr) << name.str() << ": no editor opened";
                Give(QStringLiteral("abc电表xyz"), road);
                EXPECT_EQ(FieldText(e), s.shown) << name.str();
                // Keys and CommitWords bring the text in several events, so one undo is not asked
                // to take back the whole of it. For the read-only row nothing was changed, and the
                // same check holds because the field still shows 旧值.
                if (road != Road::CommitWords && road != Road::Keys) {
                    KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
                    EXPECT_EQ(FieldText(e), "旧值") << name.str() << ", then Ctrl+Z";
                    // The undo left 旧值 in the field, so the text is given again over a full
                    // selection. Without this, Enter would store the old value and the check on
                    // the stored value would fail.
                    e->SelectAll();
                    Give(QStringLiteral("abc电表xyz"), road);
                }
                KeyToFocus(Qt::Key_Return);
                EXPECT_FALSE(host->GetIsEditing()) << name.str();
                EXPECT_EQ(VarToStr(Value(row)), s.shown) << name.str();
            }
}

// A link's cell stores its text with the prefix in front whatever road brought it, in every host.
TEST_F(CellSettingsRoadsTest, ALinksCellStoresItsPrefixedTextByEveryRoad)
{
    for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records})
        for (Road road : {Road::Keys, Road::CtrlV, Road::ShiftInsert, Road::MenuPaste, Road::OneCommit, Road::CommitWords}) {
            std::ostringstream name;
            name << "link in " << GridHostName(h) << " by " << kRoadNames[int(road)];
            // The setter is empty because the prefix is expected from a link's properties as they
            // come, with no setting made by the test.
            TcxEditorRow* row = MakeHost<TcxHyperLinkEditProperties>(h, [](TcxHyperLinkEditProperties*) {});
            TcxCustomTextEdit* e = Open(row);
            ASSERT_NE(e, nullptr) << name.str() << ": no editor opened";
            Give(QStringLiteral("www.example.com"), road);
            KeyToFocus(Qt::Key_Return);
            EXPECT_FALSE(host->GetIsEditing()) << name.str();
            EXPECT_EQ(VarToStr(Value(row)), "http://www.example.com") << name.str();
        }
}

// A memo's cell takes two lines given whole by every road, whether it wants returns or not, and
// the key that ends its edit (Ctrl+Enter when it wants them, Enter when not) stores both lines.
TEST_F(CellSettingsRoadsTest, AMemosCellStoresTheLinesOfAWholeTextByEveryRoad)
{
    for (bool wantReturns : {true, false})
        for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records})
            for (Road road : {Road::CtrlV, Road::ShiftInsert, Road::MenuPaste, Road::OneCommit}) {
                std::ostringstream name;
                name << "memo " << (wantReturns ? "wanting" : "not wanting") << " returns in " << GridHostName(h) << " by "
                     << kRoadNames[int(road)];
                TcxEditorRow* row = MakeHost<TcxMemoProperties>(
                    h, [wantReturns](TcxMemoProperties* p) { p->SetWantReturns(wantReturns); });
                TcxCustomTextEdit* e = Open(row);
                ASSERT_NE(e, nullptr) << name.str() << ": no editor opened";
                Give(QStringLiteral("第一行\r\n第二行"), road);
                KeyToFocus(Qt::Key_Return, wantReturns ? Qt::ControlModifier : Qt::NoModifier);
                EXPECT_FALSE(host->GetIsEditing()) << name.str();
                EXPECT_EQ(VarToStr(Value(row)), "第一行\r\n第二行") << name.str();
            }
}

} // namespace written_as_settings_say

namespace written_as_settings_say {

// The filter builder's value editor of a row whose text editor has a limit or a letter case keeps
// them: a value given by any whole road is the text those settings make of it.
class FilterValueOfASettingsRowTest : public fbtest::FilterBuilderTest {
protected:
    // The builder with one equality on the host's first row ("Meter"), its value's editor open.
    TcxCustomTextEdit* Open()
    {
        // One builder serves several roads in turn, so the condition of the road before is cleared
        // first.
        builder->Clear();
        builder->AddCondition(nullptr);
        auto* c = Condition(1);
        if (!c)
            return nullptr;
        // Kept for Take, which reads the stored value after the editor has closed.
        condition = c;
        c->SetItem(0);
        c->SetOperator(fcoEqual);
        // Items(0) is used straight after this, so the values must be set up once the row and
        // operator are chosen.
        c->InitValues(false);
        c->Values()->Items(0)->Value = Variant(std::string("old"));
        c->Values()->Items(0)->ValueText = "old";
        builder->LayoutChanged();
        builder->SetFocus();
        builder->SetFocusedRow(c);
        builder->RowNavigate(fhtValue, 0);
        // Posted work is run before Return is sent, and again after it, so the focus has settled
        // before the key and the editor is there to be read after it.
        vcl::DrainPostedMessages();
        QTest::keyClick(builder->Peer(), Qt::Key_Return);
        vcl::DrainPostedMessages();
        auto* e = dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor());
        // Selected so that the given text replaces "old" instead of joining it.
        if (e)
            e->SelectAll();
        return e;
    }
    std::string Take(TcxCustomTextEdit* e)
    {
        QTest::keyClick(static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box()->Widget(), Qt::Key_Return);
        vcl::DrainPostedMessages();
        // An editor still open after Return means the value was not taken. The text returned
        // matches none of the expected values, so the check fails with a readable reason.
        if (builder->ValueEditor())
            return "(refused)";
        return TextInputTest::ValueShown(condition->Values()->Items(0)->Value);
    }
    // Set by Open and read by Take. Open clears the builder's conditions, so a pointer from an
    // earlier call must not be used after it.
    TcxConditionViewInfo* condition = nullptr;
};

TEST_F(FilterValueOfASettingsRowTest, AValueIsWhatItsPasteGivesByEveryWholeRoad)
{
    const struct {
        const char* name;
        std::function<void(TcxTextEditProperties*)> set;
        const char* value;
    } settings[] = {
        {"a limit of 5",
         [](TcxTextEditProperties* p) {
             // Both cases set both properties, so neither result hangs on what the other left in
             // the row.
             p->SetMaxLength(5);
             p->SetCharCase(ecNormal);
         },
         "\"abc电表\""},
        {"upper case",
         [](TcxTextEditProperties* p) {
             // With 0 there is no limit, and all eight characters are expected.
             p->SetMaxLength(0);
             p->SetCharCase(ecUpperCase);
         },
         "\"ABC电表XYZ\""},
    };
    for (const auto& [name, set, value] : settings) {
        // The builder comes first, then the row's settings, then the value editor, which has to
        // open with them in place. The casts are unchecked: the host's first row must be an editor
        // row with text properties.
        NewBuilder();
        set(static_cast<TcxTextEditProperties*>(static_cast<TcxEditorRow*>(host->Rows()->GetRow(0))->Properties()->EditProperties()));
        for (auto road : {TextInputTest::ByPaste, TextInputTest::ByOneCommit, TextInputTest::ByShiftInsert,
                          TextInputTest::ByMenuPaste, TextInputTest::ByCommitWords}) {
            TcxCustomTextEdit* e = Open();
            ASSERT_NE(e, nullptr) << name << ": no editor opened";
            TextInputTest::Give(e, QStringLiteral("abc电表xyz"), road);
            EXPECT_EQ(Take(e), value) << name << " by " << TextInputTest::RoadName(road);
        }
        // The next case makes its own builder, and the pointer is nulled so that nothing reaches
        // the freed one in between.
        builder->Free();
        builder = nullptr;
    }
}

} // namespace written_as_settings_say
