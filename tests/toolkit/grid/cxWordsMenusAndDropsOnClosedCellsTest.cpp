// A text given to a closed cell of the vertical grid by the roads the other tables leave: an input
// method's words one after another, the middle button, the menu a right click on the cell opens,
// a drop; and a closed picture cell given a picture by Ctrl+V.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/OneCellGrid.h"

#include "platform/vcl/Clipbrd.h"
#include "toolkit/editors/cxImage.h"

namespace closed_cell_words_menus_drops {

using namespace vgtest;
using namespace kindtest;

enum class Road { CtrlV, TwoWords, MiddleButton, MenuPaste, Drop };
const char* const kRoadNames[] = {"Ctrl+V", "an input method's two words", "the middle button",
                                  "the menu's 粘贴 on the cell", "a drop on the cell"};

class ClosedCellOtherRoadsTest : public OneCellGridTest {
protected:
    // A point on the first row's value.
    static QPoint OnTheValue() { return QPoint(200, 8); }
    // Chooses 粘贴 in the menu a right click on the closed cell opens; answers whether there was one.
    bool ChooseInCellMenu(const std::string& caption)
    {
        const bool chosen = TextInputTest::ChooseInMenuAt(host->Peer(), OnTheValue(), caption);
        kindtest::Turn();
        return chosen;
    }
    void DropOnTheCell(const QString& text)
    {
        source->SetText(text.toStdString());
        source->SelectAll();
        QTest::mousePress(source->Box()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(host->Peer(), OnTheValue() - QPoint(1, 0));
        QTest::mouseMove(host->Peer(), OnTheValue());
        QTest::mouseRelease(host->Peer(), Qt::LeftButton, {}, OnTheValue());
        kindtest::Turn();
    }
    // Gives the text by the road; answers whether the road is there (a menu with 粘贴 to choose).
    bool Give(const QString& text, Road road)
    {
        switch (road) {
        case Road::CtrlV:
            Clipboard()->SetAsText(text.toStdString());
            KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            return true;
        case Road::TwoWords:
            for (int i = 0; i < text.size(); i += 2)
                Commit(text.mid(i, 2), QStringLiteral("x"));
            return true;
        case Road::MiddleButton:
            Clipboard()->SetAsText(text.toStdString());
            QTest::mouseClick(host->Peer(), Qt::MiddleButton, Qt::NoModifier, OnTheValue());
            kindtest::Turn();
            return true;
        case Road::MenuPaste:
            Clipboard()->SetAsText(text.toStdString());
            return ChooseInCellMenu("粘贴(&P)");
        case Road::Drop: DropOnTheCell(text); return true;
        }
        return false;
    }
    void ExpectAlike(const char* kind, const std::function<TcxEditorRow*()>& make);
};

// A text given to a closed cell of the kind by an input method's words one after another, the
// middle button, the cell's menu or a drop is stored as Ctrl+V to the closed cell stores it; a drop
// the cell does not take leaves the value as it was.
void ClosedCellOtherRoadsTest::ExpectAlike(const char* kind, const std::function<TcxEditorRow*()>& make)
{
    const std::string original = "原";
    std::string reference;
    for (Road road : {Road::CtrlV, Road::TwoWords, Road::MiddleButton, Road::MenuPaste, Road::Drop}) {
        const std::string name = std::string(kind) + " by " + kRoadNames[int(road)];
        TcxEditorRow* row = make();
        const bool there = Give(QString::fromUtf8("电表读数"), road);
        std::string seen = host->GetIsEditing() ? "editor open" : "no editor";
        if (auto* blob = host->GetIsEditing() ? dynamic_cast<TcxCustomBlobEdit*>(host->GetInplaceEditor()) : nullptr)
            if (blob->DroppedDown()) {
                seen += ", popup open";
                KeyToFocus(Qt::Key_Return, Qt::ControlModifier);
            }
        LeaveByAClick();
        const std::string stored = VarToStr(row->Properties()->GetValue()) + (shown.empty() ? "" : ", told " + shown[0]);
        shown.clear();
        if (road == Road::CtrlV) {
            reference = stored;
            continue;
        }
        const bool optional = road == Road::Drop;   // a drop may not be a road of a closed cell
        if (optional && (!there || stored == original))
            continue;   // the road gives the closed cell nothing
        EXPECT_EQ(stored, reference) << name << " (" << seen << ")";
    }
}

TEST_F(ClosedCellOtherRoadsTest, ATextGivenToAClosedTextMemoOrLinkCellByEveryOtherRoadIsStoredAsItsPasteIs)
{
    const Variant original(std::string("原"));
    ExpectAlike("text", [&] { return MakeRow<TcxTextEditProperties>(original); });
    ExpectAlike("memo", [&] { return MakeRow<TcxMemoProperties>(original, 60); });
    ExpectAlike("hyperlink", [&] { return MakeRow<TcxHyperLinkEditProperties>(original); });
}

TEST_F(ClosedCellOtherRoadsTest, ATextGivenToAClosedBlobMemoCellByEveryOtherRoadIsStoredAsItsPasteIs)
{
    // Expected: "电表读数原", what Ctrl+V to the closed cell stores. Seen in the Release build under
    // Xvfb with openbox (xcb), in two runs of four: an input method's two words, each after a preedit,
    // lose one word ("读数原") or both ("原"); the popup opens and the memo holds the value alone.
    // Offscreen, and sanitized under X (slower), it held. The mended single word
    // (InplaceLimitsTabsAndYearsTest's BLOB table) is lost the same way in one Release run of four.
    ExpectAlike("BLOB memo", [&] {
        TcxEditorRow* row = MakeRow<TcxBlobEditProperties>(Variant(std::string("原")));
        PropertiesOf<TcxBlobEditProperties>(row)->SetBlobEditKind(bekMemo);
        return row;
    });
}

// A right click on a closed cell whose menu is closed without a choice changed nothing: the cell's
// editor, opened for the menu, closes again (a BLOB's memo never opens) and the value stands.
TEST_F(ClosedCellOtherRoadsTest, AClosedCellsMenuClosedWithoutAChoiceLeavesItClosedAsItWas)
{
    const Variant day = Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
    const std::pair<const char*, std::function<TcxEditorRow*()>> kinds[] = {
        {"text", [&] { return MakeRow<TcxTextEditProperties>(Variant(std::string("原"))); }},
        {"date", [&] { return MakeRow<TcxDateEditProperties>(day); }},
        {"combo", [&] { return MakeRow<TcxComboBoxProperties>(Variant(std::string("原"))); }},
        {"BLOB memo", [&] {
             TcxEditorRow* row = MakeRow<TcxBlobEditProperties>(Variant(std::string("原")));
             PropertiesOf<TcxBlobEditProperties>(row)->SetBlobEditKind(bekMemo);
             return row;
         }}};
    for (const auto& [kind, make] : kinds) {
        TcxEditorRow* row = make();
        const std::string before = TextInputTest::ValueShown(row->Properties()->GetValue());
        EXPECT_EQ(TextInputTest::DismissMenuAt(host->Peer(), OnTheValue()), 1) << kind << ": menus shown";
        kindtest::Turn();
        EXPECT_FALSE(host->GetIsEditing()) << kind << ": the editor stayed open";
        EXPECT_EQ(TextInputTest::ValueShown(row->Properties()->GetValue()), before) << kind;
        EXPECT_TRUE(host->Focused()) << kind << ": the grid lost the focus";
        shown.clear();
    }
}

// The program's own menu on the grid comes before the cell field's: a right click on a closed cell
// then shows it and opens no editor.
TEST_F(ClosedCellOtherRoadsTest, TheProgramsMenuOnTheGridComesBeforeAClosedCellsFieldMenu)
{
    TcxEditorRow* row = MakeRow<TcxTextEditProperties>(Variant(std::string("原")));
    auto* menu = new TPopupMenu(form);
    auto* own = new TMenuItem(menu);
    own->Caption = "筛选";
    menu->Items()->Add(own);
    host->SetPopupMenu(menu);
    EXPECT_TRUE(TextInputTest::ChooseInMenuAt(host->Peer(), OnTheValue(), "筛选")) << "the program's menu";
    EXPECT_FALSE(host->GetIsEditing()) << "the right click opened the editor";
    host->SetPopupMenu(nullptr);
    Clipboard()->SetAsText("电表读数");
    EXPECT_TRUE(ChooseInCellMenu("粘贴(&P)")) << "no field menu";
    LeaveByAClick();
    EXPECT_EQ(VarToStr(row->Properties()->GetValue()), "电表读数");
}

} // namespace closed_cell_words_menus_drops
