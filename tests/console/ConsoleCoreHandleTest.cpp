// Frame handling in the relay and routing tests, sending, the phase check and the port.
#include "ConsoleCoreFakes.h"
#include "tests/common/TestNames.h"

namespace consoletest {
namespace {

const Bytes kRelay1 = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
// The path log prints address bytes in the order they stand here, giving 040000000000.
const Bytes kDest = {0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
const Bytes kHandleFrame = MakeFrame(kDest, 0x01, {0x10, 0x90});
// Placed in the meter's StatusCode beforehand; any other value afterwards shows that the meter
// handled a frame. It must stay a value the meter does not set itself.
constexpr std::uint8_t kNotRun = 0xEE;

// Compares only the head, for logs that go on with the meter's own lines. The size check comes
// first because std::equal would otherwise read past the end of a shorter log.
bool StartsWith(const Lines& lines, const Lines& head)
{
    return lines.size() >= head.size() && std::equal(head.begin(), head.end(), lines.begin());
}

const Lines kPathLines = {RelaySeparator, "中继路径如下:", "第00级中继:010203040506",
                          "目  的  表:040000000000"};
// Uses kHandleFrame, which must stay above it, as these constants are initialised in order of
// definition.
const Lines kFrameLines = {LogSeparator, "<-收到一帧:", kTime, Hex(kHandleFrame)};

// Stores a relay and a destination row that agree with kPathLines, so a test only changes what
// should make the path fail.
class Relay : public CoreTest {
protected:
    Relay()
    {
        core.Meter->StatusCode = kNotRun;
        core.SetAddressRow(0, "010203040506");
        core.SetAddressRow(1, "040000000000");
    }
    bool MeterRan() const { return core.Meter->StatusCode != kNotRun; }
    Lines Joined(Lines a, const Lines& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

// The 645 frame is held silently, with FrameLength as the sign that one is waiting. The relay
// frame then releases it: the path is logged before the frame, the raw log lists the relay frame
// first, and FrameLength returns to 0. The pair counts as one success.
TEST_F(Relay, A645FrameAloneWaitsForItsRelayFrame)
{
    core.SetTestMode(1);
    Read(kHandleFrame);
    EXPECT_TRUE(log.Op().empty());
    EXPECT_EQ(core.FrameLength, static_cast<int>(kHandleFrame.size()));
    EXPECT_FALSE(MeterRan());

    const Bytes relay = MakeRelay({kRelay1, kDest}, 1);
    Read(relay);
    EXPECT_TRUE(StartsWith(log.Op(), Joined(kPathLines, kFrameLines)));
    EXPECT_TRUE(StartsWith(log.Raw(), {Hex(relay), Hex(kHandleFrame)}));
    EXPECT_TRUE(MeterRan());
    EXPECT_EQ(core.RelayTarget, "040000000000");
    EXPECT_EQ(core.FrameLength, 0);
    EXPECT_EQ(status.Panels[4], "RSuc:1");
}

struct RelayCase {
    const char* Name;
    int Mode;
    std::string Row0;       // stored through SetAddressRow
    Bytes RelayFrame;
    bool RouteReady;
    int RouteResult;
    Lines PathLines;        // what the path check logs before the frame
    bool Answered;          // the meter handles the frame
};

void PrintTo(const RelayCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Builds a relay frame whose end byte is where its length says, so only the address count is
// wrong: 10 - 2 = 8 and 255 - 2 = 253 are not multiples of six.
Bytes LongRelay(int l)
{
    Bytes f = {0xAA, static_cast<std::uint8_t>(l)};
    f.insert(f.end(), static_cast<std::size_t>(l), 0x11);
    f.push_back(0x16);
    return f;
}

std::vector<RelayCase> RelayCases()
{
    const Bytes good = MakeRelay({kRelay1, kDest}, 1);
    // Nine addresses make a well-formed length of 56, yet the path log stops after eight relays,
    // shows no destination, and the frame is refused.
    std::vector<Bytes> nine(9, kRelay1);
    return {
        {"relay path matches", 1, "010203040506", good, true, 1, kPathLines, true},
        {"relay row typed lower case", 1, "0a0203040506",
         MakeRelay({{0x0A, 0x02, 0x03, 0x04, 0x05, 0x06}, kDest}, 1), true, 1,
         {RelaySeparator, "中继路径如下:", "第00级中继:0A0203040506", "目  的  表:040000000000"}, true},
        {"relay row differs", 1, "010203040507", good, true, 1, kPathLines, false},
        {"L not a whole number of addresses", 1, "010203040506", LongRelay(10), true, 1,
         {"<-路径有误"}, false},
        {"L of 255 fits the relay buffer", 1, "010203040506", LongRelay(255), true, 1,
         {"<-路径有误"}, false},
        {"nine addresses", 1, "010203040506", MakeRelay(nine, 1), true, 1,
         {RelaySeparator, "中继路径如下:", "第00级中继:010203040506", "第01级中继:010203040506",
          "第02级中继:010203040506", "第03级中继:010203040506", "第04级中继:010203040506",
          "第05级中继:010203040506", "第06级中继:010203040506", "第07级中继:010203040506"},
         false},
        {"route agrees", 7, "010203040506", good, true, 1, kPathLines, true},
        {"route phase differs", 7, "010203040506", good, true, 2,
         {RelaySeparator, "中继路径如下:", "第00级中继:010203040506", "目  的  表:040000000000",
          "<-目的表相位不符"}, false},
        {"route wrong", 7, "010203040506", good, true, 3,
         {RelaySeparator, "中继路径如下:", "第00级中继:010203040506", "目  的  表:040000000000",
          "<-路径有误"}, false},
    };
}

class RelayTable : public Relay, public ::testing::WithParamInterface<RelayCase> {};

TEST_P(RelayTable, ChecksThePathBeforeTheMeterRuns)
{
    const RelayCase& c = GetParam();
    core.SetTestMode(c.Mode);
    // Replaces the row the fixture stored, so a case can disagree with the path or be typed in
    // lower case.
    core.SetAddressRow(0, c.Row0);
    route.Ready = c.RouteReady;
    route.Result = c.RouteResult;
    // Both frames arrive in one burst, the 645 frame first, unlike the test above that needs two
    // reads.
    Read(Concat(kHandleFrame, c.RelayFrame));

    // Even a refused path is followed by the frame's own lines; the refusal text comes after them.
    Lines expected = Joined(c.PathLines, kFrameLines);
    if (!c.Answered)
        expected = Joined(expected, {"<-错误,不响应", LogSeparator});
    EXPECT_TRUE(StartsWith(log.Op(), expected)) << ::testing::PrintToString(log.Op());
    // A refusal must end the log exactly there, while an answered frame may be followed by more
    // lines, which the prefix check allows.
    if (!c.Answered) {
        EXPECT_EQ(log.Op(), expected);
    }
    EXPECT_TRUE(StartsWith(log.Raw(), {Hex(c.RelayFrame), Hex(kHandleFrame)}));
    EXPECT_EQ(MeterRan(), c.Answered);
    // A refused frame is used up too, so it cannot pair with a later relay frame.
    EXPECT_EQ(core.FrameLength, 0);
    EXPECT_TRUE(line.Sent.empty() || c.Answered);
    // The end byte must survive at its own index. For a length of 255 that is index 257, so the
    // buffer has to hold 258 bytes.
    EXPECT_EQ(core.Assembler.RelayFrame[c.RelayFrame.size() - 1], 0x16);
}

INSTANTIATE_TEST_SUITE_P(Paths, RelayTable, ::testing::ValuesIn(RelayCases()), testnames::ByName());

// The route check gets relay and destination as one run of 12 bytes, along with the phase from the
// relay frame. Row 0, which held the relay, then holds the destination.
TEST_F(Relay, RoutingHandsThePathToTheRouteCheckAndShowsTheDestination)
{
    core.SetTestMode(7);
    Read(Concat(kHandleFrame, MakeRelay({kRelay1, kDest}, 2)));
    ASSERT_EQ(route.Paths.size(), 1u);
    EXPECT_EQ(route.Paths[0], Concat(kRelay1, kDest));
    EXPECT_EQ(route.Phases[0], 2);
    EXPECT_EQ(status.Rows[0], "040000000000");
    EXPECT_EQ(core.AddressRows[0], "040000000000");
}

// Unlike a refused route, this stops after the path lines: no raw lines are written and
// FrameLength keeps the 645 frame.
TEST_F(Relay, RoutingWithoutIndexLeavesTheFramesWaiting)
{
    core.SetTestMode(7);
    route.Ready = false;
    Read(Concat(kHandleFrame, MakeRelay({kRelay1, kDest}, 1)));
    EXPECT_EQ(log.Op(), Joined(kPathLines, {"<-路由测试表地址未设置"}));
    EXPECT_TRUE(log.Raw().empty());
    EXPECT_FALSE(MeterRan());
    EXPECT_EQ(core.FrameLength, static_cast<int>(kHandleFrame.size()));
}

TEST_F(Relay, RoutingDoesNotAnswerAFrameWithoutAValidRelayFrame)
{
    core.SetTestMode(7);
    Bytes broken = MakeRelay({kRelay1, kDest}, 1);
    // Two addresses give a length of 14, so the spoiled byte is the one at index 16.
    broken.back() = 0x17;  // no end byte at L + 2
    Read(Concat(kHandleFrame, broken));
    EXPECT_FALSE(MeterRan());
    EXPECT_TRUE(log.Op().empty());
    // The 645 frame itself is valid and still counts as received, though it gets no answer.
    EXPECT_EQ(status.Panels[4], "RSuc:1");
}

TEST_F(Relay, OutsideTheRelayTestsAFrameIsHandledAtOnce)
{
    core.SetTestMode(3);  // black list, nothing checked: accepted
    Read(kHandleFrame);
    EXPECT_TRUE(StartsWith(log.Op(), kFrameLines));
    EXPECT_TRUE(MeterRan());
    // 40000000000 is 3 × 13333333333 + 1, which leaves 1.
    EXPECT_EQ(core.Meter->PhaseByte, 1);  // 040000000000 read as decimal, modulo 3
}

TEST_F(CoreTest, AnAnswerToTheConsolesCommandIsLoggedOnOneLine)
{
    core.SetTestMode(2);
    core.Options.Continuous = true;
    // Control byte 81H marks an answer, where the request carries 01H. The address goes out lowest
    // byte first, so 01 00 00 00 00 00 is logged as 000000000001.
    Read(MakeFrame({0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x81, {0x10, 0x90, 0x00, 0x00, 0x00, 0x00}));
    const Lines op = log.Op();
    ASSERT_EQ(op.size(), 5u);
    // The first four lines are the received-frame block and the fifth is the decoded answer.
    // Comparing rfind at position 0 with 0 tests for a prefix.
    EXPECT_EQ(op[4].rfind("<-表号:000000000001 ", 0), 0u) << op[4];
    EXPECT_EQ(commands.Answers, 1);
    EXPECT_EQ(commands.Scheduled, 1);
    EXPECT_TRUE(line.Sent.empty());
}

// Neither burst forms a complete frame, yet each one schedules the next command, so a garbled
// answer does not stall continuous sending.
TEST_F(CoreTest, ErrorBurstsMoveContinuousSendingOn)
{
    core.ContinuousSending = true;
    core.Options.Continuous = true;
    Read({0x68, 0x11});
    Read({0x01});
    EXPECT_EQ(commands.Scheduled, 2);
}

struct PhaseCase {
    std::string Address;
    std::string Target;
    bool Cross;
    std::uint8_t PhaseByte;
    bool Matches;
};

// The expected phase is the target number modulo 3, with 0 counted as phase 3: 4 gives 1, and 3
// gives 3. In the first two rows target 5 gives phase 2 against a meter on 1, so the match can
// only come from the broadcast text or from CrossPhase.
TEST_F(CoreTest, PhaseMatchesTable)
{
    const PhaseCase cases[] = {
        {"广播命令 ", "000000000005", false, 1, true},
        {"表号:1 ", "000000000005", true, 1, true},
        {"表号:1 ", "000000000004", false, 1, true},
        {"表号:1 ", "000000000004", false, 2, false},
        {"表号:1 ", "000000000003", false, 3, true},
        {"表号:1 ", "0000000000AB", false, 3, true},  // not decimal: reads 0, phase 3
        {"表号:1 ", "0000000000AB", false, 1, false},
    };
    for (const PhaseCase& c : cases) {
        core.Meter->Texts.Address = c.Address;
        core.RelayTarget = c.Target;
        core.Options.CrossPhase = c.Cross;
        core.Meter->PhaseByte = c.PhaseByte;
        EXPECT_EQ(core.PhaseMatches(), c.Matches) << c.Address << c.Target << int(c.PhaseByte);
    }
}

TEST_F(CoreTest, SendFrameWithNothingBuiltOnlyTogglesTheLamp)
{
    // A length of 0 means there is no reply to send; the lamp toggles all the same.
    core.Meter->TxLength = 0;
    core.SendFrame(false);
    EXPECT_EQ(status.LampToggles, 1);
    EXPECT_TRUE(log.Op().empty());
    EXPECT_TRUE(line.Sent.empty());
}

TEST_F(CoreTest, SendFrameSendsACommandAndCountsIt)
{
    // SendFrame does not need a valid frame. It sends as many bytes as TxLength says, including
    // the 00 after the end byte.
    const Bytes frame = {0x68, 0x01, 0x02, 0x16, 0x00};
    std::copy(frame.begin(), frame.end(), core.TxBuffer);
    core.Meter->TxLength = 5;
    core.SendFrame(true);
    const std::string bytes = Hex(frame, "->");
    // The operation log gets the whole block around the bytes, the raw log only the bytes.
    EXPECT_EQ(log.Op(), (Lines{LogSeparator, "->命令:", "->2025-03-09 14:05:07", bytes,
                               "->命令成功发送"}));
    EXPECT_EQ(log.Raw(), Lines{bytes});
    EXPECT_EQ(line.Sent, std::vector<Bytes>{frame});
    EXPECT_EQ(commands.Commands, 1);
    EXPECT_EQ(status.Panels[3], "TX:5");
    EXPECT_EQ(status.Panels[5], "TSuc:1");
}

TEST_F(CoreTest, OpenPortShowsTheStateAndResetsTheReceiver)
{
    // Stands for bytes left from an earlier burst; opening the port must drop them, or new bytes
    // would be added behind them.
    core.Assembler.RxIndex = 17;
    core.OpenPort(true);
    EXPECT_TRUE(line.Opened);
    EXPECT_EQ(status.PortCaption, "关闭串口");
    EXPECT_EQ(status.Panels[1], "COM1打开,9600,e,8,1");
    EXPECT_EQ(log.Op(), Lines{"COM1打开,9600,e,8,1"});
    EXPECT_EQ(core.Assembler.RxIndex, 0);
    core.OpenPort(false);
    EXPECT_EQ(status.PortCaption, "打开串口");
    EXPECT_EQ(status.Panels[1], "COM1关闭,9600,e,8,1");
    // On closing, the log line leaves out the settings that the panel still shows.
    EXPECT_EQ(log.Op().back(), "COM1关闭");
}

TEST_F(CoreTest, CounterResetEmptiesEveryLog)
{
    Read({0x01});
    // Fills a page by hand in addition to those the read wrote, so the reset has to reach the
    // listening logs as well.
    log.Append(TLogId::ListenRecordB, "x");
    core.BtnTxCntClrClick();
    for (auto& [id, lines] : log.Pages)
        EXPECT_TRUE(lines.empty()) << LogKindName(id);
    EXPECT_EQ(status.Panels[2], "RX:0");
    EXPECT_EQ(status.Panels[4], "RSuc:0");
}

}  // namespace
}  // namespace consoletest
