// Seams of the main window that the receive path relies on: the route table of the routing test
// and the delay dialog behind the "延时设置" box.
#include "MainWindowHarness.h"
#include "PtyPair.h"
#include "common/Frame645.h"
#include "console/DelayRowsView.h"
#include "console/FDlgDelayTime.h"
#include "console/SerialLink.h"
#include "meter/FFunct.h"
#include "platform/rtl/CodePage.h"
#include "platform/vcl/Peer.h"
#include "toolkit/grid/cxVGrid.h"
#include "toolkit/grid/cxVGridViewInfo.h"
#include "tests/common/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include "tests/common/TestPaths.h"

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::unique_ptr<MainWindowHarness> WindowOn(const std::string& device, int testMode)
{
    auto h = std::make_unique<MainWindowHarness>(TMeterTime{}, false);
    h->CreateWith("测试类型=" + std::to_string(testMode) + "\r\n串口设备=" + device + "\r\n");
    return h;
}

// A 1997 read of 9010 for the meter whose address text is `text12`.
Bytes ReadFor(const std::string& text12)
{
    std::uint8_t address[6];
    HexToBytesReversed(text12, address, 6);
    return testsupport::MakeLineFrame(Bytes(address, address + 6), 0x01, {0x43, 0xC3});
}

// A relay frame along `path` (address texts, first relay first, the destination last).
Bytes RelayBytes(std::initializer_list<const char*> path, std::uint8_t phase)
{
    Bytes f = {0xAA, static_cast<std::uint8_t>(6 * path.size() + 2)};
    for (const char* text : path) {
        std::uint8_t a[6];
        HexToBytes(text, a, 6);
        f.insert(f.end(), a, a + 6);
    }
    f.insert(f.end(), {phase, 0x00, 0x16});
    return f;
}

std::size_t CountIn(const std::vector<std::string>& lines, const std::string& part)
{
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(part) != std::string::npos;
    }));
}

} // namespace

// The routing test answers a 645 frame only with a relay frame whose path and phase agree with
// the route sheet.
TEST(WindowWiring, TheRoutingTestAnswersAsTheRouteSheetSays)
{
    PtyPair pty;
    auto h = WindowOn(pty.SlavePath(), 7);
    TFrmMain& w = *h->window;
    w.Routes.ReadSheet(testpaths::FixturesDir() + "/route-basic.xls");
    w.Routes.BuildIndex();
    ASSERT_TRUE(w.Routes.IndexReady);
    w.TbtnComOpenClick();
    ASSERT_TRUE(w.Link->Comm().PortOpen());
    // The frame gaps the link tells the window of.
    int gaps = 0;
    w.Link->OnFrameGap = [&gaps, toWindow = w.Link->OnFrameGap] {
        ++gaps;
        toWindow();
    };

    struct Case {
        const char* name;
        Bytes relay;
        bool answered;
        const char* text;
    };
    const Case cases[] = {
        {"path and phase agree", RelayBytes({"010000000000", "020000000000"}, 2), true, nullptr},
        {"phase differs", RelayBytes({"010000000000", "020000000000"}, 3), false, "<-目的表相位不符"},
        {"wrong parent", RelayBytes({"030000000000", "020000000000"}, 2), false, "<-路径有误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int gapsBefore = gaps;
        Bytes bytes = ReadFor("020000000000");
        bytes.insert(bytes.end(), c.relay.begin(), c.relay.end());
        pty.Write(bytes);
        Bytes reply;
        const auto read = [&] {
            for (std::uint8_t b : pty.Read(SIZE_MAX, 1ms))
                reply.push_back(b);
        };
        // The reply, or the refusal told in the log (and then whatever was sent with it).
        if (c.answered) {
            SpinUntil([&] {
                read();
                return !reply.empty() && reply.back() == 0x16 && reply.size() >= 12;
            });
        } else {
            SpinUntil([&] { return CountIn(TFrmMain::MemoLines(w.MemoRes), c.text) >= 1; });
            Settle();
            read();
        }
        const auto start = std::find(reply.begin(), reply.end(), 0x68);
        if (c.answered) {
            ASSERT_GE(reply.end() - start, 12);
            EXPECT_EQ(Bytes(start + 1, start + 7), Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x02}));
            EXPECT_EQ(start[8], 0x81);
            EXPECT_EQ(w.AddressEdits[0]->text().toStdString(), "020000000000");
        } else {
            EXPECT_TRUE(reply.empty());
            EXPECT_EQ(CountIn(TFrmMain::MemoLines(w.MemoRes), c.text), 1u);
        }
        SpinUntil([&] { return gaps > gapsBefore; });  // past the frame gap
    }
}

