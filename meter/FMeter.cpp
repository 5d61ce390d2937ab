// Construction, accessors, the frame engine and reply building of the simulated meter.
#include "meter/FMeter.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "meter/FFunct.h"
#include "meter/FRtc.h"

namespace {

// Indexed by status code, so the order must follow the codes. MeterStatusText and SetStatus both
// test against 12, the last index, and have to change along with the table.
const char* const kStatusTexts[] = {
    "通信成功 ", "帧首字节错", "帧尾字节错", "帧类型错", "帧校验错", "帧长度", "非编程使能",
    "密码错",    "数据错",     "无此数据标识", "非本地址", "命令不支持", "状态不正确,断电不执行",
};

// Default day schedule: tariffs 1, 2, 3, 4 in turn, every two hours from 00:00.
const std::uint8_t kDefaultSchedule[12][3] = {
    {1, 0x00, 0x00}, {2, 0x00, 0x02}, {3, 0x00, 0x04}, {4, 0x00, 0x06},
    {1, 0x00, 0x08}, {2, 0x00, 0x10}, {3, 0x00, 0x12}, {4, 0x00, 0x14},
    {1, 0x00, 0x16}, {2, 0x00, 0x18}, {3, 0x00, 0x20}, {4, 0x00, 0x22},
};

// The event-report frame sent when no operator frame is chosen.
const std::uint8_t kFixedReportFrame[17] = {0xFE, 0xFE, 0xFE, 0xFE, 0x68, 0xDE, 0xDE, 0xDE, 0xDE,
                                            0xDE, 0xDE, 0x68, 0x00, 0x01, 0xFF, 0x04, 0x16};


// Addresses are held least significant byte first, so the bytes are printed from a[5] down to a[0]
// to give reading order.
void SetAddressLabel(std::string& text, const std::uint8_t* a)
{
    text.clear();
    AppendFormat(text, "表号:%02x%02x%02x%02x%02x%02x ", a[5], a[4], a[3], a[2], a[1], a[0]);
}

}  // namespace

const char* MeterStatusText(int code)
{
    return code >= 0 && code <= 12 ? kStatusTexts[code] : "";
}

TMeterTime PcLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's structure and so avoids the static buffer shared by
    // std::localtime.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

// ---- Construction ---------------------------------------------------------------------------

TZbSxMeter::TZbSxMeter(TTimeSource timeSource, const TDataIdSource& dataIds)
    : TimeSource(timeSource ? std::move(timeSource) : TTimeSource(PcLocalTime))
{
    // The meter starts on its own buffers; the buffer setters replace these pointers and return to
    // the same defaults on null.
    TxFrame = OwnTxBuffer;
    RxFrame = OwnRxBuffer;
    LongFrameSetId = OwnLongFrameIds[0];
    LongFrameReadId = OwnLongFrameIds[1];

    AcInput = std::make_unique<THdlAcInput>();
    // Construction goes on either way; the flag just records that no names were loaded.
    DataIdLoadFailed = !LoadDataIdList(dataIds);

    InitialiseClock(TimeSource());

    // Each entry is tariff, minute, hour, with the times in BCD. Clock and schedule are both
    // filled before UpdateTariff is called.
    for (int i = 0; i < 12; ++i)
        CopyBytes(TariffSchedule[i], kDefaultSchedule[i], 3);
    UpdateTariff();

    for (EventRepFrame* f : {&DataEventRep, &ControlEventRep, &CancelEventRep, &FinishedEventRep}) {
        f->Len = 11;
        f->Data[0] = 0xAA;
    }
    BindDataPointers();
}

TZbSxMeter::~TZbSxMeter() = default;

void TZbSxMeter::InitialiseClock(const TMeterTime& now)
{
    // The double remainder brings any value into 0..99, negative ones too, so ByteToBcd does not
    // fall back to 0: the year 1999 gives -1 and is stored as 0x99.
    auto bcd = [](int v) { return ByteToBcd(static_cast<std::uint8_t>(((v % 100) + 100) % 100)); };
    Clock[0] = bcd(now.Second);
    Clock[1] = bcd(now.Minute);
    Clock[2] = bcd(now.Hour);
    Clock[4] = bcd(now.Day);
    Clock[5] = bcd(now.Month);
    Clock[6] = bcd(now.Year - 2000);
    // Placed last because the weekday is worked out from the day, month and year just stored.
    Clock[3] = WeekdayOf(Clock[4], Clock[5], Clock[6]);
}

