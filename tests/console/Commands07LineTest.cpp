// The 2007 command set as the equipment meets it: the console's port on a pseudo-terminal, the test
// at the master end sending requests and reading what the meter answers, or that it answers
// nothing (the next request's answer is the next thing on the line).
#include "MainWindowHarness.h"
#include "PtyPair.h"
#include "common/Frame645.h"
#include "console/SerialLink.h"
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <fstream>

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;
const Bytes Meter{0x88, 0x88, 0x88, 0x88, 0x88, 0x88};
const Bytes Everyone{0x99, 0x99, 0x99, 0x99, 0x99, 0x99};
const Bytes Password{0x28, 0x18, 0x27};  // "271828", last pair first

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The control code and data (33H taken off) of the next whole frame on the line; nullopt when
// none comes within `wait`.
struct TReply {
    std::uint8_t C = 0;
    Bytes Data;
};
std::optional<TReply> NextReply(PtyPair& pty, Bytes& got, std::chrono::milliseconds wait)
{
    std::optional<TReply> reply;
    const auto whole = [&] {
        const auto start = std::find(got.begin(), got.end(), 0x68);
        const auto at = static_cast<std::size_t>(start - got.begin());
        if (got.size() < at + 10 || got.size() < at + 12u + got[at + 9])
            return false;
        TReply r;
        r.C = got[at + 8];
        for (std::size_t i = 0; i < got[at + 9]; ++i)
            r.Data.push_back(static_cast<std::uint8_t>(got[at + 10 + i] - 0x33));
        got.erase(got.begin(), got.begin() + static_cast<long>(at + 12u + got[at + 9]));
        reply = r;
        return true;
    };
    testwait::SpinAtMost(
        [&] {
            for (std::uint8_t b : pty.Read(SIZE_MAX, 1ms))
                got.push_back(b);
            return whole();
        },
        wait);
    return reply;
}

}  // namespace

TEST(Commands07Line, EachRequestGetsItsAnswerOrNone)
{
    PtyPair pty;
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=3\r\n串口设备=" + pty.SlavePath() + "\r\n");
    TFrmMain& w = h.Shown();
    w.AskMaxTariff = [] { return std::optional<int>(); };  // the tariff dialog cancelled
    QTest::mouseClick(w.Rule07645, Qt::LeftButton);
    ASSERT_TRUE(w.Rule07645->isChecked());
    QTest::mouseClick(w.TbtnComOpen, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return w.Link->Comm().PortOpen(); })) << (h.messages.empty() ? "" : h.messages[0]);

    const Bytes readTotal = testsupport::MakeFrame(Meter, 0x11, {0x00, 0x00, 0x01, 0x00});
    struct TCase {
        const char* Name;
        Bytes Frame;
        std::optional<std::uint8_t> C;  // none: nothing answered
        Bytes Data;                      // the answer's data when it is checked; empty: not checked
    };
    const TCase cases[] = {
        {"read 00 01 00 00", readTotal, 0x91, {}},
        {"the same read with L = 5", testsupport::MakeFrame(Meter, 0x11, {0x00, 0x00, 0x01, 0x00, 0x00}), 0xD1, {0x01}},
        {"read 06 00 00 01", testsupport::MakeFrame(Meter, 0x11, {0x01, 0x00, 0x00, 0x06}), 0xD1, {0x02}},
        {"read follow-up after a read", testsupport::MakeFrame(Meter, 0x12, {0x00, 0x00, 0x01, 0x00, 0x01}), 0xD2, {0x02}},
        {"password change at level 00", testsupport::MakeFrame(Meter, 0x18, Cat({{0x00, 0x0C, 0x00, 0x04, 0x02}, Password, {0x02, 0x11, 0x22, 0x33}})), std::nullopt, {}},
        {"password change at level 0B", testsupport::MakeFrame(Meter, 0x18, Cat({{0x0B, 0x0C, 0x00, 0x04, 0x02}, Password, {0x02, 0x11, 0x22, 0x33}})), std::nullopt, {}},
        {"password change with a wrong length", testsupport::MakeFrame(Meter, 0x18, Cat({{0x02, 0x0C, 0x00, 0x04, 0x02}, Password, {0x02, 0x11, 0x22}})), 0xD8, {0x01}},
        {"password change with a wrong old password", testsupport::MakeFrame(Meter, 0x18, {0x02, 0x0C, 0x00, 0x04, 0x02, 0x00, 0x00, 0x00, 0x02, 0x11, 0x22, 0x33}), 0xD8, {0x04}},
        {"change of baud rate", testsupport::MakeFrame(Meter, 0x17, {0x08}), std::nullopt, {}},
        {"broadcast freeze", testsupport::MakeFrame(Everyone, 0x16, {0x99, 0x99, 0x99, 0x99}), std::nullopt, {}},
        {"demand clear with a wrong password", testsupport::MakeFrame(Meter, 0x19, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), 0xD9, {0x04}},
        {"demand clear without the programming switch", testsupport::MakeFrame(Meter, 0x19, Cat({{0x02}, Password, {0x00, 0x00, 0x00, 0x00}})), std::nullopt, {}},
        {"remote trip", testsupport::MakeFrame(Meter, 0x1C, Cat({{0x02}, Password, {0x00, 0x00, 0x00, 0x00, 0x1A}})), 0x9C, {}},
        {"remote alarm", testsupport::MakeFrame(Meter, 0x1C, Cat({{0x02}, Password, {0x00, 0x00, 0x00, 0x00, 0x2A}})), 0x9C, {}},
        {"remote with an unknown word", testsupport::MakeFrame(Meter, 0x1C, Cat({{0x02}, Password, {0x00, 0x00, 0x00, 0x00, 0x77}})), 0xDC, {0x01}},
        {"password change at level 02", testsupport::MakeFrame(Meter, 0x18, Cat({{0x02, 0x0C, 0x00, 0x04, 0x02}, Password, {0x02, 0x11, 0x22, 0x33}})), 0x98, {0x02, 0x11, 0x22, 0x33}},
    };
    Bytes got;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        pty.Write(c.Frame);
        if (!c.C) {
            // Nothing for it: the read after it is what comes back next.
            pty.Write(readTotal);
            const std::optional<TReply> next = NextReply(pty, got, testwait::kBound);
            ASSERT_TRUE(next.has_value()) << "no answer to the read after it";
            EXPECT_EQ(next->C, 0x91) << "answered";
            continue;
        }
        const std::optional<TReply> reply = NextReply(pty, got, testwait::kBound);
        ASSERT_TRUE(reply.has_value()) << "no answer; on the line: " << BytesToHexSpaced(got.data(), static_cast<int>(got.size()))
                                       << "; log: " << (TFrmMain::MemoLines(w.MemoRes).empty() ? "" : TFrmMain::MemoLines(w.MemoRes).back());
        EXPECT_EQ(reply->C, *c.C);
        if (!c.Data.empty()) {
            // The black-list test adds its phase byte after the data.
            EXPECT_EQ(Bytes(reply->Data.begin(), reply->Data.begin() + static_cast<long>(std::min(reply->Data.size(), c.Data.size()))), c.Data);
        }
    }
    // The trip, then the new password shown (a deviation the meter's documentation gives).
    EXPECT_TRUE(SpinUntil([&] { return w.EditPw->text() == QStringLiteral("332211"); })) << w.EditPw->text().toStdString();
}
