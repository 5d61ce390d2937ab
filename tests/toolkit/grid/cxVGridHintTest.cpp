// The vertical grid's hints under the pointer, moved and clicked through the form's window as a
// user's mouse is: a value that does not fit, a caption with a hint of its row's own, a caption
// its cell cuts; and the same hints after a click that opened an editor.
#include "tests/toolkit/grid/VGridPaintTestSupport.h"

#include "toolkit/editors/cxTextEdit.h"

#include <QTest>
#include <QWindow>

#include <functional>
#include <string>

using namespace vgtest;

namespace {

class VGridHintTest : public VGridPaintTest {
protected:
    VGridHintTest() : VGridPaintTest({cxTextEditUnit::Initialize}) {}
    void SetUp() override
    {
        VGridPaintTest::SetUp();
        grid->DataController()->SetRecordCount(1);
        grid->OptionsView()->SetRowHeaderWidth(80);
        grid->OptionsBehavior()->SetCellHints(true);
        serial = TextRow("表号", "3");
        serial->Properties()->Hint = "电表的出厂编号";
        cut = TextRow(cutCaption, "4");
        reading = TextRow("读数", longValue);
        shortRow = TextRow("费率", "1");
        Show(300, 200);
        grid->SetFocus();
        vcl::DrainPostedMessages();
    }
    TcxEditorRow* TextRow(const std::string& caption, const std::string& value)
    {
        TcxEditorRow* row = AddEditor(caption);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        row->Properties()->SetValue(Variant(value));
        return row;
    }
    TcxHotTrackController* Hot() { return grid->Controller()->HotTrackController(); }
    // The text of the hint on the screen, empty without one.
    std::string ShownHint() { return Hot()->HintVisible() ? Hot()->CellHintWindow()->Caption() : std::string(); }
    TPoint CaptionAt(TcxCustomRow* row)
    {
        const TRect& r = RowInfo(row)->HeaderInfo()->Captions(0)->CaptionRect;
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    TPoint ValueAt(TcxCustomRow* row)
    {
        const TRect& r = RowInfo(row)->ValuesInfo(0)->Bounds;
        return {r.Left + 10, (r.Top + r.Bottom) / 2};
    }
    // A point of the grid in the form's window, where the window system delivers the mouse.
    QPoint InWindow(const TPoint& p)
    {
        return form->Peer()->windowHandle()->mapFromGlobal(grid->Peer()->mapToGlobal(QPoint(p.X, p.Y)));
    }
    void Move(const TPoint& p) { QTest::mouseMove(form->Peer()->windowHandle(), InWindow(p)); }
    void Click(const TPoint& p)
    {
        QTest::mouseClick(form->Peer()->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(p));
        vcl::DrainPostedMessages();
    }
    const std::string cutCaption = "a caption far too long for its header";
    const std::string longValue = "a meter reading far too long for its cell, and longer still";
    TcxEditorRow* serial = nullptr;
    TcxEditorRow* cut = nullptr;
    TcxEditorRow* reading = nullptr;
    TcxEditorRow* shortRow = nullptr;
};

} // namespace

TEST_F(VGridHintTest, HintsOfValuesAndCaptionsAlsoAfterAClickThatOpenedAnEditor)
{
    const auto none = [] {};
    // A click on a value opens its editor at once (the default), which takes the release. Each
    // click lands elsewhere on the value, so that none makes a double click with the one before.
    int clicks = 0;
    const auto clickOpens = [this, &clicks] {
        const TPoint at = ValueAt(shortRow);
        Click({at.X + 30 * clicks++, at.Y});
        ASSERT_TRUE(grid->GetIsEditing());
    };
    const auto clickOpensEscEnds = [this, clickOpens] {
        clickOpens();
        QWidget* focused = FocusedWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Escape);
        vcl::DrainPostedMessages();
        ASSERT_FALSE(grid->GetIsEditing());
    };
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<TPoint()> at;
        std::string hint;
    };
    const Case cases[] = {
        {"over a value that does not fit", none, [&] { return ValueAt(reading); }, longValue},
        {"over a value that fits", none, [&] { return ValueAt(shortRow); }, ""},
        {"over a caption with its row's hint", none, [&] { return CaptionAt(serial); }, "电表的出厂编号"},
        {"over a caption its cell cuts", none, [&] { return CaptionAt(cut); }, cutCaption},
        {"over a caption that fits", none, [&] { return CaptionAt(reading); }, ""},
        {"after a click opened an editor that Esc ended", clickOpensEscEnds, [&] { return CaptionAt(cut); },
         cutCaption},
        {"after a click opened an editor, over another value", clickOpens, [&] { return ValueAt(reading); },
         longValue},
        {"after a click opened an editor, over a caption", clickOpens, [&] { return CaptionAt(serial); },
         "电表的出厂编号"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        Move(c.at());
        EXPECT_EQ(ShownHint(), c.hint);
        // Off the grid: the hint goes, and so does an editor the case opened.
        Move({grid->Width() + 40, 20});
        EXPECT_EQ(ShownHint(), "");
        if (grid->GetIsEditing())
            grid->CancelEdit();
    }
}
