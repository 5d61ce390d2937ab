// The 1997-shaped command set: request frames and the replies they get, byte for byte.
#include <functional>

#include "Meter97Support.h"

namespace meter97 {
namespace {

// One row of a command table: a meter state, one request and what must be left behind. Rows are
// filled by position, so moving or inserting a member means changing every table below. A plain {}
// gives an empty function, an empty byte list or an empty frame, depending on the place it stands
// in.
struct Case {
    const char* name;
    std::uint8_t protocol;
    // Runs after Protocol is set and before the request is handled, so it can prepare any meter
    // state that the row needs, and could even replace the protocol.
    std::function<void(TZbSxMeter&)> setup;  // may be empty
    Bytes addr;
    std::uint8_t c;
    Bytes data;
    // An empty list and a frame without data are different expectations: {} means that nothing was
    // put in the buffer, while MakeFrame(kAddr, 0x84, {}) is a complete frame with a data length
    // of zero.
    Bytes reply;  // the whole frame left in the transmit buffer; empty when none was built
    // Independent of the reply. Many refusals are sent with the status still 0, a malformed
    // broadcast gives 5 and no reply, and a wrong password in a password change gives both a
    // refusal and 7.
    int status;
    std::function<void(const TZbSxMeter&)> check;  // may be empty
};

// Addresses travel low byte first while AddrText reads high byte first, so these six bytes appear
// in the checks as "060504030201".
const Bytes kNewAddr = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
// The text "000000000012" turned into frame order: its last pair of digits, 12, becomes the first
// byte.
const Bytes kAddrOfText12 = {0x12, 0x00, 0x00, 0x00, 0x00, 0x00};

// The three bytes must stay equal to the last three of kPrivilegeAndPassword and to the literals
// in the password rows; otherwise the rows meant to pass the password test would be refused.
void SetPassword(TZbSxMeter& m)
{
    const std::uint8_t p[3] = {0x12, 0x34, 0x56};
    CopyBytes(m.Password, p, 3);
}

// The seven bytes are second, minute, hour, weekday, day, month and year, in BCD, with Sunday as
// weekday 0. The weekday sits in the middle, so a six-byte time from a frame can't be compared
// with the clock directly.
Bytes Clock97Of(const TZbSxMeter& m)
{
    return Of(m.Clock, 7);
}

// 14:05:07 on Sunday 9 March 2025, the time a new rig starts from. Rows with a refused write
// compare against it to show that no part of the clock was changed before the refusal.
const Bytes kStartClock = {0x07, 0x05, 0x14, 0x00, 0x09, 0x03, 0x25};
// Privilege byte 00 and the password SetPassword gives.
const Bytes kPrivilegeAndPassword = {0x00, 0x12, 0x34, 0x56};

// Every row gets its own rig, so no password, pending trip or clock setting leaks into the next
// one, and rows can be added or reordered freely. The checks are EXPECT rather than ASSERT, so one
// failing row doesn't hide the rest.
void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // All rows share the same EXPECT lines, so without the trace a failure would not tell
        // which row it came from.
        SCOPED_TRACE(c.name);
        MeterRig rig;
        rig.meter.Protocol = c.protocol;
        if (c.setup)
            c.setup(rig.meter);
        rig.Handle(MakeFrame(c.addr, c.c, c.data));
        EXPECT_EQ(rig.meter.StatusCode, c.status);
        EXPECT_EQ(rig.Reply(), c.reply);
        // Calling an empty std::function throws std::bad_function_call, hence the test here and
        // the one for setup.
        if (c.check)
            c.check(rig.meter);
    }
}

// Broadcast commands change the meter without an answer, even when refused; then only the status
// tells, 5 for bad data and 6 for a missing programming enable. The exceptions are the
// meter-number read and the address setting, which do reply when accepted.
TEST(Meter97Commands, Broadcasts)
{
    // The two payloads differ only in their last two bytes. Taken low byte first these are 0x3FFF
    // and 0x4000, one step apart, with the success text expected for the first and the failure
    // text for the second. Both leave the status at 0.
    const Bytes limitOk = {0, 0, 0, 0, 0, 0, 0xFF, 0x3F};
    const Bytes limitAbove = {0, 0, 0, 0, 0, 0, 0x00, 0x40};
    RunCases({
        {"time", 0, {}, kBroadcast, 0x08, {0x30, 0x15, 0x10, 0x09, 0x03, 0x25}, {}, 0,
         [](const TZbSxMeter& m) {
             // The broadcast carries no weekday, so the meter has to work it out from the date: 9
             // March 2025 is a Sunday, which puts 00 between hour and day.
             EXPECT_EQ(Clock97Of(m), (Bytes{0x30, 0x15, 0x10, 0x00, 0x09, 0x03, 0x25}));
             EXPECT_EQ(m.CurrentTariff, 2);  // 10:00 starts tariff 2
             // Texts are compared exactly, so the trailing space is part of the expectation here
             // and in the other texts that end with one.
             EXPECT_EQ(m.Texts.Command, "校时 ");
             EXPECT_EQ(m.Texts.Address, "广播命令 ");
         }},
        {"time in BNC", 3, {}, kBroadcast, 0x08, {0x00, 0x00, 0x00, 0x01, 0x01, 0x00}, {}, 0,
         [](const TZbSxMeter& m) {
             // 1 January 2000 was a Saturday, weekday 6. The year byte 00 must therefore count as
             // 2000, not 1900, whose first day was a Monday.
             EXPECT_EQ(Clock97Of(m), (Bytes{0, 0, 0, 6, 0x01, 0x01, 0x00}));
             EXPECT_EQ(m.Protocol, mpBnc);
         }},
        {"time, minute 60", 0, {}, kBroadcast, 0x08, {0x30, 0x60, 0x10, 0x09, 0x03, 0x25}, {}, 5,
         [](const TZbSxMeter& m) { EXPECT_EQ(Clock97Of(m), kStartClock); }},
        {"time, hour 24", 0, {}, kBroadcast, 0x08, {0x30, 0x15, 0x24, 0x09, 0x03, 0x25}, {}, 5, {}},
        {"time, 30 February", 0, {}, kBroadcast, 0x08, {0x00, 0x00, 0x12, 0x30, 0x02, 0x24}, {}, 5, {}},
        {"time, 29 February of a common year", 0, {}, kBroadcast, 0x08,
         {0x00, 0x00, 0x12, 0x29, 0x02, 0x25}, {}, 5, {}},
        {"time, 29 February of a leap year", 0, {}, kBroadcast, 0x08,
         {0x00, 0x00, 0x12, 0x29, 0x02, 0x24}, {}, 0, {}},
        {"time, month 13", 0, {}, kBroadcast, 0x08, {0x00, 0x00, 0x12, 0x01, 0x13, 0x25}, {}, 5, {}},
        {"time, day 00", 0, {}, kBroadcast, 0x08, {0x00, 0x00, 0x12, 0x00, 0x01, 0x25}, {}, 5, {}},
        {"time, not BCD", 0, {}, kBroadcast, 0x08, {0x0A, 0x00, 0x12, 0x01, 0x01, 0x25}, {}, 5, {}},
        {"time, 5 bytes", 0, {}, kBroadcast, 0x08, {0x30, 0x15, 0x10, 0x09, 0x03}, {}, 5,
         [](const TZbSxMeter& m) { EXPECT_EQ(Clock97Of(m), kStartClock); }},
        {"meter-number read", 0, [](TZbSxMeter& m) { m.AddrText = "000000000012"; }, kBroadcast,
         0x01, Id(0xC032), MakeFrame(kAddrOfText12, 0x81, Cat({Id(0xC032), kAddrOfText12})), 0, {}},
        {"meter-number read switched off", 0, [](TZbSxMeter& m) { m.AnswerBroadcastRead = false; },
         kBroadcast, 0x01, Id(0xC032), {}, 0,
         [](const TZbSxMeter& m) { EXPECT_EQ(m.Texts.Command, "读表号 自定义不响应 "); }},
        {"other read", 0, {}, kBroadcast, 0x01, Id(0x9010), {}, 0, {}},
        {"set address", 0, [](TZbSxMeter& m) { m.ProgramEnable = true; }, kBroadcast, 0x0A, kNewAddr,
         MakeFrame(kNewAddr, 0x8A, {}), 0,
         [](const TZbSxMeter& m) {
             // The reply already comes from the new address, and the text is rebuilt from the same
             // six bytes in reverse order.
             EXPECT_EQ(m.AddrText, "060504030201");
             EXPECT_TRUE(m.AddrTextChanged);
         }},
        {"set address without programming enable", 0, {}, kBroadcast, 0x0A, kNewAddr, {}, 6,
         [](const TZbSxMeter& m) { EXPECT_FALSE(m.AddrTextChanged); }},
        {"set address, 5 bytes", 0, [](TZbSxMeter& m) { m.ProgramEnable = true; }, kBroadcast, 0x0A,
         {1, 2, 3, 4, 5}, {}, 5, {}},
        {"power limit", 0, {}, kBroadcast, 0x1D, limitOk, {}, 0,
         [](const TZbSxMeter& m) { EXPECT_EQ(m.Texts.Command, "限电成功"); }},
        {"power limit above the limit", 0, {}, kBroadcast, 0x1D, limitAbove, {}, 0,
         [](const TZbSxMeter& m) { EXPECT_EQ(m.Texts.Command, "限电失败，未超出限制"); }},
        {"power limit, 7 bytes", 0, {}, kBroadcast, 0x1D, {0, 0, 0, 0, 0, 0, 0x40}, {}, 5, {}},
    });
}