// Fills pointer tables into the first energy copy, so that a register is reached by kind and
// offset. The stores for phase and extended energy are ordered by kind first, the tables by phase
// or group first, hence the swapped indices. The pointers refer to this object's own storage.
void TZbSxMeter::BindDataPointers()
{
    TEnergy07Copy& copy = Energy07Store[0];
    for (int k = 0; k < 11; ++k)
        Energy07Index[k] = copy.Energy07[k][0];
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 10; ++k)
            PhaseEnergy07Index[p][k] = copy.PhaseEnergy07[k][p];
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 7; ++k)
            ExtEnergy07Index[c][k] = copy.ExtEnergy07[k][c];
}

// ---- Accessors ------------------------------------------------------------------------------

void TZbSxMeter::SetTxBuffer(std::uint8_t* buffer)
{
    TxFrame = buffer ? buffer : OwnTxBuffer;
}

void TZbSxMeter::SetFrameBuffer(std::uint8_t* buffer)
{
    RxFrame = buffer ? buffer : OwnRxBuffer;
}

void TZbSxMeter::SetLongFrameIds(std::uint8_t* setId, std::uint8_t* readId)
{
    LongFrameSetId = setId ? setId : OwnLongFrameIds[0];
    LongFrameReadId = readId ? readId : OwnLongFrameIds[1];
}

// True means a mismatch. Three bytes are compared, so the argument must point to at least three.
bool TZbSxMeter::PasswordDiffers(const std::uint8_t* password) const
{
    return !std::equal(Password, Password + 3, password);
}

std::uint8_t* TZbSxMeter::GetVoltage(int phase)
{
    // An index out of range falls back to the first entry, so the caller gets a usable pointer in
    // every case. The three accessors that follow do the same.
    return Voltage[phase >= 0 && phase < 3 ? phase : 0];
}

std::uint8_t* TZbSxMeter::GetCurrent(int phase)
{
    return Current[phase >= 0 && phase < 3 ? phase : 0];
}

std::uint8_t* TZbSxMeter::GetPowerFactor(int index)
{
    return PowerFactor[index >= 0 && index < 4 ? index : 0];
}

std::uint8_t* TZbSxMeter::GetPhaseAngle(int phase)
{
    return PhaseAngle[phase >= 0 && phase < 3 ? phase : 0];
}

std::uint8_t TZbSxMeter::SumPhaseLossCounts() const
{
    // A plain binary sum modulo 256, without decimal correction.
    return static_cast<std::uint8_t>(PhaseLossCounts[0] + PhaseLossCounts[1] + PhaseLossCounts[2]);
}

std::uint8_t* TZbSxMeter::GetTimeRecordA(int n)
{
    // Ring of nine records: n = 1 is the entry at TimeRecordsAPos and higher n move on from there,
    // so with position 8, n = 2 wraps to entry 0. The mask keeps the left side of % from being
    // negative.
    return TimeRecordsA[((n + TimeRecordsAPos - 1) & 0xFF) % 9];
}

std::uint8_t* TZbSxMeter::GetTimeRecordB(int n)
{
    return TimeRecordsB[((n + TimeRecordsBPos - 1) & 0xFF) % 9];
}

std::uint8_t* TZbSxMeter::GetBoxOpenRecord(int n)
{
    // The doubled remainder makes negative numbers wrap from the end as well: -1 gives entry 49.
    return BoxOpenRecords[((n % 50) + 50) % 50];
}

std::uint8_t* TZbSxMeter::GetHourTableAt(bool second)
{
    return HourEnergy[second ? 1 : 0][0];
}

std::uint8_t* TZbSxMeter::GetHourTable(bool readTable)
{
    // The two calls give opposite tables for the same selector, so reading and the other use do
    // not meet in one table. With selector 3, readTable picks table 1 and its opposite table 0.
    const int table = readTable ? HourTableSelector % 2 : (HourTableSelector + 1) % 2;
    return HourEnergy[table][0];
}

