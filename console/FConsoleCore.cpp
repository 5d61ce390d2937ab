// Receive path, frame handling and counters of the console core. Test-mode handlers and reply
// variants are in FConsoleModes.cpp.
#include "console/FConsoleCore.h"

#include <algorithm>
#include <cstdio>

#include "idnames/FDbId645.h"
#include "meter/FFunct.h"

namespace {

// The order must follow the values of TLogId, because LogKindName uses the value as the index.
const char* const kLogKinds[kLogCount] = {
    "通信记录",     "通信报文",     "完整侦听记录", "A相侦听记录", "B相侦听记录",
    "C相侦听记录", "完整侦听报文", "A相侦听报文",  "B相侦听报文", "C相侦听报文",
};

// Tells whether the phase byte fits the phase that the relay target's address implies. A broadcast
// and the cross-phase option pass without a comparison; the trailing space in the broadcast text
// is part of the match.
bool PhaseAgrees(const std::string& addressText, const std::string& relayTarget, bool crossPhase,
                 std::uint8_t phaseByte)
{
    if (addressText == "广播命令 " || crossPhase)
        return true;
    const std::string digits = relayTarget.substr(0, 12);
    // A target that is not a decimal number reads as 0, whose phase is 3.
    const std::uint8_t phase = PhaseOfAddressText(digits.empty() ? "0" : digits);
    return phase == phaseByte;
}

}  // namespace

const char* LogKindName(TLogId id)
{
    return kLogKinds[static_cast<int>(id)];
}

std::string ByteLine(const char* prefix, const std::uint8_t* bytes, int count)
{
    return prefix + BytesToHexSpaced(bytes, count);
}

// The meter is given the core's own FrameBuffer and TxBuffer: a frame copied into the first is
// what ProcessFrame works on, and its reply is then read from the second. The address check comes
// back to the core through OnCheckAddress while the meter is at work.
TConsoleCore::TConsoleCore(const TConsolePorts& ports, TTimeSource meterTime, QObject* parent)
    : QObject(parent), Meter(std::make_unique<TZbSxMeter>(std::move(meterTime), DatabaseDataIds())), Ports(ports)
{
    const std::uint8_t meterConst[3] = {0x00, 0x32, 0x00};  // 3200 impulses per kWh
    CopyBytes(Meter->GetMeterConstant(), meterConst, 3);
    Meter->SetFrameBuffer(FrameBuffer);
    Meter->SetTxBuffer(TxBuffer);
    Meter->OnCheckAddress = [this] { FilterAddress(); };
    Meter->DetailTexts = false;  // the log shows the address, command, answer and status only
    Meter->SetLongFrameIds(LongFrameIds[0], LongFrameIds[1]);
    AddressRows.fill("888888888888");
}

TConsoleCore::~TConsoleCore() = default;

// ---- Logs -----------------------------------------------------------------------------------

void TConsoleCore::Log(TLogId id, const std::string& line)
{
    if (holdLog_)
        heldLog_.emplace_back(id, line);
    else
        Ports.Log->Append(id, line);
}

// Appends the parked lines in the order they were logged and ends the holding, so later lines go
// straight to the log. With nothing parked it only clears the flag.
void TConsoleCore::ReleaseHeldLog()
{
    holdLog_ = false;
    for (const auto& [id, line] : heldLog_)
        Ports.Log->Append(id, line);
    heldLog_.clear();
}

void TConsoleCore::Op(const std::string& line)
{
    Log(TLogId::CommRecord, line);
}

void TConsoleCore::Raw(const std::string& line)
{
    Log(TLogId::CommFrames, line);
}

std::string TConsoleCore::TimeText() const
{
    const TWallTime t = Ports.Clock->Now();
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day,
                  t.Hour, t.Minute, t.Second);
    return buffer;
}

std::string TConsoleCore::TimeTextMs() const
{
    const TWallTime t = Ports.Clock->Now();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d:%03d", t.Year, t.Month,
                  t.Day, t.Hour, t.Minute, t.Second, t.Millisecond);
    return buffer;
}