// The box opens the dialog; its delays go to the core while the box stays checked.
TEST(WindowWiring, TheDelayBoxTakesTheDialogsDelays)
{
    auto h = WindowOn("", 3);
    TFrmMain& w = *h->window;
    w.Check645Show->click();
    ASSERT_TRUE(w.CheckDelay->isEnabled());

    bool shown = false;
    std::unique_ptr<testmodal::TModalAnswer> answering;
    const auto answer = [&](bool confirm) {
        answering.reset(new testmodal::TModalAnswer("the delay dialog"));
        answering->WhenShown().Then([&shown, confirm](QWidget* box) {
            auto* dialog = qobject_cast<TDlgDelay*>(box);
            ASSERT_NE(dialog, nullptr) << "another box stands";
            shown = true;
            dialog->Rows->SetValue(0, 200);
            dialog->Rows->SetValue(1, 100);
            (confirm ? dialog->Button1 : dialog->Button2)->click();
        });
    };
    answer(true);
    w.CheckDelay->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(w.CheckDelay->isChecked());
    EXPECT_TRUE(w.Core->DelayOn);
    EXPECT_EQ(w.Core->Delays[0], 200);
    EXPECT_EQ(w.Core->Delays[1], 100);
    EXPECT_FALSE(w.Core->PerByteDelays);

    w.CheckDelay->click();  // unchecked: the delays stop, no dialog
    EXPECT_FALSE(w.CheckDelay->isChecked());
    EXPECT_FALSE(w.Core->DelayOn);

    shown = false;
    answer(false);
    w.CheckDelay->click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(w.CheckDelay->isChecked());
    EXPECT_FALSE(w.Core->DelayOn);
    EXPECT_EQ(w.Core->Delays[0], 200);  // a cancel keeps the delays for the next time
}

// The operator sets the delays row by row in the dialog the box opens: a click on the first value,
// its digits, Down, the next row's digits, Down, Enter. A digit typed over the same digit counts
// as typed (Down moves on rather than stepping it), and Enter with no editor open confirms.
TEST(WindowWiring, TheDelaysAreEnteredRowByRowInTheDialog)
{
    auto h = WindowOn("", 3);
    TFrmMain& w = h->Shown();
    QTest::mouseClick(w.Check645Show, Qt::LeftButton);
    ASSERT_TRUE(w.CheckDelay->isEnabled());
    w.Core->Delays[0] = 5;
    w.Core->Delays[2] = 7;

    bool played = false;
    testmodal::TModalAnswer answer("the delay dialog");
    answer.WhenShown().Then([&played](QWidget* box) {
        auto* dialog = qobject_cast<TDlgDelay*>(box);
        ASSERT_NE(dialog, nullptr) << "another box stands";
        auto& rows = static_cast<TGridDelayRowsView&>(*dialog->Rows);
        cx::TcxVerticalGrid* grid = rows.Grid();
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        Settle();
        QTest::mouseClick(dialog->CheckBox1, Qt::LeftButton);   // 详细设置: the byte rows too
        Settle();
        const TRect r = grid->ViewInfo()->GetRowViewInfo(rows.Row(0))->ValuesInfo(0)->Bounds;
        QTest::mouseClick(grid->Peer(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        Settle();
        const auto key = [](Qt::Key k) {
            testkeys::Key(k);
            Settle();
        };
        const auto type = [](const char* text) {
            testkeys::Keys(QString::fromUtf8(text));
            Settle();
        };
        type("5");
        key(Qt::Key_Down);
        type("20");
        key(Qt::Key_Down);
        played = grid->GetFocusedRow() == rows.Row(2) && !grid->GetIsEditing();
        key(Qt::Key_Return);
    });
    QTest::mouseClick(w.CheckDelay, Qt::LeftButton);
    EXPECT_TRUE(played);
    EXPECT_TRUE(w.CheckDelay->isChecked());
    EXPECT_TRUE(w.Core->DelayOn);
    EXPECT_TRUE(w.Core->PerByteDelays);
    EXPECT_EQ(w.Core->Delays[0], 5);
    EXPECT_EQ(w.Core->Delays[1], 20);
    EXPECT_EQ(w.Core->Delays[2], 7);
}
