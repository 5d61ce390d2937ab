// The button of the cell under the pointer as the user sees it: in each layout of the grid (one
// record, bands, records side by side) the grid is drawn with the pointer away and with it over
// each cell's button; the button under the pointer is drawn lit (its pixels differ from the
// picture with the pointer away) and every other button as it was. The pictures go where
// AMMERLIN_TEST_PICTURES names, for a look.
#include "tests/toolkit/grid/ComboRowLayouts.h"
#include "tests/common/TestPictures.h"
#include "tests/common/Waits.h"

#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vgtest;

class LitButtonPictureTest : public ComboRowsTest {
protected:
    using Layout = ComboRowsLayout;
    static const char* Name(Layout l)
    {
        return l == Layout::OneRecord ? "one_record" : l == Layout::Bands ? "bands" : "records";
    }
    TcxRowValueInfo* Cell(TcxEditorRow* row, int record) { return CellOfRecord(host, row, record); }
};

TEST_F(LitButtonPictureTest, TheButtonUnderThePointerIsDrawnLitAndTheOthersAsTheyWere)
{
    for (Layout layout : {Layout::OneRecord, Layout::Bands, Layout::Records}) {
        SCOPED_TRACE(Name(layout));
        MakeGrid(layout);
        std::vector<std::pair<TcxEditorRow*, int>> cells = {{rows[0], 0}, {rows[1], 0}};
        if (layout == Layout::Records)
            cells.emplace_back(rows[1], 1);
        QTest::mouseMove(host->Peer(), QPoint(1, 1));
        vcl::DrainPostedMessages();
        const QImage away = Picture();
        SaveTestPicture(away, (std::string("lit_button_") + Name(layout) + "_away.png").c_str());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "cell " << i);
            const TRect place = ButtonPlace(Cell(cells[i].first, cells[i].second));
            ASSERT_FALSE(cxRectIsEmpty(place));
            QTest::mouseMove(host->Peer(), QPoint((place.Left + place.Right) / 2, (place.Top + place.Bottom) / 2));
            vcl::DrainPostedMessages();
            QImage lit;
            EXPECT_TRUE(testwait::SpinAtMost(
                [&] {
                    lit = Picture();
                    return Differing(away, lit, place) > 0;
                },
                std::chrono::seconds(5)))
                << "the button under the pointer is drawn as with the pointer away";
            SaveTestPicture(lit, (std::string("lit_button_") + Name(layout) + "_" + std::to_string(i) + ".png").c_str());
            for (std::size_t j = 0; j < cells.size(); ++j)
                if (j != i) {
                    const TRect other = ButtonPlace(Cell(cells[j].first, cells[j].second));
                    EXPECT_EQ(Differing(away, lit, other), 0) << "button " << j << " drawn otherwise";
                }
        }
        QTest::mouseMove(host->Peer(), QPoint(1, 1));
        vcl::DrainPostedMessages();
    }
}

} // namespace
