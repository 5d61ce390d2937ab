// The listening test as it runs: the window's port on a pseudo-terminal, the test playing the line
// between the concentrator and the carrier modules at the master end. Each burst the line carries
// is described on the whole pages and, when it has a phase, on that phase's pages; the pages the
// view hides are written too, and a save keeps every page as shown.
#include "ListenTestFrames.h"
#include "MainWindowHarness.h"
#include "PtyPair.h"
#include "platform/rtl/CodePage.h"
#include "console/SerialLink.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <sstream>

using namespace listen_test;
using namespace std::chrono_literals;

namespace {

using Lines = std::vector<std::string>;

// The text of a line after its stamp ("<-yyyy-mm-dd hh:nn:ss:zzz  "), or the line when it has none.
std::string AfterStamp(const std::string& line)
{
    if (line.rfind("<-", 0) != 0)
        return line;
    const std::size_t at = line.find("  ");
    return at == std::string::npos ? std::string() : line.substr(at + 2);
}

bool Stamped(const std::string& line)
{
    // "<-" then 2011-05-05 13:50:56:007
    if (line.size() < 25 || line.rfind("<-", 0) != 0)
        return false;
    const std::string s = line.substr(2, 23);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char want = "dddd-dd-dd dd:dd:dd:ddd"[i];
        if (want == 'd' ? !(s[i] >= '0' && s[i] <= '9') : s[i] != want)
            return false;
    }
    return true;
}

std::string Hex(const Bytes& b)
{
    return BytesToHexSpaced(b.data(), static_cast<int>(b.size()));
}

struct TBurst {
    const char* Name;
    Bytes Bytes_;
    std::string Whole;  // the text of the whole record's line
    int Phase;          // 0 none; 1..3 the phase pages it also goes to
    bool Qel;           // a QEL tail's two lines on the phase record, no frame page
};

}  // namespace