std::uint8_t* TZbSxMeter::GetEnergy07(int r)
{
    // 64 registers per kind: the total and tariffs 1..63.
    if (r < 0 || r > 63)
        r = 0;
    // A register takes 4 bytes, so register 5 begins 20 bytes after the total.
    return Energy07Index[1] + 4 * r;
}

std::uint8_t* TZbSxMeter::GetTariffEnergy07()
{
    return GetEnergy07(CurrentTariff);
}

void TZbSxMeter::NotifyOwner(int event)
{
    if (OnNotify)
        OnNotify(event);
}

void TZbSxMeter::AddressFromText()
{
    // The address is built in a zeroed local first, so bytes the parser does not supply become 0
    // instead of keeping the old address.
    std::uint8_t address[6] = {};
    // Padding to 12 digits gives six full pairs, and the parser stores the last pair first: "123"
    // becomes 0x23, 0x01, 0, 0, 0, 0.
    ParseHexText(PadLeftZeros(AddrText, 12), address, 6);
    CopyBytes(MeterAddr, address, 6);
}

std::string TZbSxMeter::AddressToText(const std::uint8_t* address)
{
    return BytesToHexReversed(address, 6);
}

std::string TZbSxMeter::ClockText() const
{
    // The clock bytes are BCD, so printing them in hexadecimal shows the decimal digits. Index 3,
    // the weekday, is left out.
    return FormatText("%02X-%02X-%02X %02X:%02X:%02X", Clock[6], Clock[5], Clock[4], Clock[2], Clock[1],
                  Clock[0]);
}

// The six bytes run second, minute, hour, day, month, year in BCD and carry no weekday, so the
// index shifts by one after the hour and the weekday is derived again.
void TZbSxMeter::SetClockFromFrame(const std::uint8_t* smhdmy)
{
    Clock[0] = smhdmy[0];
    Clock[1] = smhdmy[1];
    Clock[2] = smhdmy[2];
    Clock[4] = smhdmy[3];
    Clock[5] = smhdmy[4];
    Clock[6] = smhdmy[5];
    Clock[3] = WeekdayOf(Clock[4], Clock[5], Clock[6]);
}

// ---- Status ---------------------------------------------------------------------------------

void TZbSxMeter::SetStatus(int code)
{
    // The code is stored even when it has no text; in that case the previous status text stays.
    StatusCode = static_cast<std::uint8_t>(code);
    if (code >= 0 && code <= 12)
        Texts.Status = kStatusTexts[code];
}

// ---- Frame engine ---------------------------------------------------------------------------

bool TZbSxMeter::IsBroadcastAddress() const
{
    return std::all_of(RxFrame + 1, RxFrame + 7, [](std::uint8_t b) { return b == 0x99; });
}

// Start bytes, length and checksum. Sets RequestFlag once the start bytes are good.
bool TZbSxMeter::CheckFrame(int length)
{
    // The shortest frame has ten header bytes, a checksum and an end byte. This test also has to
    // precede the header reads below.
    if (length < 12 || length > kFrameBufferSize) {
        SetStatus(msFrameLength);
        return false;
    }
    if (RxFrame[0] != 0x68 || RxFrame[7] != 0x68) {
        SetStatus(msFrameStart);
        return false;
    }
    const bool bit7 = (RxFrame[8] & 0x80) != 0;
    // The direction bit has the opposite meaning under mpShanghai, where a set bit 7 marks a
    // request.
    RequestFlag = Protocol == mpShanghai ? bit7 : !bit7;
    // The data length byte must describe exactly the frame handed in: nothing past it is read.
    if (RxFrame[9] + 12 != length) {
        SetStatus(msFrameLength);
        return false;
    }
    // The checksum is the byte before the last and covers everything in front of it, as received.
    // It must therefore be checked before ProcessFrame takes the 0x33 offset off.
    if (ByteSum(RxFrame, length - 2) != RxFrame[length - 2]) {
        SetStatus(msChecksum);
        return false;
    }
    return true;
}

