// The delay dialog as an operator uses it, end to end on a pseudo-terminal: "645显示" and
// "延时设置" clicked on the main window, the detailed view switched on in the dialog, a four-digit
// response delay and two byte delays typed into the rows' cells with the keys, "确认" clicked; a
// request then written on the line is answered byte by byte with the waits typed. Lower bounds
// are tight; upper bounds leave room for a loaded machine.
#include "common/Frame645.h"
#include "console/MainWindowHarness.h"
#include "console/PtyPair.h"
#include "console/DelayRowsView.h"
#include "console/FDlgDelayTime.h"
#include "console/SerialLink.h"
#include "console_timing/TimedSpin.h"
#include "platform/rtl/CodePage.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/ModalAnswer.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGrid.h"
#include "toolkit/grid/cxVGridHeaders.h"
#include "toolkit/grid/cxVGridViewInfo.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <fstream>

namespace typeddelays {

using namespace cx;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

long long MsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

class DelaysTypedOnTheLine : public ::testing::Test {
protected:
    void Start()
    {
        harness = std::make_unique<MainWindowHarness>(TMeterTime{}, false);
        std::ofstream(harness->iniPath, std::ios::binary)
            << rtl::Utf8ToGbk("[系统]\r\n测试类型=3\r\n串口设备=" + pty.SlavePath() + "\r\n");
        harness->Create();
        harness->window->TbtnComOpenClick();
        ASSERT_TRUE(harness->window->Link->Comm().PortOpen());
    }
    PtyPair pty;
    std::unique_ptr<MainWindowHarness> harness;
};

// The rows' value cell of `index` clicked at its centre: its editor opens with the value selected.
void ClickCell(TGridDelayRowsView& rows, int index)
{
    TcxCustomRowViewInfo* info = rows.Grid()->ViewInfo()->GetRowViewInfo(rows.Row(index));
    ASSERT_NE(info, nullptr) << "row " << index << " not shown";
    const TRect cell = info->ValuesInfo(0)->Bounds;
    QTest::mouseClick(rows.Grid()->Peer(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    Settle();
    ASSERT_TRUE(rows.Grid()->GetIsEditing()) << "row " << index << ": no editor";
}

// The open editor's text as it stands while being edited.
std::string EditingText(TGridDelayRowsView& rows)
{
    auto* edit = dynamic_cast<TcxCustomTextEdit*>(rows.Grid()->GetInplaceEditor());
    return edit ? edit->Text() : std::string("(no text editor)");
}

TEST_F(DelaysTypedOnTheLine, ATypedFourDigitResponseDelayAndByteDelaysPaceTheReply)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TFrmMain& w = *harness->window;
    QTest::mouseClick(w.Check645Show, Qt::LeftButton, Qt::NoModifier, QPoint(6, w.Check645Show->height() / 2));
    Settle();
    ASSERT_TRUE(w.CheckDelay->isEnabled());
    std::vector<std::string> whileEdited;
    bool played = false;
    testmodal::TModalAnswer answer("the delay dialog");
    answer.WhenShown().Then([&](QWidget* box) {
        auto* dialog = qobject_cast<TDlgDelay*>(box);
        ASSERT_NE(dialog, nullptr) << "another box stands";
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        auto& rows = static_cast<TGridDelayRowsView&>(*dialog->Rows);
        ASSERT_TRUE(SpinUntil([&rows] { return rows.Grid()->Focused(); }));
        QTest::mouseClick(dialog->CheckBox1, Qt::LeftButton, Qt::NoModifier, QPoint(6, dialog->CheckBox1->height() / 2));
        Settle();
        ASSERT_TRUE(dialog->Detailed) << "the detailed view is not on";
        const std::pair<int, const char*> typed[] = {{0, "1200"}, {1, "150"}, {2, "300"}};
        for (const auto& [index, text] : typed) {
            ClickCell(rows, index);
            if (::testing::Test::HasFatalFailure())
                return;
            testkeys::Keys(QString::fromLatin1(text));
            Settle();
            whileEdited.push_back(EditingText(rows));
        }
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        played = true;
    });
    QTest::mouseClick(w.CheckDelay, Qt::LeftButton, Qt::NoModifier, QPoint(6, w.CheckDelay->height() / 2));
    Settle();
    ASSERT_TRUE(played);
    EXPECT_EQ(whileEdited, (std::vector<std::string>{"1200", "150", "300"}));
    ASSERT_TRUE(w.CheckDelay->isChecked());
    ASSERT_TRUE(w.Core->DelayOn);
    EXPECT_EQ(w.Core->Delays[0], 1200);
    EXPECT_EQ(w.Core->Delays[1], 150);
    EXPECT_EQ(w.Core->Delays[2], 300);
    EXPECT_EQ(w.Core->Delays[3], 0);

    // Read 9010 of meter 01: a 19-byte reply. Byte 1 waits 1200 ms from the request, byte 2 150 ms
    // after byte 1, byte 3 300 ms after byte 2, and the rest follow at once.
    pty.Write(testsupport::MakeLineFrame({0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x01, {0x43, 0xC3}));
    const auto sent = Clock::now();
    const auto got = pty.ReadTimed(19, 8s);
    ASSERT_EQ(got.size(), 19u);
    EXPECT_EQ(got[0].Byte, 0x68);
    EXPECT_EQ(got[18].Byte, 0x16);
    EXPECT_GE(MsBetween(sent, got[0].Time), 1199);
    EXPECT_GE(MsBetween(sent, got[1].Time), 1200 + 150 - 5);
    EXPECT_GE(MsBetween(sent, got[2].Time), 1200 + 150 + 300 - 5);
    EXPECT_LE(MsBetween(sent, got[18].Time), 1200 + 150 + 300 + 1500);
    // Bytes 3 to 19 go together: no wait of a second between them.
    EXPECT_LE(MsBetween(got[2].Time, got[18].Time), 1000);
}

} // namespace typeddelays