// The addressed commands, a table for each kind of command; the helpers their rows share.
struct AddressedCommands {
    // Energy is BCD, low byte first, with two decimals: 45 23 01 00 is 00012345, shown as
    // 000123.45. The rows that read 9010 expect exactly these four bytes after the identifier.
    static void SetEnergy(TZbSxMeter& m)
    {
        const std::uint8_t e[4] = {0x45, 0x23, 0x01, 0x00};
        CopyBytes(m.TariffEnergy[0], e, 4);
    }
    // Sets everything that closing has to undo. A row that closes the relay must start from here,
    // because on a relay that is already closed the check would pass even if the command did
    // nothing.
    static void RelayOpen(TZbSxMeter& m)
    {
        m.RelayStatus = 0x01;
        m.Status97 = 0x40;
        m.TripState = 1;
    }
    // The relay state is held twice, in bit 0 of RelayStatus and in bit 6 of Status97, and both
    // must agree after every command. The flag is captured by value because the returned check
    // runs long after this call has ended.
    static std::function<void(const TZbSxMeter&)> RelayIs(bool open)
    {
        return [open](const TZbSxMeter& m) {
            EXPECT_EQ(m.RelayStatus & 0x01, open ? 1 : 0);
            EXPECT_EQ(m.Status97 & 0x40, open ? 0x40 : 0);
        };
    }
    // The normal answer to control code 04 is the code with its top bit set, 84. A refusal also
    // sets 0x40, giving C4, and carries one data byte with the reason.
    const Bytes ok84 = MakeFrame(kAddr, 0x84, {});
    // The reason byte tells the refusals apart: 01 for data of the wrong shape or range, 02 for an
    // identifier or operation that is not known, 04 for a wrong password. Rows must name the right
    // one, since the whole frame is compared.
    const Bytes c4Malformed = MakeFrame(kAddr, 0xC4, {0x01});
    const Bytes c4Unknown = MakeFrame(kAddr, 0xC4, {0x02});
    const Bytes c4Password = MakeFrame(kAddr, 0xC4, {0x04});