// Shows one received burst in both logs: the record gets a separator, a heading, the time and the
// bytes, the frame log the bytes alone. It leaves the counters untouched, so callers count the
// frame themselves.
void TConsoleCore::BurstLog(const std::uint8_t* bytes, int count)
{
    Op(LogSeparator);
    Op("<-收到一帧:");
    Op("<-" + TimeText());
    const std::string line = ByteLine("<-", bytes, count);
    Raw(line);
    Op(line);
}

// ---- Counters -------------------------------------------------------------------------------

void TConsoleCore::SetRxCount(int n)
{
    RxByteCount = n;
    Ports.Status->ShowPanel(2, "RX:" + std::to_string(n));
}

void TConsoleCore::SetTxCount(int n)
{
    TxByteCount = n;
    Ports.Status->ShowPanel(3, "TX:" + std::to_string(n));
}

void TConsoleCore::SetRxSuccessCount(int n)
{
    RxFrameCount = n;
    Ports.Status->ShowPanel(4, "RSuc:" + std::to_string(n));
}

void TConsoleCore::SetTxSuccessCount(int n)
{
    TxFrameCount = n;
    Ports.Status->ShowPanel(5, "TSuc:" + std::to_string(n));
}

void TConsoleCore::BtnTxCntClrClick()
{
    SetRxCount(0);
    SetTxCount(0);
    SetRxSuccessCount(0);
    SetTxSuccessCount(0);
    for (int k = 0; k < kLogCount; ++k)
        Ports.Log->Clear(static_cast<TLogId>(k));
}

// ---- Port -----------------------------------------------------------------------------------

void TConsoleCore::OpenPort(bool open)
{
    IConsoleLine& line = *Ports.Line;
    // An open line is closed first in either case, so a call with true also serves to reopen the
    // port.
    if (line.IsOpen())
        line.Close();
    if (open)
        line.Open();  // a missing or busy port throws to the caller's handler
    ResetReceiver(-1);
    const std::string port = line.PortName();
    const std::string settings = line.Settings();
    if (line.IsOpen()) {
        Ports.Status->SetPortCaption("关闭串口");
        const std::string text = port + "打开," + settings;
        Ports.Status->ShowPanel(1, text);
        Op(text);
    } else {
        Ports.Status->SetPortCaption("打开串口");
        Ports.Status->ShowPanel(1, port + "关闭," + settings);
        Op(port + "关闭");
    }
    // Kept for both outcomes, since the settings text is known whether the line is open or closed.
    PortSettings = settings;
}

void TConsoleCore::ShowPortState()
{
    const bool open = Ports.Line->IsOpen();
    Ports.Status->SetPortCaption(open ? "关闭串口" : "打开串口");
    Ports.Status->ShowPanel(1, Ports.Line->PortName() + (open ? "打开" : "关闭") +
                                   Ports.Line->Settings());
}

// ---- Receive path ---------------------------------------------------------------------------

TAssemblerMode TConsoleCore::ReceiveMode() const
{
    // Several options can be on together and the first match wins. With Show645 and SelfReply both
    // set the mode is Display645, and DisplayFrameAssembled then builds the self-defined reply
    // itself; Request is reached only without carrier, 645 display and listening.
    if (Options.ShowCarrier)
        return TAssemblerMode::Carrier;
    if (Options.Show645)
        return TAssemblerMode::Display645;
    if (Listening)
        return TAssemblerMode::Listen;
    if (Options.CycleReply || Options.SelfReply)
        return TAssemblerMode::Request;
    return TAssemblerMode::Normal;
}

void TConsoleCore::MSComm1Comm(const std::uint8_t* bytes, int count, int pending)
{
    if (count <= 0)
        return;
    SetRxCount(RxByteCount + count);
    // The assembler gets this object as its receiver and hands its results back through the
    // callbacks below, such as FrameAssembled or BurstDropped. When ReadsAtOnce holds, the bytes
    // still pending are reported as 0.
    Assembler.Feed(ReceiveMode(), bytes, count, ReadsAtOnce() ? 0 : pending, *this);
}