void TZbSxMeter::DetectProtocol()
{
    // Switches only between the two DL/T 645 editions; a locked or other protocol stays as it is.
    if (ProtocolLocked || (Protocol != mpDlt645_1997 && Protocol != mpDlt645_2007))
        return;
    const std::uint8_t c = RxFrame[8];
    // Bit 4 separates the command sets: 0x11 selects 2007 and 0x01 selects 1997. Replies work too,
    // since 0x91 and 0x81 differ in the same bit.
    if (c & 0x10) {
        // 0x1D (power limit) and 0x10 exist in the 1997 set as well.
        if ((c & 0x0F) != 0 && c != 0x1D && c != 0x10)
            Protocol = mpDlt645_2007;
    } else if (!(c == 0x08 && RxFrame[9] != 4)) {
        // The broadcast time command is the same in both editions; only the device-type query
        // (0x08 with four data bytes) is 1997 alone.
        Protocol = mpDlt645_1997;
    }
}

// Takes one received frame through checking, decoding, protocol choice and dispatch. Replies from
// other meters go to ListenBranch; requests go to the broadcast handlers first or straight to the
// address check.
void TZbSxMeter::ProcessFrame(int length)
{
    // Cleared before the first check, so that a frame refused on the way leaves no earlier reply
    // to be sent.
    TxLength = 0;
    SendLength = 0;
    Texts.Clear();
    SetStatus(msOk);
    if (!CheckFrame(length))
        return;

    const int l = RxFrame[9];
    // Takes the line offset off in place. The buffer no longer matches its checksum afterwards, so
    // a frame with data cannot be passed through a second time.
    AddToBytes(RxFrame + 10, 0xCD, l);
    // Has to come before the identifier is copied, because the edition decides whether it has 2 or
    // 4 bytes.
    DetectProtocol();

    // The identifier stands in front of every reply's data; a frame with fewer data bytes than
    // an identifier leaves the missing bytes zero.
    const int idLength = Protocol == mpDlt645_2007 ? 4 : 2;
    FillBytes(TxFrame + 10, 0, 4);
    CopyBytes(TxFrame + 10, RxFrame + 10, std::min(l, idLength));

    const std::uint8_t c = RxFrame[8];
    bool request;
    if (Protocol == mpDlt645_2007) {
        request = (c & 0x80) == 0;
        // Bit 6 is cleared as well as bit 7, so the 2007 handlers see the bare command. The local
        // c keeps the received value.
        if (request)
            RxFrame[8] = c & 0x3F;
    } else {
        request = Protocol == mpShanghai ? (c & 0x80) != 0 : (c & 0x80) == 0;
    }
    if (!request) {
        ListenBranch();
        return;
    }

    if (IsBroadcastAddress()) {
        Texts.Address = "广播命令 ";
        const bool handled = Protocol == mpDlt645_2007 ? Dispatch07Broadcast() : Dispatch97Broadcast();
        // A broadcast the handler does not take goes on as an ordinary request, with the 0x99
        // bytes as its address.
        if (handled)
            return;
    }

    CopyBytes(MeterAddr, RxFrame + 1, 6);
    // Without an address filter no request is answered: the status says the address is not this
    // meter's.
    if (!OnCheckAddress) {
        SetStatus(msNotThisAddress);
        return;
    }
    OnCheckAddress();
    // The callback returns nothing; it refuses the frame by setting this status.
    if (StatusCode == msNotThisAddress)
        return;
    // The address filter may have rewritten the frame's address.
    CopyBytes(MeterAddr, RxFrame + 1, 6);
    SetAddressLabel(Texts.Address, MeterAddr);

    if (Protocol == mpDlt645_2007)
        Dispatch07();
    else
        Dispatch97();
}

// Handles a frame that is itself a reply: it only produces texts for display, and with
// ListenTargetOnly set it ignores addresses other than TargetAddr. The reply lengths were zeroed
// by ProcessFrame.
void TZbSxMeter::ListenBranch()
{
    if (ListenTargetOnly && !std::equal(RxFrame + 1, RxFrame + 7, TargetAddr)) {
        SetStatus(msNotThisAddress);
        return;
    }
    SetAddressLabel(Texts.Address, RxFrame + 1);
    if (Protocol == mpDlt645_2007)
        ListenTexts07();
    else
        ListenTexts97();
}