TEST(ListenLine, EachBurstOnTheLineIsDescribedOnItsPages)
{
    PtyPair pty;
    MainWindowHarness h(TMeterTime{}, false);
    std::ofstream(h.iniPath, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n测试类型=5\r\n串口设备=" + pty.SlavePath() + "\r\n");
    h.Create();
    TFrmMain& w = h.Shown();
    QTest::mouseClick(w.TbtnComOpen, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return w.Link->Comm().PortOpen(); })) << (h.messages.empty() ? "" : h.messages[0]);

    const Bytes frame645 = Dlt645({0x43, 0xC3});
    const Bytes responseB = Daltrex(Cat({{0x25, 0x12}, EncodeAddresses({Last(7), Last(8)}), {0x31}}), 0x96);
    const Bytes commandC = Daltrex(Cat({{0xB2, 0x80}, EncodeAddresses({Last(1), Last(100)})}));
    Bytes swapped = commandC;
    std::swap(swapped[swapped.size() - 3], swapped[swapped.size() - 2]);
    // A command of relay level 0 whose first address has no byte with bit 0 set within six bytes.
    const Bytes undecodable = Daltrex({0x80, 0x00, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x03});
    const std::string dB = DescribeCarrierFrame(responseB, false, responseB[1]);
    const std::string dC = DescribeCarrierFrame(commandC, true, commandC[1]);
    const std::string dU = DescribeCarrierFrame(undecodable, true, undecodable[1]);
    ASSERT_TRUE(dB.ends_with(",目的节点发生事件")) << dB;
    ASSERT_TRUE(dC.ends_with(",广播地址999999999999")) << dC;
    ASSERT_TRUE(dU.ends_with(",目的地址000000000000")) << dU;

    const TBurst bursts[] = {
        {"noise", {0x01, 0x02, 0xFE, 0x16}, "其他规约帧格式", 0, false},
        {"68 without the second 68", {0x68, 1, 2, 3, 4, 5, 6, 0x67, 0x11, 0x00, 0xD7, 0x16}, "其他规约帧格式", 0, false},
        {"645 alone", frame645, "645规约帧格式", 0, false},
        {"645 with a QEL tail of phase A", Cat({frame645, QelTail(1)}), "QEL约帧格式,命令帧A相", 1, true},
        {"Daltrex response of phase B with an event", responseB, "Daltrex规约帧格式,B相," + dB, 2, false},
        {"Daltrex broadcast command of phase C", commandC, "Daltrex规约帧格式,C相," + dC, 3, false},
        {"Daltrex with its CRC bytes swapped", swapped, "Daltrex规约帧格式,校验和错误", 0, false},
        {"Daltrex that does not decode", undecodable, "Daltrex规约帧格式,不分相," + dU, 0, false},
    };
    std::size_t n = 0;
    for (const TBurst& b : bursts) {
        SCOPED_TRACE(b.Name);
        ++n;
        // Written in two pieces within the frame gap: one burst.
        const std::size_t half = b.Bytes_.size() / 2;
        pty.Write(Bytes(b.Bytes_.begin(), b.Bytes_.begin() + static_cast<long>(half)));
        pty.Write(Bytes(b.Bytes_.begin() + static_cast<long>(half), b.Bytes_.end()));
        ASSERT_TRUE(SpinUntil([&] { return TFrmMain::MemoLines(w.MemoLT).size() >= 2 * n; }));
        const Lines whole = TFrmMain::MemoLines(w.MemoLT);
        ASSERT_EQ(whole.size(), 2 * n);
        EXPECT_EQ(whole[2 * n - 2], std::string(82, '-'));
        EXPECT_TRUE(Stamped(whole[2 * n - 1])) << whole[2 * n - 1];
        EXPECT_EQ(AfterStamp(whole[2 * n - 1]), b.Whole);
        const Lines frames = TFrmMain::MemoLines(w.MemoBw);
        ASSERT_EQ(frames.size(), 2 * n);
        EXPECT_EQ(AfterStamp(frames.back()), Hex(b.Bytes_));
        for (int p = 1; p <= 3; ++p) {
            const Lines record = TFrmMain::MemoLines(w.MemoL[static_cast<std::size_t>(p - 1)]);
            const Lines framesP = TFrmMain::MemoLines(w.MemoB[static_cast<std::size_t>(p - 1)]);
            if (p != b.Phase)
                continue;
            ASSERT_GE(record.size(), 2u);
            if (b.Qel) {
                EXPECT_TRUE(Stamped(record[record.size() - 2]) && record[record.size() - 2].size() == 25) << record[record.size() - 2];
                EXPECT_EQ(record.back(), "<-" + Hex(b.Bytes_));
            } else {
                EXPECT_EQ(record[record.size() - 2], std::string(82, '-'));
                EXPECT_EQ(AfterStamp(record.back()), b.Whole.substr(b.Whole.find(b.Phase == 2 ? dB : dC)));
                ASSERT_GE(framesP.size(), 2u);
                EXPECT_EQ(AfterStamp(framesP.back()), Hex(b.Bytes_));
            }
        }
    }
    // Every phase page got exactly what its bursts gave it.
    EXPECT_EQ(TFrmMain::MemoLines(w.MemoL[0]).size(), 2u);
    EXPECT_EQ(TFrmMain::MemoLines(w.MemoB[0]).size(), 0u);
    EXPECT_EQ(TFrmMain::MemoLines(w.MemoL[1]).size(), 2u);
    EXPECT_EQ(TFrmMain::MemoLines(w.MemoB[1]).size(), 2u);
    EXPECT_EQ(TFrmMain::MemoLines(w.MemoL[2]).size(), 2u);
    EXPECT_EQ(TFrmMain::MemoLines(w.MemoB[2]).size(), 2u);

    // The other view, a burst while it shows, and back: both views hold every burst.
    ASSERT_TRUE(w.TBt1or3->isVisible());
    QTest::mouseClick(w.TBt1or3, Qt::LeftButton);
    pty.Write(responseB);
    ASSERT_TRUE(SpinUntil([&] { return TFrmMain::MemoLines(w.MemoL[1]).size() == 4u; }));
    EXPECT_EQ(TFrmMain::MemoLines(w.MemoLT).size(), 2 * n + 2);
    QTest::mouseClick(w.TBt1or3, Qt::LeftButton);
    EXPECT_EQ(TFrmMain::MemoLines(w.MemoB[1]).size(), 4u);

    // A save keeps every page as it stands, line for line, in the code page of the files.
    const QString folder = QString::fromStdString(h.dir.path().toStdString());
    const QStringList before = QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files);
    QTest::mouseClick(w.BtnSaveMemo, Qt::LeftButton);
    QStringList saved;
    ASSERT_TRUE(SpinUntil([&] {
        saved = QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files);
        for (const QString& b : before)
            saved.removeAll(b);
        return saved.size() >= 8;
    })) << saved.join(QStringLiteral(", ")).toStdString();
    const std::pair<const char*, TLogMemo*> pages[] = {
        {"完整侦听记录", w.MemoLT}, {"完整侦听报文", w.MemoBw}, {"B相侦听记录", w.MemoL[1]}, {"C相侦听报文", w.MemoB[2]},
        {"A相侦听记录", w.MemoL[0]},
    };
    for (const auto& [kind, memo] : pages) {
        SCOPED_TRACE(kind);
        QString file;
        for (const QString& s : saved)
            if (s.startsWith(QString::fromUtf8(kind)))
                file = s;
        ASSERT_FALSE(file.isEmpty());
        std::ifstream in(QDir(folder).filePath(file).toStdString(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        std::string expected;
        for (const std::string& l : TFrmMain::MemoLines(memo))
            expected += rtl::Utf8ToGbk(l) + "\r\n";
        EXPECT_EQ(all.str(), expected);
    }
}