void TConsoleCore::TimerTxOverTimer()
{
    Assembler.FrameGap(Options.ShowCarrier, *this);
}

void TConsoleCore::ContinueCommands()
{
    if (ContinuousSending && Options.Continuous && Ports.Commands)
        Ports.Commands->ScheduleNextCommand();
}

void TConsoleCore::FrameAssembled(const std::uint8_t* frame, int length)
{
    // HandleFrame and the meter work on FrameBuffer, so the assembler's frame is copied there
    // before anything else happens.
    std::copy(frame, frame + length, FrameBuffer);
    FrameLength = length;
    if (RelayOrRouting())
        return;  // the frame waits for its relay frame
    SetRxSuccessCount(RxFrameCount + 1);
    HandleFrame();
    // The flag is cleared once row 0 has been updated, so a change of address is shown a single
    // time.
    if (Meter->AddrTextChanged) {
        AddressRows[0] = Meter->GetAddressText();
        Ports.Status->ShowAddressRow(0, AddressRows[0]);
        Meter->AddrTextChanged = false;
    }
    VariableRateStep();
}

// Completes what FrameAssembled left waiting: the 645 frame is still in FrameBuffer and the relay
// frame is in the assembler. The frame was not counted then, so the pair counts as one received
// frame.
void TConsoleCore::RelayAssembled(bool)
{
    SetRxSuccessCount(RxFrameCount + 1);
    HandleFrame();
}

// Logs a burst that is not handled as a frame, with `text` as its reason when there is one. Only a
// counted burst raises the frame count and lets continuous sending go on to its next command.
void TConsoleCore::BurstDropped(const std::uint8_t* bytes, int count, const char* text,
                                bool counted)
{
    if (counted)
        SetRxSuccessCount(RxFrameCount + 1);
    BurstLog(bytes, count);
    if (text)
        Op(text);
    if (counted)
        ContinueCommands();
}

// Raw mode writes the hex line to the listening log; otherwise the listening display, when
// present, gets the frame. The frame is counted in both cases, even when no display is attached.
void TConsoleCore::CarrierFrameAssembled(const std::uint8_t* frame, int length)
{
    if (Options.CarrierRaw)
        Ports.Log->Append(TLogId::ListenFrames,
                          "<-" + TimeTextMs() + "  " + BytesToHexSpaced(frame, length));
    else if (Ports.Listen)
        Ports.Listen->ShowCarrierFrame(frame, length - 1);
    SetRxSuccessCount(RxFrameCount + 1);
}

void TConsoleCore::ListenBurst(const std::uint8_t* burst, int lastIndex)
{
    SetRxSuccessCount(RxFrameCount + 1);
    if (Ports.Listen)
        Ports.Listen->ShowListenFrame(burst, lastIndex);
}

// ListenBurst takes the index of the last byte, hence count - 1, and also counts the burst as
// received; the BurstLog branch only logs it.
void TConsoleCore::BurstOverflow(TAssemblerMode mode, const std::uint8_t* bytes, int count)
{
    // What the buffer held is shown like any burst; the end of the burst says how much of the
    // rest was dropped.
    if (mode == TAssemblerMode::Listen)
        ListenBurst(bytes, count - 1);
    else
        BurstLog(bytes, count);
}

void TConsoleCore::BurstOverflowEnded(TAssemblerMode mode, int dropped)
{
    const std::string mark = "<-长度超,丢弃" + std::to_string(dropped) + "字节";
    // While listening, the mark goes with its time to both the record and the frame log of the
    // listening side; in the other modes it goes to the communication record alone.
    if (mode == TAssemblerMode::Listen) {
        const std::string line = "<-" + TimeTextMs() + "  " + mark;
        Ports.Log->Append(TLogId::ListenRecord, line);
        Ports.Log->Append(TLogId::ListenFrames, line);
        return;
    }
    Op(mark);
}

// ---- The 645 display mode -------------------------------------------------------------------