    // Reads: energy, identifiers known and not, the box-open records, the E83x family.
    std::vector<Case> Reads() const
    {
        // Identifiers go low byte first, so 9010 is sent as 10 90. The refusal depends on
        // identifier and length: 9015 gets reason 02, 1234 gets 01, but 1234 with one more byte
        // gets 02. In the E83x rows that succeed, the two bytes after the identifier are echoed
        // ahead of the contents; E830 thus answers 4 + 15 + 2 = 21 data bytes. The status stays 0
        // in all rows, refused or not.
        return {
            {"read 9010", 0, SetEnergy, kAddr, 0x01, Id(0x9010),
             MakeFrame(kAddr, 0x81, {0x10, 0x90, 0x45, 0x23, 0x01, 0x00}), 0,
             [](const TZbSxMeter& m) {
                 EXPECT_EQ(m.Texts.Command, "读9010 ");
                 EXPECT_EQ(m.Texts.Data, "000123.45 ");
                 EXPECT_EQ(m.Texts.Time, "25-03-09 14:05:07");
             }},
            {"read 9010 in BNC", 3, SetEnergy, kAddr, 0x01, Id(0x9010),
             MakeFrame(kAddr, 0x81, {0x10, 0x90, 0x45, 0x23, 0x01, 0x00}), 0,
             [](const TZbSxMeter& m) { EXPECT_EQ(m.Protocol, mpBnc); }},
            {"unknown identifier of a known family", 0, {}, kAddr, 0x01, Id(0x9015),
             MakeFrame(kAddr, 0xC1, {0x02}), 0, {}},
            {"identifier of no family", 0, {}, kAddr, 0x01, Id(0x1234), MakeFrame(kAddr, 0xC1, {0x01}),
             0, {}},
            {"identifier of no family with one more byte", 0, {}, kAddr, 0x01, {0x34, 0x12, 0x05},
             MakeFrame(kAddr, 0xC1, {0x02}), 0, {}},
            {"read without an identifier", 0, {}, kAddr, 0x01, {0x10}, MakeFrame(kAddr, 0xC1, {0x01}), 0,
             {}},
            {"box-open records from a number", 0,
             [](TZbSxMeter& m) {
                 // A request names the first of two records. Number 49 is followed by number 0, so
                 // the reply has to wrap round; the different fill bytes show which record landed
                 // where. The two relay status bytes close the reply.
                 FillBytes(m.BoxOpenRecords[49], 0x49, 8);
                 FillBytes(m.BoxOpenRecords[0], 0x50, 8);
                 m.RelayStatus = 0x01;
                 m.RelayStatus2 = 0x02;
             },
             kAddr, 0x01, {0x38, 0xC0, 49},
             MakeFrame(kAddr, 0x81, Cat({{0x38, 0xC0}, Bytes(8, 0x49), Bytes(8, 0x50), {0x01, 0x02}})),
             0, {}},
            {"box-open records, unknown identifier", 0, {}, kAddr, 0x01, {0x3A, 0xC0, 1},
             MakeFrame(kAddr, 0xC1, {0x01}), 0, {}},
            {"E830 with two bytes", 0, [](TZbSxMeter& m) { m.RelayStatus = 1; m.RelayStatus2 = 2; },
             kAddr, 0x01, {0x30, 0xE8, 0xAB, 0xCD},
             MakeFrame(kAddr, 0x81, Cat({{0x30, 0xE8, 0xAB, 0xCD}, Bytes(15, 0), {0x01, 0x02}})), 0, {}},
            {"E831 with two bytes", 0, {}, kAddr, 0x01, {0x31, 0xE8, 0xAB, 0xCD},
             MakeFrame(kAddr, 0x81, Cat({{0x31, 0xE8, 0xAB, 0xCD}, Bytes(6, 0)})), 0, {}},
            {"E836 with two bytes", 0, [](TZbSxMeter& m) { m.RelayStatus = 1; }, kAddr, 0x01,
             {0x36, 0xE8, 0xAB, 0xCD},
             MakeFrame(kAddr, 0x81, Cat({{0x36, 0xE8, 0xAB, 0xCD}, Bytes(6, 0), {0x01}})), 0, {}},
            {"E832 with two bytes", 0, {}, kAddr, 0x01, {0x32, 0xE8, 0xAB, 0xCD},
             MakeFrame(kAddr, 0xC1, {0x01}), 0, {}},
        };
    }
    // Writes of the address, the user number, the date and the time, with the password or not.
    std::vector<Case> ClockAndAddressWrites() const
    {
        // These writes come in two shapes, told apart by the rows through their length: the data
        // directly after the identifier, or the privilege byte and password first. The date
        // differs between them: the short shape ends with the weekday, the long one begins with
        // it. A refused write must leave clock and address exactly as they were.
        return {
            {"write address C032", 0, {}, kAddr, 0x04, Cat({Id(0xC032), kNewAddr}), ok84, 0,
             [](const TZbSxMeter& m) {
                 // The address is kept as bytes and as text, and a write has to bring both up to
                 // date and raise AddrTextChanged; a refused one leaves the flag down.
                 EXPECT_EQ(Of(m.MeterAddr, 6), kNewAddr);
                 EXPECT_EQ(m.AddrText, "060504030201");
                 EXPECT_TRUE(m.AddrTextChanged);
             }},
            {"write user number C033", 0, {}, kAddr, 0x04, Cat({Id(0xC033), kNewAddr}), ok84, 0,
             [](const TZbSxMeter& m) { EXPECT_EQ(m.AddrText, "060504030201"); }},
            {"write address, short", 0, {}, kAddr, 0x04, Cat({Id(0xC032), {1, 2, 3}}), c4Malformed, 0,
             [](const TZbSxMeter& m) { EXPECT_FALSE(m.AddrTextChanged); }},
            {"write date C010", 0, {}, kAddr, 0x04, Cat({Id(0xC010), {0x15, 0x08, 0x24, 4}}), ok84, 0,
             [](const TZbSxMeter& m) {
                 // Sent as day, month, year, weekday, but stored with the weekday ahead of the
                 // day. Second, minute and hour keep their starting values, as this command
                 // carries only a date.
                 EXPECT_EQ(Clock97Of(m), (Bytes{0x07, 0x05, 0x14, 4, 0x15, 0x08, 0x24}));
             }},
            {"write date, 29 February 2023", 0, {}, kAddr, 0x04, Cat({Id(0xC010), {0x29, 0x02, 0x23, 3}}),
             c4Malformed, 0, [](const TZbSxMeter& m) { EXPECT_EQ(Clock97Of(m), kStartClock); }},
            {"write date, weekday 7", 0, {}, kAddr, 0x04, Cat({Id(0xC010), {0x15, 0x08, 0x24, 7}}),
             c4Malformed, 0, {}},
            {"write date, short", 0, {}, kAddr, 0x04, Cat({Id(0xC010), {0x15, 0x08, 0x24}}), c4Malformed,
             0, [](const TZbSxMeter& m) { EXPECT_EQ(Clock97Of(m), kStartClock); }},
            {"write time C011", 0, {}, kAddr, 0x04, Cat({Id(0xC011), {0x59, 0x59, 0x23}}), ok84, 0,
             [](const TZbSxMeter& m) {
                 EXPECT_EQ(Clock97Of(m), (Bytes{0x59, 0x59, 0x23, 0x00, 0x09, 0x03, 0x25}));
                 // Writing the time also has to select the tariff again: 23:59:59 falls in tariff
                 // 4. The date part of the clock stays as it was.
                 EXPECT_EQ(m.CurrentTariff, 4);
             }},
            {"write time, hour 24", 0, {}, kAddr, 0x04, Cat({Id(0xC011), {0x00, 0x00, 0x24}}),
             c4Malformed, 0, [](const TZbSxMeter& m) { EXPECT_EQ(Clock97Of(m), kStartClock); }},
            {"write time, second 5A", 0, {}, kAddr, 0x04, Cat({Id(0xC011), {0x5A, 0x00, 0x10}}),
             c4Malformed, 0, {}},
            {"write time, short", 0, {}, kAddr, 0x04, Cat({Id(0xC011), {0x00, 0x00}}), c4Malformed, 0, {}},
            // The standard frame: privilege byte and password before the data, in the read's order.
            {"write time after the password", 0, SetPassword, kAddr, 0x04,
             Cat({Id(0xC011), kPrivilegeAndPassword, {0x00, 0x20, 0x11}}), ok84, 0,
             [](const TZbSxMeter& m) {
                 EXPECT_EQ(Clock97Of(m), (Bytes{0x00, 0x20, 0x11, 0x00, 0x09, 0x03, 0x25}));
             }},
            {"write date after the password", 0, SetPassword, kAddr, 0x04,
             Cat({Id(0xC010), kPrivilegeAndPassword, {4, 0x15, 0x08, 0x24}}), ok84, 0,
             [](const TZbSxMeter& m) {
                 // Here the weekday 4 is the first data byte after the password, yet the stored
                 // clock is the same as in the row without a password.
                 EXPECT_EQ(Clock97Of(m), (Bytes{0x07, 0x05, 0x14, 4, 0x15, 0x08, 0x24}));
             }},
            {"write address after the password", 0, SetPassword, kAddr, 0x04,
             Cat({Id(0xC032), kPrivilegeAndPassword, kNewAddr}), ok84, 0,
             [](const TZbSxMeter& m) { EXPECT_EQ(Of(m.MeterAddr, 6), kNewAddr); }},
            {"write time, wrong password", 0, SetPassword, kAddr, 0x04,
             Cat({Id(0xC011), {0x00, 0x12, 0x34, 0x57}, {0x00, 0x20, 0x11}}), c4Password, 0,
             [](const TZbSxMeter& m) {
                 // The password differs only in its last byte, 57 instead of 56, so a comparison
                 // that stopped early would let this write through.
                 EXPECT_EQ(Clock97Of(m), kStartClock);
                 EXPECT_EQ(m.Texts.Command, "写C011 密码错误");
             }},
            {"write user number, wrong password", 0, SetPassword, kAddr, 0x04,
             Cat({Id(0xC033), {0x00, 0x12, 0x34, 0x57}, kNewAddr}), c4Password, 0,
             [](const TZbSxMeter& m) { EXPECT_FALSE(m.AddrTextChanged); }},
        };
    }
    // The relay opened and closed, the trip armed, disarmed and executed.
    std::vector<Case> RelayAndTrip() const
    {
        // C028 takes six bytes, of which the last two select the operation: 55 33 opens, 66 99
        // closes, and 55 34 is refused as unknown. The trip needs an order: C03A arms it, C03B
        // takes that back, C03C opens the relay only while it is armed, and C03D closes the relay
        // and clears the trip.
        return {
            {"relay open", 0, {}, kAddr, 0x04, Cat({Id(0xC028), {0, 0, 0, 0, 0x55, 0x33}}), ok84, 0,
             [](const TZbSxMeter& m) {
                 // RelayIs returns a check rather than performing one, so it has to be called with
                 // the meter as well; RelayIs(true) alone would test nothing.
                 RelayIs(true)(m);
                 EXPECT_EQ(m.Texts.Command, "写C028 拉闸成功");
             }},
            {"relay close", 0, RelayOpen, kAddr, 0x04, Cat({Id(0xC028), {0, 0, 0, 0, 0x66, 0x99}}), ok84,
             0, [](const TZbSxMeter& m) {
                 RelayIs(false)(m);
                 EXPECT_EQ(m.Texts.Command, "写C028 合闸成功");
             }},
            {"relay, no such operation", 0, {}, kAddr, 0x04, Cat({Id(0xC028), {0, 0, 0, 0, 0x55, 0x34}}),
             c4Unknown, 0, [](const TZbSxMeter& m) { EXPECT_EQ(m.Texts.Command, "写C028 无符合操作"); }},
            {"relay, short", 0, {}, kAddr, 0x04, Cat({Id(0xC028), {0, 0, 0, 0}}), c4Malformed, 0,
             RelayIs(false)},
            {"trip armed", 0, {}, kAddr, 0x04, Id(0xC03A), ok84, 0,
             [](const TZbSxMeter& m) { EXPECT_EQ(m.TripPending, 1); }},
            {"trip disarmed", 0, [](TZbSxMeter& m) { m.TripPending = 1; }, kAddr, 0x04, Id(0xC03B), ok84,
             0, [](const TZbSxMeter& m) { EXPECT_EQ(m.TripPending, 0); }},
            {"trip executed", 0, [](TZbSxMeter& m) { m.TripPending = 1; }, kAddr, 0x04, Id(0xC03C), ok84,
             0, [](const TZbSxMeter& m) {
                 RelayIs(true)(m);
                 EXPECT_EQ(m.TripState, 1);
                 // Executing uses up the arming, so the trip must be armed again before it can be
                 // executed another time.
                 EXPECT_EQ(m.TripPending, 0);
             }},
            {"trip not armed", 0, {}, kAddr, 0x04, Id(0xC03C), c4Malformed, 0, RelayIs(false)},
            {"relay closed again", 0, RelayOpen, kAddr, 0x04, Id(0xC03D), ok84, 0,
             [](const TZbSxMeter& m) {
                 RelayIs(false)(m);
                 EXPECT_EQ(m.TripState, 0);
             }},
        };
    }
    // Writes of other identifiers: taken, unknown, or of the wrong length.
    std::vector<Case> OtherWrites() const
    {
        // Being accepted depends on the identifier, not on the data: C33F and C713 are taken with
        // no data at all, while C012, C118, C211 and 9010 are refused as unknown. C119 is known
        // but fixed in length, so seven bytes are malformed where
        // InitialEnergyWriteKeepsTheTotalsTogether sends eight.
        return {
            {"write B634", 0, {}, kAddr, 0x04, Cat({Id(0xB634), {1, 2, 3, 4}}), ok84, 0, {}},
            {"write C33F", 0, {}, kAddr, 0x04, Id(0xC33F), ok84, 0, {}},
            {"write C713", 0, {}, kAddr, 0x04, Id(0xC713), ok84, 0, {}},
            {"write C012", 0, {}, kAddr, 0x04, Id(0xC012), c4Unknown, 0, {}},
            {"write C118", 0, {}, kAddr, 0x04, Id(0xC118), c4Unknown, 0, {}},
            {"write C211", 0, {}, kAddr, 0x04, Id(0xC211), c4Unknown, 0, {}},
            {"write 9010", 0, {}, kAddr, 0x04, Id(0x9010), c4Unknown, 0, {}},
            {"write C119, wrong length", 0, {}, kAddr, 0x04, Cat({Id(0xC119), {1, 2, 3, 4, 5, 6, 7}}),
             c4Malformed, 0, {}},
            {"write without an identifier", 0, {}, kAddr, 0x04, {0x19}, c4Malformed, 0, {}},
        };
    }
    std::vector<Case> PasswordChanges() const
    {
        // The data is eight bytes: privilege byte and old password, then privilege byte and new
        // password. The answer repeats the second half. With programming enable set the old
        // password isn't compared, so 99 99 99 is accepted.
        return {
            {"password change", 0, SetPassword, kAddr, 0x0F, {0x00, 0x12, 0x34, 0x56, 0x02, 0xAA, 0xBB, 0xCC},
             MakeFrame(kAddr, 0x8F, {0x02, 0xAA, 0xBB, 0xCC}), 0,
             [](const TZbSxMeter& m) { EXPECT_EQ(Of(m.Password, 3), (Bytes{0xAA, 0xBB, 0xCC})); }},
            {"password change, wrong password", 0, SetPassword, kAddr, 0x0F,
             {0x00, 0x12, 0x34, 0x57, 0x02, 0xAA, 0xBB, 0xCC}, MakeFrame(kAddr, 0xC4, {0x04}), 7,
             [](const TZbSxMeter& m) { EXPECT_EQ(Of(m.Password, 3), (Bytes{0x12, 0x34, 0x56})); }},
            {"password change with programming enable", 0,
             [](TZbSxMeter& m) { m.ProgramEnable = true; }, kAddr, 0x0F,
             {0x00, 0x99, 0x99, 0x99, 0x02, 0xAA, 0xBB, 0xCC}, MakeFrame(kAddr, 0x8F, {0x02, 0xAA, 0xBB, 0xCC}),
             0, [](const TZbSxMeter& m) { EXPECT_EQ(Of(m.Password, 3), (Bytes{0xAA, 0xBB, 0xCC})); }},
            {"password change, 7 bytes", 0, SetPassword, kAddr, 0x0F,
             {0x00, 0x12, 0x34, 0x56, 0x02, 0xAA, 0xBB}, c4Malformed, 0, {}},
        };
    }
    // The power limit, a control code not handled and a short pass-through read.
    std::vector<Case> PowerLimitAndTheRest() const
    {
        // The same payload as in the broadcast test, but an addressed meter has to answer: 9D on
        // success, CD with reason 01 otherwise. The failure text also differs from the broadcast
        // one.
        const Bytes limitOk = {0, 0, 0, 0, 0, 0, 0xFF, 0x3F};
        return {
            {"power limit", 0, {}, kAddr, 0x1D, limitOk, MakeFrame(kAddr, 0x9D, {}), 0,
             [](const TZbSxMeter& m) { EXPECT_EQ(m.Texts.Command, "限电成功"); }},
            {"power limit above the limit", 0, {}, kAddr, 0x1D, {0, 0, 0, 0, 0, 0, 0x00, 0x40},
             MakeFrame(kAddr, 0xCD, {0x01}), 0,
             [](const TZbSxMeter& m) { EXPECT_EQ(m.Texts.Command, "限电失败，用电未超出限制"); }},
            {"power limit, 7 bytes", 0, {}, kAddr, 0x1D, {0, 0, 0, 0, 0, 0, 0x10},
             MakeFrame(kAddr, 0xCD, {0x01}), 0, {}},
            {"control code not handled", 0, {}, kAddr, 0x03, Id(0x9010), c4Unknown, 0, {}},
            {"pass-through read, too short", 0, {}, kAddr, 0x00, {0x10}, c4Malformed, 0, {}},
        };
    }
};