void TZbSxMeter::ListenTexts97()
{
    const std::uint8_t c = RxFrame[8];
    const int l = RxFrame[9];
    const std::uint8_t* d = RxFrame + 10;
    const std::uint8_t* id = TxFrame + 10;  // DI0, DI1, zero where the frame had none
    const std::string idText = FormatText("%02X%02X ", id[1], id[0]);
    switch (c) {
    case 0x81: {
        Texts.Command = "读" + idText;
        // Six data bytes are two of identifier and four of value. The length test keeps d[2] to
        // d[5] within the data received.
        const bool energy = id[1] == 0x90 && (id[0] == 0x10 || id[0] == 0x1F) && l >= 6;
        // The value arrives least significant byte first in BCD: 78 56 34 12 prints as "123456.78
        // kWh;".
        Texts.Answer = energy ? FormatText("%02X%02X%02X.%02X kWh;", d[5], d[4], d[3], d[2]) : "正常应答";
        break;
    }
    case 0x84: Texts.Command = "写" + idText; Texts.Answer = "正常应答"; break;
    case 0x8F: Texts.Command = "写密码"; Texts.Answer = "正常应答"; break;
    // The abnormal replies are the command plus 0xC0, the normal ones the command plus 0x80: 0x01
    // gives 0xC1 and 0x81.
    case 0xC1: Texts.Command = "读" + idText; Texts.Answer = "异常应答"; break;
    case 0xC4: Texts.Command = "写" + idText; Texts.Answer = "异常应答"; break;
    case 0xE1:
    case 0xF1: HandleEventReport97(c); break;
    default: Texts.Answer = "响应成功"; break;
    }
}

void TZbSxMeter::ListenTexts07()
{
    const std::uint8_t c = RxFrame[8];
    const int l = RxFrame[9];
    const std::uint8_t* d = RxFrame + 10;
    const std::uint8_t* id = TxFrame + 10;  // DI0..DI3, zero where the frame had none
    const std::string idText = FormatText("%02X%02X%02X%02X ", id[3], id[2], id[1], id[0]);
    switch (c) {
    case 0x91: {
        Texts.Command = "读" + idText;
        // The identifier now takes four bytes, so the energy value sits at d[4] to d[7] and needs
        // at least eight data bytes.
        const bool energy = id[3] == 0x00 && id[2] == 0x01 && id[1] == 0x00 && id[0] == 0x00 && l >= 8;
        Texts.Answer = energy ? FormatText("%02X%02X%02X.%02X kWh;", d[7], d[6], d[5], d[4]) : "正常应答";
        break;
    }
    case 0x94: Texts.Command = "写" + idText; Texts.Answer = "正常应答"; break;
    case 0x98: Texts.Command = "写密码"; Texts.Answer = "正常应答"; break;
    case 0xD1: Texts.Command = "读" + idText; Texts.Answer = "异常应答"; break;
    case 0xD4: Texts.Command = "写" + idText; Texts.Answer = "异常应答"; break;
    default: Texts.Answer = "响应成功"; break;
    }
}

// ---- Building frames ------------------------------------------------------------------------