void TConsoleCore::DisplayFrameAssembled(const std::uint8_t* frame, int length)
{
    // Taken before any other work, because SendPaced receives this moment as the start its waits
    // refer to; time spent building the reply would otherwise shift it.
    if (DelayOn)
        LastByteTime = Ports.Clock->MonotonicMs();
    SetRxSuccessCount(RxFrameCount + 1);
    FrameLength = length;
    std::copy(frame, frame + length, FrameBuffer);
    Meter->AppendPhase = !Options.ChipKind;
    Meter->FePreamble = Options.FePreamble;
    // The six address bytes follow the start byte, so they begin at index 1.
    if (!Options.ChipKind)
        Meter->PhaseByte = PhaseOfAddressText(BytesToHex(FrameBuffer + 1, 6));

    std::vector<std::uint8_t> reply;
    if (Options.SelfReply) {
        // A non-empty text is the reason the address gets no answer: it is logged and no reply is
        // built.
        const std::string refusal = ListRefusal(FrameBuffer + 1, FrameBuffer + 1, true);
        if (!refusal.empty()) {
            Op(refusal);
            return;
        }
        // The self-defined reply needs only the address and is written straight into TxBuffer,
        // without the meter processing the frame.
        const int n = Replies.BuildSelfReply(FrameBuffer + 1, TxBuffer, false);
        Meter->SendLength = static_cast<std::uint16_t>(n);
        reply.assign(TxBuffer, TxBuffer + n);
    } else {
        Meter->ProcessFrame(FrameLength);
        if (Meter->StatusCode != msOk)
            return;
        if (Meter->GetTxLength() != 0)
            reply.assign(TxBuffer, TxBuffer + Meter->SendLength);
    }
    FrameLength = 0;
    if (reply.empty())
        Op(LogSeparator);
    else
        SendDisplayReply(reply);
}

// Sends the reply of the 645 display mode, at once or byte by byte with the delays.
void TConsoleCore::SendDisplayReply(const std::vector<std::uint8_t>& reply)
{
    // Shared by both ways of sending. The size is captured by value because a paced reply finishes
    // after this function has returned and `reply` may be gone.
    auto finish = [this, n = static_cast<int>(reply.size())] {
        SetTxCount(TxByteCount + n);
        Op("->响应成功发送");
        SetTxSuccessCount(TxFrameCount + 1);
        Op(LogSeparator);
    };
    const std::string line = ByteLine("->", reply.data(), static_cast<int>(reply.size()));
    if (!DelayOn) {
        Ports.Line->Send(reply);
        Raw(line);
        Op("->响应:");
        Op("->" + TimeText());
        Op(line);
        finish();
        return;
    }
    // One wait per byte. With PerByteDelays a 60-byte reply uses Delays[0] to Delays[49] for its
    // first 50 bytes and Delays[49] again for the other ten; without it, every byte after the
    // first waits Delays[1].
    std::vector<int> waits(reply.size());
    for (std::size_t k = 0; k < reply.size(); ++k) {
        if (k == 0)
            waits[k] = Delays[0];
        else
            waits[k] = PerByteDelays ? Delays[std::min<std::size_t>(k, 49)] : Delays[1];
    }
    // The first callback logs and counts the reply once it is complete. The second tells how many
    // bytes left when sending stopped early, and leaves the counters as they were.
    Ports.Line->SendPaced(
        reply, waits, LastByteTime,
        [this, line, finish] {
            Op("->响应:");
            Op("->" + TimeText());
            Op(line);
            finish();
        },
        [this, total = reply.size()](std::size_t sent) {
            Op("->响应未发完:已发" + std::to_string(sent) + "/" + std::to_string(total) + "字节");
        });
}

// ---- The cyclic and self-defined reply modes ------------------------------------------------