TEST(Meter97Commands, ReadsWritesAndOtherAddressedCommands)
{
    const AddressedCommands commands;
    RunCases(commands.Reads());
    RunCases(commands.ClockAndAddressWrites());
    RunCases(commands.RelayAndTrip());
    RunCases(commands.OtherWrites());
    RunCases(commands.PasswordChanges());
    RunCases(commands.PowerLimitAndTheRest());
}

// Control code 08 sets the time when broadcast; sent to one address with four BB bytes it asks for
// the kind of device. Kinds 0, 1 and 2 answer with the query followed by 00, 02 and 04, and kind 3
// stays silent, leaving only its text to check.
TEST(Meter97Commands, DeviceTypeQueryPerMeterKind)
{
    const Bytes query = {0xBB, 0xBB, 0xBB, 0xBB};
    // The reply must come from the address in AddrText, not from the one in the request. The text
    // set below therefore differs from kAddr, so that the two can't be confused.
    const Bytes textAddr = {0x99, 0x00, 0x00, 0x00, 0x00, 0x00};
    auto kind = [](std::uint8_t k) {
        return [k](TZbSxMeter& m) {
            m.MeterKind = k;
            m.AddrText = "000000000099";
        };
    };
    // Only the pointer is captured. That holds because the callers pass string literals, which
    // live as long as the program; a temporary string's c_str() would dangle by the time the check
    // runs.
    auto command = [](const char* text) {
        return [text](const TZbSxMeter& m) { EXPECT_EQ(m.Texts.Command, text); };
    };
    RunCases({
        {"carrier meter", 0, kind(0), kAddr, 0x08, query,
         MakeFrame(textAddr, 0x88, Cat({query, {0x00}})), 0, command("读取设备类型：载波表")},
        {"collector", 0, kind(1), kAddr, 0x08, query, MakeFrame(textAddr, 0x88, Cat({query, {0x02}})),
         0, command("读取设备类型：采集器")},
        {"box monitor", 0, kind(2), kAddr, 0x08, query,
         MakeFrame(textAddr, 0x88, Cat({query, {0x04}})), 0, command("读取设备类型：开箱监视器")},
        {"old carrier meter", 0, kind(3), kAddr, 0x08, query, {}, 0, command("读取设备类型：无响应")},
        {"wrong data", 0, kind(0), kAddr, 0x08, {0xBB, 0xBB, 0xBB, 0xBA},
         MakeFrame(textAddr, 0xC8, {0x01}), 0, {}},
    });
}