int TZbSxMeter::BuildReply(std::uint8_t c, int l)
{
    // l counts the data bytes, identifier included, that the caller has already put at TxFrame +
    // 10.
    l = std::max(l, 0);
    if (l + (AppendPhase ? 1 : 0) > kMaxFrameData) {
        // L is one byte on the line: answer with the read error rather than a cut frame.
        const std::uint8_t readError = Protocol == mpDlt645_2007 ? 0xD1 : 0xC1;
        // Calls back into this method with a single data byte, which fits, so the recursion ends
        // there.
        return BuildErrorReply(readError, 1);
    }
    // Appended before the offset is added, so this byte is offset and counted in the length and
    // checksum like the rest of the data.
    if (AppendPhase)
        TxFrame[10 + l++] = PhaseByte;
    AddToBytes(TxFrame + 10, 0x33, l);
    TxFrame[0] = 0x68;
    // A reply always carries the address of the meter answering.
    CopyBytes(TxFrame + 1, MeterAddr, 6);
    TxFrame[7] = 0x68;
    TxFrame[8] = c;
    TxFrame[9] = static_cast<std::uint8_t>(l);
    // Summed after the offset and header are in place. With l = 6 the checksum lands at index 16,
    // the end byte at 17, and the frame has 18 bytes.
    TxFrame[10 + l] = ByteSum(TxFrame, 10 + l);
    TxFrame[11 + l] = 0x16;
    int length = l + 12;
    if (FePreamble) {
        // Source and target overlap by all but four bytes, so the copy runs from the end. The
        // preamble goes in after the checksum and is not part of it; the buffer needs four bytes
        // of room for it.
        std::copy_backward(TxFrame, TxFrame + length, TxFrame + length + 4);
        FillBytes(TxFrame, 0xFE, 4);
        length += 4;
    }
    TxLength = static_cast<std::uint16_t>(length);
    SendLength = TxLength;
    return TxLength;
}

int TZbSxMeter::BuildErrorReply(std::uint8_t c, std::uint8_t errorByte)
{
    // Overwrites the first identifier byte that ProcessFrame stored, since an error reply carries
    // the error byte in place of the identifier.
    TxFrame[10] = errorByte;
    return BuildReply(c, 1);
}

bool TZbSxMeter::ReplyData07(int n)
{
    // n counts the data after the identifier, whose 4 bytes are added here. Adding 0x80 sets the
    // reply bit: 0x11 becomes 0x91.
    BuildReply(static_cast<std::uint8_t>(RequestC() + 0x80), n + 4);
    return true;
}

bool TZbSxMeter::ReplyFilled(std::uint16_t n, std::uint8_t value, bool appendAA)
{
    // More data than a frame can carry is answered by BuildReply's read error; nothing is
    // written past the data a frame can hold.
    const int count = std::min<int>(n, kMaxFrameData);
    std::uint8_t* data = ReplyData07Ptr();
    FillBytes(data, value, count);
    // Keeps the requested length, not the limited one, so that BuildReply can see that the data is
    // too long and answer with the error.
    int total = n;
    if (appendAA) {
        if (count < kMaxFrameData)
            data[count] = 0xAA;
        ++total;
    }
    return ReplyData07(total);
}

bool TZbSxMeter::ReplyFilled32(int n)
{
    // Limited before the cast, because 65536 would otherwise turn into 0 and pass as an empty
    // reply.
    return ReplyFilled(static_cast<std::uint16_t>(std::clamp(n, 0, 0xFFFF)), 0x32, false);
}

// Sends the data as given: unlike BuildReply it adds no 0x33 offset, phase byte or preamble, and
// it uses TargetAddr, not the meter's own address.
int TZbSxMeter::BuildRawFrame(std::uint8_t c, std::uint8_t l, const std::uint8_t* data)
{
    TxFrame[0] = 0x68;
    CopyBytes(TxFrame + 1, TargetAddr, 6);
    TxFrame[7] = 0x68;
    TxFrame[8] = c;
    TxFrame[9] = l;
    CopyBytes(TxFrame + 10, data, l);
    TxFrame[10 + l] = ByteSum(TxFrame, 10 + l);
    TxFrame[11 + l] = 0x16;
    TxLength = static_cast<std::uint16_t>(l + 12);
    SendLength = TxLength;
    return TxLength;
}

// Mode 0 takes the fixed frame, mode 1 DataEventRep, and any other value FinishedEventRep. The
// bytes are copied as stored, with no checksum worked out here, so a stored frame must already be
// complete.
int TZbSxMeter::BuildReportFrame()
{
    if (EventRepMode == 0) {
        CopyBytes(TxFrame, kFixedReportFrame, sizeof kFixedReportFrame);
        TxLength = sizeof kFixedReportFrame;
    } else {
        const EventRepFrame& frame = EventRepMode == 1 ? DataEventRep : FinishedEventRep;
        CopyBytes(TxFrame, frame.Data, frame.Len);
        TxLength = frame.Len;
    }
    SendLength = TxLength;
    return TxLength;
}