void TConsoleCore::RequestAssembled(const std::uint8_t* burst, int lastIndex, int requestStart)
{
    // The burst may hold other bytes ahead of the request, so the address is found from
    // requestStart: six bytes after the start byte.
    std::uint8_t address[6];
    CopyBytes(address, burst + requestStart + 1, 6);
    const std::string refusal = ListRefusal(address, address, true);
    if (!refusal.empty()) {
        BurstLog(burst, lastIndex + 1);
        Op(refusal);
        SetRxSuccessCount(RxFrameCount + 1);
        return;
    }
    // CycleReply takes precedence when both reply options are on.
    const int n = Options.CycleReply ? Replies.BuildCycleReply(address, TxBuffer)
                                     : Replies.BuildSelfReply(address, TxBuffer, true);
    // The reply leaves before the burst is logged, so writing the log does not delay the answer.
    Ports.Line->Send(std::vector<std::uint8_t>(TxBuffer, TxBuffer + n));
    BurstLog(burst, lastIndex + 1);
    const std::string sent = ByteLine("->", TxBuffer, n);
    Raw(sent);
    Op("->响应:");
    Op("->" + TimeText());
    Op(sent);
    SetTxCount(TxByteCount + n);
    Op("->响应成功发送");
    SetTxSuccessCount(TxFrameCount + 1);
    SetRxSuccessCount(RxFrameCount + 1);
    // The cycle moves on only after the current variant has been sent; a refused address returned
    // earlier and leaves the position unchanged.
    if (Options.CycleReply)
        Replies.AdvanceCycle();
}

void TConsoleCore::RequestBurstEnded()
{
    SetRxSuccessCount(RxFrameCount + 1);
}

// ---- Frame handling -------------------------------------------------------------------------

void TConsoleCore::HandleFrame()
{
    // A frame passes through here in fixed steps: the relay path is checked where a test needs it,
    // the meter processes the frame, and then a request is answered or an answer is logged.
    // FrameLength and Assembler.RelayLength show what is waiting, 0 meaning nothing.
    Meter->AppendPhase = !Options.ChipKind;
    Meter->FePreamble = Options.FePreamble;
    bool pathGood = true;
    if (Assembler.RelayLength > 0 && RelayOrRouting()) {
        // No value means the route table is not ready and handling stops here; false means the
        // path was refused, which is still logged together with the frame below.
        const std::optional<bool> checked = CheckRelayPath();
        if (!checked)
            return;
        pathGood = *checked;
    }
    // In the relay and routing tests a 645 frame is answered only together with its relay frame.
    if (FrameLength == 0 || (RelayOrRouting() && Assembler.RelayLength == 0))
        return;
    // A relay frame serves one 645 frame, so it is used up here.
    Assembler.RelayLength = 0;
    // The frame as it came (the meter takes the 0x33 off in place); its lines are logged after
    // the reply has left.
    const std::vector<std::uint8_t> received(FrameBuffer, FrameBuffer + FrameLength);
    // Writes the frame first and then the lines the meter caused while processing it, so the log
    // reads in the order of events. It refers to the local `received` and must therefore be called
    // before HandleFrame returns.
    const auto logReceived = [this, &received] {
        BurstLog(received.data(), static_cast<int>(received.size()));
        ReleaseHeldLog();
    };
    if (!pathGood) {
        FrameLength = 0;  // a refused frame must not come back with the next relay frame
        logReceived();
        Op("<-错误,不响应");
        Op(LogSeparator);
        return;
    }

    CheckedAddress.clear();
    // A direct frame gets its phase from its own address. In the relay test CheckRelayPath has
    // already set the phase byte, and this line would overwrite it.
    if (!RelayOrRouting())
        Meter->PhaseByte = PhaseOfAddressText(BytesToHex(FrameBuffer + 1, 6));
    // Lines logged during ProcessFrame, for instance from the address check, are parked until
    // logReceived has shown the frame itself.
    holdLog_ = true;
    Meter->ProcessFrame(FrameLength);
    holdLog_ = false;
    // Marks the frame as used; otherwise the next relay frame would have it handled a second time.
    FrameLength = 0;
    const bool request = Meter->GetRequestFlag();
    if (Meter->StatusCode == msOk && request) {
        AnswerRequest(logReceived);
    } else {
        logReceived();
        // An accepted frame that is not a request is the answer to a command: its texts are logged
        // and the command side is told before the next command is scheduled.
        if (Meter->StatusCode == msOk) {
            const TZbSxMeter::_RdId& t = Meter->Texts;
            Op("<-" + t.Address + t.Command + t.Answer + t.Status);
            if (Ports.Commands)
                Ports.Commands->AnswerHandled();
            if (Options.Continuous && Ports.Commands)
                Ports.Commands->ScheduleNextCommand();
        } else if (request && Options.Continuous && Ports.Commands) {
            Ports.Commands->ScheduleNextCommand();
        }
    }
    Meter->AppendPhase = false;
}