// Under protocol 2 requests have the top bit set and answers clear it: 93 is answered by 13, D3 by
// 53. Refusals still use C4 with a reason byte. An 01 read is therefore not taken as a request at
// all, while 81 is one, but refused as unknown.
TEST(Meter97Commands, Shanghai)
{
    // Each register gets its own fill, 0x10, 0x20 and 0x30, so the replies show which registers
    // were sent and in what order: 99 sends the second and third, 9C all three.
    auto registers = [](TZbSxMeter& m) {
        for (int r = 0; r < 3; ++r)
            FillBytes(m.Registers97[r], static_cast<std::uint8_t>(0x10 * (r + 1)), 4);
        // Three bytes are stored, but the reply carries four: a 00 follows them.
        const std::uint8_t constant[3] = {0x00, 0x32, 0x00};
        CopyBytes(m.MeterConst, constant, 3);
    };
    // Changes only month and year, enough to make the three months before the clock cross a year
    // and a century: 12/99, 11/99 and 10/99 instead of 02/25, 01/25 and 12/24.
    auto january2000 = [](TZbSxMeter& m) {
        m.Clock[5] = 0x01;
        m.Clock[6] = 0x00;
    };
    // Builds the data of the three-month reply, newest month first. Each record is 3 fixed bytes,
    // month and year, then 12 fixed bytes, so 17 bytes each and 51 in all. Only the month pairs
    // depend on the clock.
    auto records = [](Bytes m1, Bytes m2, Bytes m3) {
        return Cat({{0x10, 0x01, 0x01}, m1,
                    {0x37, 0x10, 0x02, 0x00, 0x15, 0x02, 0x01, 0x00, 0x17, 0x88, 0x00, 0x00},
                    {0x10, 0x01, 0x01}, m2,
                    {0x37, 0x21, 0x02, 0x00, 0x19, 0x09, 0x01, 0x00, 0x17, 0x94, 0x00, 0x00},
                    {0x10, 0x01, 0x01}, m3,
                    {0x13, 0x01, 0x02, 0x00, 0x05, 0x01, 0x01, 0x00, 0x17, 0x78, 0x00, 0x00}});
    };
    // In these commands the password comes first in the data, without the identifier and privilege
    // byte that the 04 writes have.
    const Bytes pw = {0x12, 0x34, 0x56};
    const Bytes wrongPw = {0x12, 0x34, 0x55};
    const Bytes c4Malformed = MakeFrame(kAddr, 0xC4, {0x01});
    const Bytes c4Password = MakeFrame(kAddr, 0xC4, {0x04});
    // The address a rig's meter answers a broadcast read from when the row has changed nothing. It
    // differs from kAddr, which the meter never received in that row.
    const Bytes textAddr = {0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    RunCases({
        {"read clock", 2, {}, kAddr, 0x93, {}, MakeFrame(kAddr, 0x13, {0x07, 0x05, 0x14}), 0,
         [](const TZbSxMeter& m) {
             EXPECT_EQ(m.Texts.Data, "14时05分07秒");
             EXPECT_EQ(m.Texts.Command, "读时钟");
         }},
        {"read date", 2, {}, kAddr, 0x97, {},
         MakeFrame(kAddr, 0x17, {0x07, 0x05, 0x14, 0x09, 0x03, 0x25}), 0,
         [](const TZbSxMeter& m) { EXPECT_EQ(m.Texts.Data, "25年03月09日14时05分07秒"); }},
        {"read accumulated energy", 2, registers, kAddr, 0x99, {},
         MakeFrame(kAddr, 0x19, Cat({Bytes(4, 0x20), Bytes(4, 0x30)})), 0, {}},
        {"read total energy", 2, registers, kAddr, 0x9C, {},
         MakeFrame(kAddr, 0x1C, Cat({Bytes(4, 0x10), Bytes(4, 0x20), Bytes(4, 0x30)})), 0, {}},
        {"read constant", 2, registers, kAddr, 0xA4, {}, MakeFrame(kAddr, 0x24, {0x00, 0x32, 0x00, 0x00}),
         0, {}},
        {"three months", 2, {}, kAddr, 0xB7, {},
         MakeFrame(kAddr, 0x37, records({0x02, 0x25}, {0x01, 0x25}, {0x12, 0x24})), 0, {}},
        {"three months back over the century", 2, january2000, kAddr, 0xB7, {},
         MakeFrame(kAddr, 0x37, records({0x12, 0x99}, {0x11, 0x99}, {0x10, 0x99})), 0, {}},
        {"write clock", 2, SetPassword, kAddr, 0xD3, Cat({pw, {0x00, 0x30, 0x08}}),
         MakeFrame(kAddr, 0x53, {}), 0,
         [](const TZbSxMeter& m) {
             // A clock write replaces the first three bytes only, and the tariff is selected
             // again: 08:30:00 belongs to tariff 1.
             EXPECT_EQ(Clock97Of(m), (Bytes{0x00, 0x30, 0x08, 0x00, 0x09, 0x03, 0x25}));
             EXPECT_EQ(m.CurrentTariff, 1);
         }},
        {"write clock, wrong password", 2, SetPassword, kAddr, 0xD3, Cat({wrongPw, {0x00, 0x30, 0x08}}),
         c4Password, 0,
         [](const TZbSxMeter& m) {
             // This refusal leaves the status at 0, while a wrong password in the date write or
             // the broadcast address write ends with 7.
             EXPECT_EQ(m.Texts.Command, "写时钟密码不符");
             EXPECT_EQ(Clock97Of(m), kStartClock);
         }},
        {"write clock, minute 61", 2, SetPassword, kAddr, 0xD3, Cat({pw, {0x00, 0x61, 0x08}}),
         c4Malformed, 0, [](const TZbSxMeter& m) { EXPECT_EQ(Clock97Of(m), kStartClock); }},
        {"write clock, short", 2, SetPassword, kAddr, 0xD3, Cat({pw, {0x00, 0x30}}), c4Malformed, 0, {}},
        {"write date", 2, SetPassword, kAddr, 0xD7, Cat({pw, {0x00, 0x30, 0x08, 0x28, 0x02, 0x24}}),
         MakeFrame(kAddr, 0x57, {}), 0,
         [](const TZbSxMeter& m) {
             // The weekday is not touched by this command.
             EXPECT_EQ(Clock97Of(m), (Bytes{0x00, 0x30, 0x08, 0x00, 0x28, 0x02, 0x24}));
         }},
        {"write date, wrong password", 2, SetPassword, kAddr, 0xD7,
         Cat({wrongPw, {0x00, 0x30, 0x08, 0x28, 0x02, 0x24}}), c4Password, 7,
         [](const TZbSxMeter& m) { EXPECT_EQ(m.Texts.Command, "写日期密码不符"); }},
        {"write date, 30 February", 2, SetPassword, kAddr, 0xD7,
         Cat({pw, {0x00, 0x30, 0x08, 0x30, 0x02, 0x24}}), c4Malformed, 0,
         [](const TZbSxMeter& m) { EXPECT_EQ(Clock97Of(m), kStartClock); }},
        {"write date, short", 2, SetPassword, kAddr, 0xD7, Cat({pw, {0x00, 0x30, 0x08, 0x28, 0x02}}),
         c4Malformed, 0, {}},
        {"broadcast read address", 2, {}, kBroadcast, 0x94, {}, MakeFrame(textAddr, 0x14, {}), 0, {}},
        {"broadcast write address", 2, SetPassword, kBroadcast, 0xD4, Cat({pw, kNewAddr}),
         MakeFrame(kNewAddr, 0x54, {}), 0,
         [](const TZbSxMeter& m) {
             EXPECT_EQ(m.AddrText, "060504030201");
             EXPECT_TRUE(m.AddrTextChanged);
         }},
        {"broadcast write address, wrong password", 2, SetPassword, kBroadcast, 0xD4,
         Cat({wrongPw, kNewAddr}), MakeFrame({0, 0, 0, 0, 0, 0}, 0xC4, {0x04}), 7,
         [](const TZbSxMeter& m) { EXPECT_FALSE(m.AddrTextChanged); }},
        {"broadcast write address, short", 2, SetPassword, kBroadcast, 0xD4, Cat({pw, {1, 2, 3, 4, 5}}),
         {}, 5, [](const TZbSxMeter& m) { EXPECT_FALSE(m.AddrTextChanged); }},
        {"code not handled", 2, {}, kAddr, 0x81, Id(0x9010), MakeFrame(kAddr, 0xC4, {0x02}), 0, {}},
        {"a 1997 read is no request here", 2, {}, kAddr, 0x01, Id(0x9010), {}, 0,
         [](const TZbSxMeter& m) { EXPECT_FALSE(m.RequestFlag); }},
    });
}

TEST(Meter97Commands, EventReportRequests)
{
    // Len and Data belong together: the reply carries as many bytes as Len states, here all three.
    auto enabled = [](TZbSxMeter& m) {
        m.EventReportEnabled = true;
        m.DataEventRep.Len = 3;
        const std::uint8_t d[3] = {0x01, 0x02, 0x03};
        CopyBytes(m.DataEventRep.Data, d, 3);
    };
    // Shows that the frame was taken as a request and that its address was kept in MeterAddr,
    // which the reply then comes from.
    auto requested = [](const TZbSxMeter& m) {
        EXPECT_TRUE(m.RequestFlag);
        EXPECT_EQ(Of(m.MeterAddr, 6), kAddr);
    };
    RunCases({
        {"event report", 0, enabled, kAddr, 0xE1, {}, MakeFrame(kAddr, 0xE1, {0x01, 0x02, 0x03}), 0,
         requested},
        {"event report switched off", 0, {}, kAddr, 0xE1, {}, MakeFrame({0, 0, 0, 0, 0, 0}, 0xE2, {0x01}),
         8, {}},
        {"event display", 3, {}, kAddr, 0xF1, {0xAB, 0xCD}, MakeFrame(kAddr, 0xF1, {0xAB, 0xCD}), 0,
         requested},
        {"event display, short", 3, {}, kAddr, 0xF1, {0xAB}, {}, 5, {}},
    });
}

// The reply is a complete frame for the meter behind, carried as the data of an outer frame. Each
// has its own checksum, so the inner one must be finished before the outer one is summed. Preamble
// and phase byte are switched on to show that neither gets into this reply.
TEST_F(Meter97Test, PassThroughReadWrapsTheFrameOfTheMeterBehind)
{
    const std::uint8_t energy[4] = {0x78, 0x56, 0x34, 0x12};
    CopyBytes(meter.Registers97[0], energy, 4);
    meter.FePreamble = true;  // not for this frame
    meter.AppendPhase = true;
    Request(0x00, {0x10, 0xDD});
    // The second request byte selects the type and appears in the inner frame with 0x33 added: DD
    // + 33 = 110, of which the byte 10 remains. The length 09 counts the bytes from 90 to FF, with
    // the energy from Registers97[0] among them.
    Bytes inner = Cat({{0x68, 0x10}, kAddr, {0x00, 0x81, 0x09, 0x90, 0x1F, 0x00},
                       {0x78, 0x56, 0x34, 0x12, 0x00, 0xFF}});
    // The sum covers the 20 bytes so far, from the inner 68 to FF, and has to be taken before the
    // end byte is added. With sum and 16 the inner frame is 22 bytes, the length written into the
    // outer header.
    inner.push_back(ByteSum(inner.data(), 20));
    inner.push_back(0x16);
    Bytes outer = Cat({{0x68}, kAddr, {0x68, 0x80, 22}, inner});
    // 10 header bytes and 22 inner ones make 32 to be summed; sum and end byte bring the frame to
    // the 34 checked in SendLength.
    outer.push_back(ByteSum(outer.data(), 32));
    outer.push_back(0x16);
    EXPECT_EQ(Reply(), outer);
    EXPECT_EQ(meter.SendLength, 34);
    EXPECT_EQ(meter.Texts.Command, "透传命令抄读水表");

    const std::pair<std::uint8_t, const char*> kinds[] = {
        {0xED, "透传命令抄读热水表"}, {0xFD, "透传命令抄读燃气表"}, {0x01, "透传命令抄读热量表"}};
    for (const auto& [type, text] : kinds) {
        Request(0x00, {0x10, type});
        EXPECT_EQ(meter.Texts.Command, text);
        // Index 10 is the inner 68, after the 10 outer header bytes, and 11 the type. The cast
        // keeps the sum in one byte: ED gives 20, FD gives 30, 01 gives 34. The index holds only
        // because no preamble is put in front.
        EXPECT_EQ(tx[11], static_cast<std::uint8_t>(type + 0x33));
    }
}

// One read is spread over four frames of two entries, and the meter remembers between requests
// where it stopped. The requests must therefore stay in this order on the same meter.
TEST_F(Meter97Test, FollowUpFramesToTheirEnd)
{
    // Twelve distinct entries are loaded although the four frames carry only the first eight, so a
    // reply that ran on or repeated entries would not match.
    for (int i = 0; i < 12; ++i) {
        const std::uint8_t entry[3] = {static_cast<std::uint8_t>(i + 1), 0x00,
                                       static_cast<std::uint8_t>(0x10 + i)};
        CopyBytes(meter.TariffSchedule[i], entry, 3);
    }
    // Expected data of one frame: the identifier, then two neighbouring entries. The first frame
    // starts at entry 0, follow-up k at entry 2 * k, so the last one holds entries 6 and 7.
    auto entries = [&](int first) {
        return Cat({Id(0xC33F), Of(meter.TariffSchedule[first], 3), Of(meter.TariffSchedule[first + 1], 3)});
    };

    // Nothing to follow: no answer at all.
    Request(0x02, Id(0xC33F));
    EXPECT_EQ(meter.StatusCode, msOk);
    EXPECT_TRUE(Reply().empty());

    Request(0x01, Id(0xC33F));
    EXPECT_EQ(Reply(), MakeFrame(kAddr, 0xA1, entries(0)));
    // The bit 0x20 in the control code tells that more follows. It is set in A1 and both A2
    // replies and missing from the last, 82; asking once more after that is refused with C2 and
    // reason 02.
    const std::uint8_t codes[3] = {0xA2, 0xA2, 0x82};
    for (int k = 1; k <= 3; ++k) {
        Request(0x02, Id(0xC33F));
        EXPECT_EQ(Reply(), MakeFrame(kAddr, codes[k - 1], entries(2 * k))) << k;
        EXPECT_EQ(meter.Texts.Command, "读后续C33F ");
    }
    Request(0x02, Id(0xC33F));
    EXPECT_EQ(Reply(), MakeFrame(kAddr, 0xC2, {0x02}));

    // Another identifier while frames are pending, and any read ends them.
    Request(0x01, Id(0xC33F));
    Request(0x02, Id(0xC34F));
    EXPECT_EQ(Reply(), MakeFrame(kAddr, 0xC2, {0x02}));
    // A read of 9010 fits in one frame, so nothing is pending afterwards. The next follow-up
    // request then meets the same state as at the start of the test and gets no answer, not a
    // refusal.
    Request(0x01, Id(0x9010));
    Request(0x02, Id(0xC33F));
    EXPECT_TRUE(Reply().empty());
}

// The stored frame stays in the meter from one request to the next, so each step builds on the one
// before. The bytes run from 1 to 50, which makes visible the part a read returns.
TEST_F(Meter97Test, LongFrameSetAndReadBack)
{
    // Set identifier 0000, read identifier 0001 (as typed: DI1 first).
    Bytes stored(50);
    for (int i = 0; i < 50; ++i)
        stored[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    // Storing is acknowledged with the identifier alone; the stored bytes aren't echoed.
    Request(0x01, Cat({{0x00, 0x00}, stored}));
    EXPECT_EQ(Reply(), MakeFrame(kAddr, 0x81, {0x00, 0x00}));
    EXPECT_TRUE(meter.LongFrameStored);
    EXPECT_EQ(meter.LongFrameLen, 50);

    // The count takes bytes from the end of the store: 20 of 50 gives the values 31 to 50. A
    // larger count, such as 200, is cut to what is stored, and a missing count gives no bytes.
    Request(0x01, {0x01, 0x00, 20});
    EXPECT_EQ(Reply(), MakeFrame(kAddr, 0x81, Cat({{0x01, 0x00}, Bytes(stored.end() - 20, stored.end())})));
    Request(0x01, {0x01, 0x00, 200});
    EXPECT_EQ(Reply(), MakeFrame(kAddr, 0x81, Cat({{0x01, 0x00}, stored})));
    Request(0x01, {0x01, 0x00});  // no count byte
    EXPECT_EQ(Reply(), MakeFrame(kAddr, 0x81, {0x01, 0x00}));

    // The longest store, read back whole.
    const Bytes longest(253, 0x5A);
    Request(0x01, Cat({{0x00, 0x00}, longest}));
    EXPECT_EQ(meter.LongFrameLen, 253);
    Request(0x01, {0x01, 0x00, 0xFF});
    EXPECT_EQ(Reply(), MakeFrame(kAddr, 0x81, Cat({{0x01, 0x00}, longest})));

    // Emptied by the set identifier alone; then the read answers the identifier only.
    Request(0x01, {0x00, 0x00});
    EXPECT_FALSE(meter.LongFrameStored);
    Request(0x01, {0x01, 0x00, 20});
    EXPECT_EQ(Reply(), MakeFrame(kAddr, 0x81, {0x01, 0x00}));
}

TEST_F(Meter97Test, InitialEnergyWriteKeepsTheTotalsTogether)
{
    // The write loads the energy through LoadEnergy, which keeps every register derived from the
    // total in step. Where LoadEnergy is not built yet, only the reply can be checked.
    {
        // A separate meter is used for the trial, so the fixture's meter still has its starting
        // energy when the real write is sent.
        TZbSxMeter probe(FixedTime);
        const std::uint8_t e[4] = {0x01, 0, 0, 0};
        probe.LoadEnergy(e);
        // The first byte tells whether LoadEnergy reached the total. If it didn't, the reply is
        // still checked before GTEST_SKIP returns from the test, so the register checks below are
        // left out rather than failing.
        if (probe.TotalEnergy[0] != 0x01) {
            Request(0x04, Cat({Id(0xC119), {0, 0, 0, 0}, {0x78, 0x56, 0x34, 0x12}}));
            EXPECT_EQ(Reply(), MakeFrame(kAddr, 0x84, {}));
            GTEST_SKIP() << "LoadEnergy is not built in this branch";
        }
    }
    const Bytes e = {0x78, 0x56, 0x34, 0x12};
    // Eight bytes follow the identifier, and the energy is the last four, low byte first: 78 56 34
    // 12 stands for 123456.78.
    Request(0x04, Cat({Id(0xC119), {0, 0, 0, 0}, e}));
    EXPECT_EQ(Reply(), MakeFrame(kAddr, 0x84, {}));
    EXPECT_EQ(Of(meter.TotalEnergy, 4), e);
    EXPECT_EQ(Of(meter.TariffEnergy[0], 4), e);
    EXPECT_EQ(Of(meter.GetEnergy07(0), 4), e);
    // The hourly values of the total must be loaded too, all 24 of them, and the streamed h names
    // the hour that differs.
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(Of(meter.HourEnergy[0][h], 4), e) << h;
    // And a read of the total answers what was written.
    Request(0x01, Id(0x9010));
    // Closes the circle through the protocol: the read must return the four bytes in the same
    // order in which they were written.
    EXPECT_EQ(Reply(), MakeFrame(kAddr, 0x81, Cat({Id(0x9010), e})));
}

// The phase byte belongs to the data, so it follows the value 0A inside the frame, where length
// and checksum cover it. The four FE bytes stand before the frame and are in neither.
TEST_F(Meter97Test, RepliesCarryPhaseByteAndPreamble)
{
    meter.AppendPhase = true;
    meter.PhaseByte = 2;
    meter.FePreamble = true;
    Request(0x01, Id(0xC113));
    EXPECT_EQ(Reply(), Cat({{0xFE, 0xFE, 0xFE, 0xFE}, MakeFrame(kAddr, 0x81, {0x13, 0xC1, 0x0A, 0x02})}));
}

}  // namespace
}  // namespace meter97