// Logs the relay path and judges it. The addresses start at index 2, six bytes each, and the phase
// byte follows them at index l: l = 20 means three addresses at 2, 8 and 14, the phase at 20, and
// 23 bytes in the logged line.
std::optional<bool> TConsoleCore::CheckRelayPath()
{
    Meter->AppendPhase = true;
    RelayTarget.clear();
    const int l = Assembler.RelayLength;
    const std::uint8_t* relay = Assembler.RelayFrame;
    bool good = true;
    // 8 stands for one address and 14 for two; 13 is refused because 11 is no multiple of 6.
    if (l < 8 || (l - 2) % 6 != 0) {
        // L must count whole addresses: 6 x n + 2.
        Op("<-路径有误");
        good = false;
    } else {
        const int n = (l - 2) / 6;
        Op(RelaySeparator);
        Op("中继路径如下:");
        const bool relayTest = (TestModeFlags & tmRelay) != 0;
        char label[32];
        for (int k = 0; k < n; ++k) {
            // The relay test compares each address with the row of the same index and allows
            // eight; a ninth address refuses the path.
            if (relayTest && k > 7) {
                good = false;
                break;
            }
            const std::string text = BytesToHex(relay + 2 + 6 * k, 6);
            // A wrong address does not end the loop, so the rest of the path is still logged and
            // the target is still found.
            if (relayTest && !SameAddressText(text, AddressRows[static_cast<std::size_t>(k)]))
                good = false;
            if (k < n - 1) {
                // The last address is the target meter, the ones before it are relays numbered
                // from 00: three addresses give relays 00 and 01 and the target.
                std::snprintf(label, sizeof label, "第%02d级中继:", k);
                Op(label + text);
            } else {
                Op("目  的  表:" + text);
                RelayTarget = text;
            }
        }
        if (relayTest) {
            // Across phases the target's own address decides the phase; otherwise the byte carried
            // by the relay frame does.
            Meter->PhaseByte = Options.CrossPhase ? PhaseOfAddressText(RelayTarget) : relay[l];
        } else {
            if (!Ports.Route || !Ports.Route->IndexReady()) {
                Op("<-路由测试表地址未设置");
                return std::nullopt;
            }
            switch (CheckRoute(relay + 2, n, relay[l])) {
            // 1 accepts the route and makes its target the address of row 0, 2 means the target's
            // phase differs, and any other result is a wrong path.
            case 1:
                AddressRows[0] = RelayTarget;
                Ports.Status->ShowAddressRow(0, RelayTarget);
                break;
            case 2:
                good = false;
                Op("<-目的表相位不符");
                break;
            default:
                good = false;
                Op("<-路径有误");
                break;
            }
        }
    }
    Raw(ByteLine("<-", relay, l + 3));
    return good;
}

int TConsoleCore::CheckRoute(const std::uint8_t* path, int count, std::uint8_t phase)
{
    // Without a route table the result is 3, which CheckRelayPath treats as a wrong path.
    if (!Ports.Route)
        return 3;
    return Ports.Route->CheckRoute(path, count, phase, Options.CrossPhase, *Meter);
}

bool TConsoleCore::PhaseMatches() const
{
    return PhaseAgrees(Meter->Texts.Address, RelayTarget, Options.CrossPhase, Meter->PhaseByte);
}

// Answers a request the meter accepted. In the relay test the answer follows 20 ms later: what
// it needs is taken now, since the meter may handle another frame meanwhile.
void TConsoleCore::AnswerRequest(const std::function<void()>& logBefore)
{
    // The password bytes are printed last first: 56 34 12 in memory gives "123456". Six digits and
    // the closing zero fit the buffer.
    const std::uint8_t* pw = Meter->GetPassword();
    char password[8];
    std::snprintf(password, sizeof password, "%02x%02x%02x", pw[2], pw[1], pw[0]);
    const bool relayTest = (TestModeFlags & tmRelay) != 0;
    const bool phaseGood = PhaseMatches();
    const std::uint8_t phase =
        Options.CrossPhase ? Meter->PhaseByte : PhaseOfAddressText(RelayTarget);
    // Everything the answer needs is captured by value, including a copy of the reply, because
    // TxBuffer may hold another frame by the time a deferred answer runs.
    auto answer = [this, relayTest, phaseGood, phase, command = Meter->Texts.Command,
                   status = Meter->Texts.Status, pwText = std::string(password),
                   reply = std::vector<std::uint8_t>(TxBuffer, TxBuffer + Meter->GetTxLength())](
                      const std::function<void()>& before) {
        const auto logAnswer = [&] {
            if (before)
                before();
            if (relayTest)
                Op(std::string("<-") + PhaseText(phase));
        };
        // A target on the wrong phase gets no reply; the reason goes to the log instead.
        if (relayTest && !phaseGood) {
            logAnswer();
            Op("<-目的表相位不符");
            return;
        }
        // These lines are written from within SendBytes, after the reply has been handed to the
        // line and ahead of the lines about the reply.
        SendBytes(reply, false, [&] {
            logAnswer();
            Op("<-" + command);
            Op("<-" + status);
            Ports.Status->ShowPassword(pwText);
            Ports.Status->ShowEnergy();
            Op(ReplySeparator);
        });
        Op(LogSeparator);
    };
    if (relayTest) {
        // The received frame is logged at once because logBefore refers to a local of HandleFrame
        // that no longer exists when the deferred answer runs. That answer gets an empty function,
        // so the frame is not logged twice.
        logBefore();
        Ports.Clock->Defer(20, [answer] { answer({}); });
    } else {
        answer(logBefore);
    }
}

bool TConsoleCore::SendFrame(bool command)
{
    return SendBytes(std::vector<std::uint8_t>(TxBuffer, TxBuffer + Meter->GetTxLength()), command);
}

bool TConsoleCore::SendBytes(const std::vector<std::uint8_t>& bytes, bool command,
                             const std::function<void()>& logBefore)
{
    // An empty frame counts as success without touching the line; logBefore still runs, but no
    // sending lines are logged and no counters change.
    const bool sent = bytes.empty() || Ports.Line->Send(bytes);
    const char* kind = command ? "命令" : "响应";
    if (sent)
        Ports.Status->ToggleTxLamp();
    // Runs after the send but whatever its outcome, so the received frame is logged even when its
    // reply could not be written.
    if (logBefore)
        logBefore();
    if (bytes.empty())
        return true;
    if (!sent) {
        Op(LogSeparator);
        // A closed port and a failed write on an open one are told apart by asking the line now,
        // after the attempt.
        Op(std::string("->") + kind + "发送失败:" +
           (Ports.Line->IsOpen() ? "串口" + Ports.Line->PortName() + "写入失败"
                                 : "串口" + Ports.Line->PortName() + "未打开"));
        return false;
    }
    const int n = static_cast<int>(bytes.size());
    const std::string line = ByteLine("->", bytes.data(), n);
    Op(LogSeparator);
    Raw(line);
    Op(std::string("->") + kind + ":");
    Op("->" + TimeText());
    Op(line);
    SetTxCount(TxByteCount + n);
    // Only a command that was really sent is reported to the command side; replies and failed
    // sends are not.
    if (command && Ports.Commands)
        Ports.Commands->CommandSent();
    Op(std::string("->") + kind + "成功发送");
    SetTxSuccessCount(TxFrameCount + 1);
    return true;
}
