/*
 * Checks the composing and sending of meter commands in three layers: the model alone, the
 * sequencer driving a model over a fake link, and the dialog with its settings file. Rows and
 * texts go into TComposerModel, Confirm turns them into address pairs and a payload, and
 * TCommandSequencer hands the pairs one by one to ICommandLink::SendCommand. The order matters:
 * nothing is sent before a confirmation that found at least one pair; then a click sends a pair,
 * and in continuous sending the timer sends the later ones. The dialog exposes the model's members
 * itself, so its tests read Confirmed, PairCount and Rows straight from the form.
 */
#include "console/CommandSequencer.h"
#include "console/ComposerModel.h"
#include "console/EditKeyFilter.h"
#include "console/FFrmOrd.h"

#include "DialogsTestApp.h"
#include "meter/FFunct.h"
#include "meter/FMeter.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Cuts the model's buffer to PayloadLength, so a comparison covers the length as well as the bytes
// and ignores whatever stands behind them.
std::vector<std::uint8_t> ModelBytes(const TComposerModel& m)
{
    return {m.Payload, m.Payload + m.PayloadLength};
}

// Handed to the model by pointer, so it has to outlive the model; the tests declare it first for
// that reason.
struct ComposerRecorder : IComposerNotifier {
    std::vector<std::string> Messages;
    void Notify(const std::string& message) override { Messages.push_back(message); }
};

// The main window as the sequencer sees it: records every command, timer start and caption.
struct FakeLink : ICommandLink {
    // Holds copies of the target and payload: the model builds the next pair's frame in the same
    // buffer, and a kept pointer would show the last frame for each command.
    struct Sent {
        std::vector<std::uint8_t> Target;
        std::uint8_t Control;
        std::vector<std::uint8_t> Payload;
    };
    std::vector<Sent> Commands;
    std::vector<std::string> Messages;
    // The fake starts no real timer. A test counts the starts here and calls NextMeterTimer itself
    // where the timer would have run out, so the sequence runs without waiting.
    int TimerStarts = 0;
    bool TimerRunning = false;
    bool ComposerShown = false;
    bool ButtonEnabled = true;
    std::string Caption;
    bool Continuous = false;

    // While set, SendCommand returns false and records nothing.
    bool PortClosed = false;
    bool SendCommand(const std::uint8_t target[6], std::uint8_t control, std::uint8_t length,
                     const std::uint8_t* payload) override
    {
        if (PortClosed)
            return false;
        // A target is six bytes, the lowest address byte first, as the expectations on Target[0]
        // rely on.
        Commands.push_back({{target, target + 6}, control, {payload, payload + length}});
        return true;
    }
    void StartNextMeterTimer() override { ++TimerStarts; TimerRunning = true; }
    void ShowComposer() override { ComposerShown = true; }
    void SetSendCaption(const std::string& caption) override { Caption = caption; }
    void EnableSendButton(bool enabled) override { ButtonEnabled = enabled; }
    bool ContinuousChecked() const override { return Continuous; }
    void Notify(const std::string& message) override { Messages.push_back(message); }
};

// Three selected rows, of which the second alone has a read address of its own (12). The other two
// leave it empty and so show the fallback to the row's own address. Kind and identifier keep the
// model's defaults.
TComposerModel ThreePairs()
{
    TComposerModel m;
    m.Rows = {{"000000000001", "是", ""}, {"000000000002", "是", "000000000012"},
              {"000000000003", "是", ""}};
    m.ControlText = "01";
    return m;
}

} // namespace

// The kinds differ in how the text becomes bytes. An identifier is reversed and 33H is added to
// each byte: "90 10" gives 10+33=43, 90+33=C3. A custom text goes out as typed, neither reversed
// nor offset.
TEST(ComposerPayload, TheThreeKindsOfDataField)
{
    struct Case {
        TPayloadKind kind;
        const char* identifier;
        const char* innerData;
        const char* custom;
        std::vector<std::uint8_t> payload;
    };
    // The embedded frame carries the row's read address 000000000002 reversed, control 01, length
    // 02 and the data 43 C3. Its check byte is the sum from the first 68 on: 68+02+68+01+02+43+C3
    // = 1DB, cut to DB, and 16 ends it.
    const Case cases[] = {
        {TPayloadKind::Identifier, "90 10", "", "", {0x43, 0xC3}},
        {TPayloadKind::Identifier, "00 01 00 00", "", "", {0x33, 0x33, 0x34, 0x33}},
        {TPayloadKind::Identifier, "01 02 03", "", "", {0x36, 0x35, 0x34}},
        {TPayloadKind::EmbeddedFrame, "", "90 10", "",
         {0x68, 0x02, 0, 0, 0, 0, 0, 0x68, 0x01, 0x02, 0x43, 0xC3, 0xDB, 0x16}},
        {TPayloadKind::Custom, "", "", "68 10 1f", {0x68, 0x10, 0x1F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier + std::string("/") + c.innerData + "/" + c.custom);
        TComposerModel m;
        m.Rows = {{"000000000001", "是", "000000000002"}};
        m.Kind = c.kind;
        m.IdentifierText = c.identifier;
        m.InnerDataText = c.innerData;
        m.CustomDataText = c.custom;
        m.ControlText = "01";
        ASSERT_TRUE(m.Confirm());
        EXPECT_EQ(m.ControlCode, 0x01);
        EXPECT_EQ(ModelBytes(m), c.payload);
        // Marks a confirmation nothing has been sent for yet; the sequencer clears it when it
        // sends, as OnePairPerClickWithoutContinuous checks.
        EXPECT_TRUE(m.NewConfirmation);
    }
}

// The embedded frame is built anew for each pair, from the target list and the control texts as
// they stand at that moment, not as they stood at Confirm.
TEST(ComposerPayload, EmbeddedFrameFollowsEachPairAndTheEdits)
{
    TComposerModel m = ThreePairs();
    m.Kind = TPayloadKind::EmbeddedFrame;
    ASSERT_TRUE(m.Confirm());
    ASSERT_EQ(m.PairCount, 3);
    // Targets is flat, two entries a pair: the meter the command goes to at 2*i, the meter to be
    // read at 2*i+1. A row without a read address has its own address in both.
    EXPECT_EQ(m.Targets, (std::vector<std::string>{"000000000001", "000000000001", "000000000002",
                                                   "000000000012", "000000000003", "000000000003"}));
    // Pair 1 takes Targets[3], 000000000012, so the first address byte after the leading 68 is 12.
    ASSERT_TRUE(m.BuildFrameFor(1));
    EXPECT_EQ(m.Payload[1], 0x12);
    // Changed after Confirm on purpose: the outer control must reach ControlCode and the inner one
    // byte 8 of the frame without a second confirmation.
    m.ControlText = "11";
    m.InnerControlText = "1F";
    ASSERT_TRUE(m.BuildFrameFor(2));
    EXPECT_EQ(m.ControlCode, 0x11);
    EXPECT_EQ(m.Payload[1], 0x03);
    EXPECT_EQ(m.Payload[8], 0x1F);

    // A short read address from a list file: the missing high bytes are zeros, not stale ones.
    m.Targets[1] = "345";
    ASSERT_TRUE(m.BuildFrameFor(0));
    EXPECT_EQ(std::vector<std::uint8_t>(m.Payload + 1, m.Payload + 7),
              (std::vector<std::uint8_t>{0x45, 0x03, 0, 0, 0, 0}));
    std::uint8_t target[6];
    m.Targets[0] = "7";
    // The outer address is padded the same way: "7" becomes 07 and five zero bytes, whatever the
    // array held before the call.
    ASSERT_TRUE(m.TargetAddress(0, target));
    EXPECT_EQ(std::vector<std::uint8_t>(target, target + 6),
              (std::vector<std::uint8_t>{0x07, 0, 0, 0, 0, 0}));
    // Pairs count from 0, so with three of them index 3 is the first one past the end and is
    // refused.
    EXPECT_FALSE(m.BuildFrameFor(3));
}

// A row makes a pair when it is marked "是" and has an address. A read address alone is not enough,
// as the second row shows, and the empty row at the end is passed over.
TEST(ComposerPayload, PairsSkipUnselectedAndEmptyRows)
{
    TComposerModel m;
    m.Rows = {{"000000000001", "否", ""}, {"", "是", "000000000009"}, {"000000000003", "是", ""}, {}};
    ASSERT_TRUE(m.Confirm());
    EXPECT_EQ(m.PairCount, 1);
    EXPECT_EQ(m.Targets, (std::vector<std::string>{"000000000003", "000000000003"}));

    TComposerModel none;
    none.Rows = {{"000000000001", "否", ""}};
    // Confirming an empty choice succeeds but leaves NewConfirmation false. The sequencer depends
    // on the difference: unconfirmed gives "命令帧未组好", confirmed with no pairs gives "没有选择目的表".
    ASSERT_TRUE(none.Confirm());
    EXPECT_TRUE(none.Confirmed);
    EXPECT_EQ(none.PairCount, 0);
    EXPECT_FALSE(none.NewConfirmation);

    m.Cancel();
    EXPECT_FALSE(m.Confirmed);
    EXPECT_EQ(m.PairCount, 0);
}

// A payload holds at most 255 bytes. The embedded frame spends 12 of them around its data (two 68,
// six address bytes, control, length, check byte, 16), which leaves 243: 243+12 = 255 fits, 244+12
// = 256 does not.
TEST(ComposerPayload, TextsThatDoNotFitAreRefused)
{
    // Gives n bytes of 11 parted by single blanks, with none at the end: 3 gives "11 11 11".
    auto bytesText = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += i ? " 11" : "11";
        return text;
    };
    struct Case {
        TPayloadKind kind;
        int bytes;
        bool fits;
    };
    const Case cases[] = {
        {TPayloadKind::Custom, 255, true},       {TPayloadKind::Custom, 256, false},
        {TPayloadKind::Identifier, 255, true},   {TPayloadKind::Identifier, 300, false},
        {TPayloadKind::EmbeddedFrame, 243, true}, {TPayloadKind::EmbeddedFrame, 244, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        ComposerRecorder recorder;
        TComposerModel m(&recorder);
        m.Rows = {{"000000000001", "是", ""}};
        m.Kind = c.kind;
        // All three texts get the same length, yet 255 custom bytes pass although 255 inner bytes
        // would not: the text of the chosen kind is the one that counts.
        m.CustomDataText = m.IdentifierText = m.InnerDataText = bytesText(c.bytes);
        EXPECT_EQ(m.Confirm(), c.fits);
        EXPECT_EQ(m.Confirmed, c.fits);
        // A refusal is told once and leaves the model unconfirmed; a text that fits is confirmed
        // without a message.
        EXPECT_EQ(recorder.Messages.size(), c.fits ? 0u : 1u);
        if (c.fits) {
            EXPECT_EQ(m.PayloadLength, c.kind == TPayloadKind::EmbeddedFrame ? 255 : c.bytes);
        }
    }

    EventRepFrame record;
    // A length left from before, to show that a text taken sets it anew: "68 11" makes it 2.
    record.Len = 3;
    std::string error;
    EXPECT_TRUE(SetEventRepFromText("68 11", record, error));
    EXPECT_EQ(record.Len, 2);
    EXPECT_EQ(record.Data[1], 0x11);
    // A refused text leaves the record's length at 2 and gives its reason in the error string; the
    // caller can keep using the record it had.
    EXPECT_FALSE(SetEventRepFromText(bytesText(256), record, error));
    EXPECT_EQ(record.Len, 2);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(SetEventRepFromText(bytesText(255), record, error));
    EXPECT_EQ(record.Len, 255);
}

// Loading replaces the list as a whole or, when a line is no meter number, leaves it untouched.
TEST(ComposerList, ListTextIsTrimmedPaddedAndChecked)
{
    ComposerRecorder recorder;
    TComposerModel m(&recorder);
    m.Rows = {{"000000000009", "是", ""}};
    // Four lines give three rows: blanks around a number are cut, the empty line is skipped, 123
    // is padded to twelve digits and the digit A is accepted. The row that stood there before is
    // gone.
    ASSERT_TRUE(m.LoadListText("  000000000001 \r\n\r\n123\n00000000000A\n"));
    ASSERT_EQ(m.Rows.size(), 3u);
    EXPECT_EQ(m.Rows[1].Address, "000000000123");
    EXPECT_EQ(m.Rows[1].Selected, "是");
    EXPECT_EQ(m.Rows[1].ReadAddress, "");

    EXPECT_FALSE(m.LoadListText("000000000001\n\n12 34\n"));
    ASSERT_EQ(recorder.Messages.size(), 1u);
    EXPECT_NE(recorder.Messages[0].find("第3行"), std::string::npos);
    EXPECT_EQ(m.Rows.size(), 3u);
    // Thirteen digits are one too many; a long number is refused, not cut.
    EXPECT_FALSE(m.LoadListText("1234567890123\n"));

    // An empty text is a valid list of no meters, and it clears the rows.
    ASSERT_TRUE(m.LoadListText(""));
    EXPECT_TRUE(m.Rows.empty());
}

TEST(ComposerList, RowEditing)
{
    TComposerModel m;
    m.Rows = {{"000000000001", "是", "x"}, {}};  // as after loading one row from the settings
    // The new row goes in before the empty row at the end, which moves from index 1 to 2. Rows
    // without an address stay last this way.
    m.AddRow("000000000002", true);
    ASSERT_EQ(m.Rows.size(), 3u);
    EXPECT_EQ(m.Rows[1].Address, "000000000002");
    EXPECT_TRUE(m.Rows[2].Address.empty());
    // An empty address adds nothing, or the list would gain a second empty row.
    m.AddRow("", true);
    EXPECT_EQ(m.Rows.size(), 3u);

    m.SelectedRow = 0;
    m.SetReadAddress("000000000099", "000000000001");
    EXPECT_EQ(m.Rows[0].ReadAddress, "000000000099");
    // With an empty second argument the call changes nothing: the read address stays 99.
    m.SetReadAddress("000000000098", "");
    EXPECT_EQ(m.Rows[0].ReadAddress, "000000000099");
    m.ToggleRow(0);
    EXPECT_EQ(m.Rows[0].Selected, "否");
    // The empty row has no mark to switch and must not get one.
    m.ToggleRow(2);
    EXPECT_EQ(m.Rows[2].Selected, "");
    m.SelectAll(true);
    EXPECT_EQ(m.Rows[0].Selected, "是");
    // A new address drops the read address, which belonged to the meter that stood in the row
    // before.
    m.EditRow("000000000005");
    EXPECT_EQ(m.Rows[0].Address, "000000000005");
    EXPECT_EQ(m.Rows[0].ReadAddress, "");

    TComposerModel one;
    one.Rows = {{"000000000001", "是", ""}};
    one.SelectedRow = 0;
    // Deleting the sole row leaves a list without even the empty row; the next AddRow must cope
    // with having nothing to insert before.
    one.DeleteRow();
    EXPECT_TRUE(one.Rows.empty());
    one.AddRow("000000000007", true);
    ASSERT_EQ(one.Rows.size(), 1u);
    EXPECT_EQ(one.Rows[0].Address, "000000000007");
}

// --- the sending sequence --------------------------------------------------------------------

TEST(ComposerSequence, ClicksBeforeAnythingIsComposed)
{
    // The first click opens the composer instead of sending, and the second, with the window open,
    // complains that nothing was confirmed. Which of these happens depends on WindowOpen and
    // Confirmed in the model.
    TComposerModel m;
    FakeLink link;
    TCommandSequencer seq(m, link);
    seq.SendButtonClick();
    EXPECT_TRUE(link.ComposerShown);
    EXPECT_TRUE(m.WindowOpen);
    EXPECT_EQ(link.Caption, "准备发送");
    seq.SendButtonClick();
    EXPECT_EQ(link.Messages, (std::vector<std::string>{"命令帧未组好"}));
    m.Confirm();  // no rows
    seq.SendButtonClick();
    EXPECT_EQ(link.Messages.back(), "没有选择目的表");
    EXPECT_TRUE(link.Commands.empty());
}

TEST(ComposerSequence, OnePairPerClickWithoutContinuous)
{
    TComposerModel m = ThreePairs();
    // Set by hand in place of the dialog; otherwise the first click would open the composer and
    // send nothing.
    m.WindowOpen = true;
    ASSERT_TRUE(m.Confirm());
    FakeLink link;
    TCommandSequencer seq(m, link);
    for (int i = 0; i < 3; ++i) {
        seq.SendButtonClick();
        // The button stays disabled from the sending until the answer has been handled, so one
        // click cannot overtake the answer to another.
        EXPECT_FALSE(link.ButtonEnabled);
        seq.AnswerHandled();
        EXPECT_TRUE(link.ButtonEnabled);
    }
    EXPECT_EQ(link.TimerStarts, 0);
    ASSERT_EQ(link.Commands.size(), 3u);
    EXPECT_EQ(link.Commands[2].Target, (std::vector<std::uint8_t>{3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(link.Commands[0].Control, 0x01);
    EXPECT_EQ(link.Commands[0].Payload, (std::vector<std::uint8_t>{0x43, 0xC3}));
    EXPECT_FALSE(m.NewConfirmation);

    // The click after the last pair sends nothing: it reports the end and goes back to the start,
    // which is why the click after it reaches meter 1 again.
    seq.SendButtonClick();
    EXPECT_EQ(link.Messages, (std::vector<std::string>{"所选电表都已抄读"}));
    EXPECT_EQ(link.Commands.size(), 3u);
    seq.SendButtonClick();  // and round again from the first pair
    ASSERT_EQ(link.Commands.size(), 4u);
    EXPECT_EQ(link.Commands[3].Target[0], 1);
}

TEST(ComposerSequence, ContinuousSendingStopsAtTheEndOfTheList)
{
    TComposerModel m = ThreePairs();
    m.WindowOpen = true;
    m.Kind = TPayloadKind::EmbeddedFrame;
    ASSERT_TRUE(m.Confirm());
    FakeLink link;
    link.Continuous = true;
    TCommandSequencer seq(m, link);

    seq.SendButtonClick();
    EXPECT_TRUE(seq.ContinuousSending);
    EXPECT_EQ(link.Caption, "取消发送");
    // The click sent pair 0, so the timers after answers one and two send pairs 1 and 2. The timer
    // after the third finds the list finished and ends the run: three timer starts, but three
    // commands in all, not four.
    for (int answer = 0; answer < 3; ++answer) {
        seq.AnswerHandled();
        EXPECT_EQ(link.TimerStarts, answer + 1);
        seq.NextMeterTimer();
    }
    ASSERT_EQ(link.Commands.size(), 3u);
    EXPECT_EQ(link.Commands[1].Payload[1], 0x12);  // pair 1 reads 000000000012
    EXPECT_EQ(link.Messages, (std::vector<std::string>{"所选电表都已抄读"}));
    EXPECT_FALSE(seq.ContinuousSending);
    EXPECT_EQ(link.Caption, "准备发送");

    // Nothing more goes out by itself; the next click starts at the first pair.
    seq.NextMeterTimer();
    EXPECT_EQ(link.Commands.size(), 3u);
    seq.SendButtonClick();
    ASSERT_EQ(link.Commands.size(), 4u);
    EXPECT_EQ(link.Commands[3].Target[0], 1);
}

TEST(ComposerSequence, ButtonStopsContinuousAndForcedCancelRestarts)
{
    TComposerModel m = ThreePairs();
    m.WindowOpen = true;
    ASSERT_TRUE(m.Confirm());
    FakeLink link;
    link.Continuous = true;
    TCommandSequencer seq(m, link);
    seq.SendButtonClick();
    // During continuous sending the same button cancels: this click sends nothing and sets
    // NextTarget back to 0, so the command count below stays at 1.
    seq.SendButtonClick();  // "取消发送"
    EXPECT_FALSE(seq.ContinuousSending);
    EXPECT_EQ(seq.NextTarget, 0);
    EXPECT_EQ(link.Caption, "准备发送");
    seq.NextMeterTimer();  // a timer still pending sends nothing
    EXPECT_EQ(link.Commands.size(), 1u);

    link.Continuous = false;
    seq.SendButtonClick();
    seq.SendButtonClick();  // no answer came: the button stays disabled
    EXPECT_FALSE(link.ButtonEnabled);
    // The way out when no answer comes: it enables the button again and goes back to the first
    // pair.
    seq.ForceCancel();
    EXPECT_TRUE(link.ButtonEnabled);
    EXPECT_EQ(seq.NextTarget, 0);
}

TEST(ComposerSequence, StrayBurstsAndRefusals)
{
    TComposerModel m = ThreePairs();
    m.WindowOpen = true;
    ASSERT_TRUE(m.Confirm());
    FakeLink link;
    TCommandSequencer seq(m, link);
    // Before the first command there is no sequence to move on, so neither event may start the
    // timer.
    seq.StrayBurst();  // nothing sent yet
    seq.RefusedRequest();
    EXPECT_EQ(link.TimerStarts, 0);

    seq.SendButtonClick();  // one pair, not continuous
    // Without continuous sending the next pair waits for the operator's click, so a burst starts
    // no timer here.
    seq.StrayBurst();
    EXPECT_EQ(link.TimerStarts, 0);

    link.Continuous = true;
    seq.SendButtonClick();
    seq.StrayBurst();  // no answer, but continuous sending moves on
    EXPECT_EQ(link.TimerStarts, 1);
    seq.NextMeterTimer();
    // Two clicks and one timer: the burst took the place of the missing answer to the second
    // command.
    EXPECT_EQ(link.Commands.size(), 3u);

    // The composer cancelled under a running list: sending stops instead of reading stale rows.
    seq.NextTarget = 1;
    m.Cancel();
    seq.NextMeterTimer();
    EXPECT_FALSE(seq.ContinuousSending);
    EXPECT_EQ(link.Commands.size(), 3u);
}

// --- the window ---------------------------------------------------------------------------

TEST(ComposerWindow, GridEditingAndSettingsRoundTrip)
{
    // Widgets need the application object, so this stands before the first form in each window
    // test.
    EnsureDialogsApp();
    const std::string ini = FreshIniPath("composer.ini");
    {
        // The form gets its own settings file and ends with this block; the checks below read what
        // its closing left in the file, not its live state.
        TFrmSend form(nullptr, ini);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("命令发送"));
        EXPECT_EQ(form.StringGrid1->rowCount(), 1);  // one empty row
        form.EditBh->setText("1");
        // Entering the number pads it to twelve digits and adds it to the list as well: with the
        // two added by button, the grid has three meters and the empty row, four in all.
        form.EditBhEnter();
        EXPECT_EQ(form.EditBh->text(), QStringLiteral("000000000001"));
        form.EditBh->setText("000000000002");
        form.BitBtnMeterAddClick();
        form.EditBh->setText("000000000003");
        form.BitBtnMeterAddClick();
        ASSERT_EQ(form.StringGrid1->rowCount(), 4);
        EXPECT_EQ(form.StringGrid1->item(1, 0)->text(), QStringLiteral("000000000002"));
        EXPECT_EQ(form.StringGrid1->item(1, 1)->text(), QStringLiteral("是"));

        // The current cell picks the row the following edits act on; here the second meter.
        form.StringGrid1->setCurrentCell(1, 0);
        form.EditBh1->setText("12");
        form.EditBh1Enter();
        EXPECT_EQ(form.StringGrid1->item(1, 2)->text(), QStringLiteral("000000000012"));
        form.StringGrid1DblClick();
        EXPECT_EQ(form.StringGrid1->item(1, 1)->text(), QStringLiteral("否"));
        form.N1Click();
        EXPECT_EQ(form.StringGrid1->item(1, 1)->text(), QStringLiteral("是"));
        form.N2Click();
        EXPECT_EQ(form.StringGrid1->item(0, 1)->text(), QStringLiteral("否"));
        form.N1Click();
        form.show();
        form.close();
        EXPECT_FALSE(form.WindowOpen);
    }
    rtl::TIniFile file(ini);
    // Three, not four: the empty row is not saved.
    EXPECT_EQ(file.ReadInteger("命令帧信息", "电表数量", -1), 3);
    EXPECT_EQ(file.ReadString("命令帧信息", "通信表号3", ""), "000000000003");
    EXPECT_EQ(file.ReadString("命令帧信息", "抄读表号2", "?"), "000000000012");
    // The default "?" would come back for a missing key. The empty string shows that a row without
    // a read address saves the key with nothing in it.
    EXPECT_EQ(file.ReadString("命令帧信息", "抄读表号1", "?"), "");

    TFrmSend again(nullptr, ini);
    ASSERT_EQ(again.StringGrid1->rowCount(), 4);
    EXPECT_EQ(again.StringGrid1->item(1, 2)->text(), QStringLiteral("000000000012"));
    again.StringGrid1->setCurrentCell(1, 0);
    // Deleting row 1 moves 000000000003 up into it, and the edit below then acts on that same row
    // without a new selection.
    again.BitBtnMeterDelClick();
    ASSERT_EQ(again.StringGrid1->rowCount(), 3);
    EXPECT_EQ(again.StringGrid1->item(1, 0)->text(), QStringLiteral("000000000003"));
    again.EditBh->setText("000000000008");
    again.BitBtnMeterEditClick();
    EXPECT_EQ(again.StringGrid1->item(1, 0)->text(), QStringLiteral("000000000008"));
}

TEST(ComposerWindow, ListFileConfirmAndKinds)
{
    EnsureDialogsApp();
    TFrmSend form;
    std::vector<std::string> messages;
    form.OnMessage = [&](const std::string& m) { messages.push_back(m); };

    const std::string list = FreshIniPath("meters.txt");
    std::ofstream(list, std::ios::binary) << "000000000011\r\n22\r\n\r\n";
    form.OpenListFile(list);
    // Loading a file adds no empty row after the list, unlike the start from settings, so two
    // meters make two rows.
    ASSERT_EQ(form.StringGrid1->rowCount(), 2);
    EXPECT_EQ(form.StringGrid1->item(1, 0)->text(), QStringLiteral("000000000022"));
    std::ofstream(list, std::ios::binary) << rtl::Utf8ToGbk("000000000011\r\n表号\r\n");
    form.OpenListFile(list);
    // The line that is no number refuses the whole file: one message, and the two rows loaded
    // before stay.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(form.StringGrid1->rowCount(), 2);

    EXPECT_TRUE(form.EditBiaozhi->isEnabled());
    EXPECT_FALSE(form.EditData1->isEnabled());
    form.RadioButton2Click();
    EXPECT_FALSE(form.EditBiaozhi->isEnabled());
    EXPECT_TRUE(form.EditBh1->isEnabled());
    EXPECT_TRUE(form.EditData1->isEnabled());
    form.RadioButton1Click();
    form.Ck07Click();
    EXPECT_EQ(form.EditBiaozhi->text(), QStringLiteral("00 01 00 00"));
    // The edit and the model's text have to change together, since Confirm works from the model's
    // text.
    EXPECT_EQ(form.IdentifierText, "00 01 00 00");

    form.Edit6->setText("11");
    form.BitBtn2Click();
    EXPECT_TRUE(form.Confirmed);
    EXPECT_EQ(form.PairCount, 2);
    EXPECT_EQ(form.ControlCode, 0x11);
    // While confirmed, the fields are locked so that what is shown matches what will be sent;
    // cancelling opens them again.
    EXPECT_FALSE(form.BitBtn2->isEnabled());
    EXPECT_FALSE(form.RadioButton3->isEnabled());
    form.BitBtn3Click();
    EXPECT_TRUE(form.BitBtn2->isEnabled());
    EXPECT_FALSE(form.Confirmed);
}

TEST(ComposerWindow, HexEditsTypePairsAndTakeBackspaceAndPaste)
{
    EnsureDialogsApp();
    TFrmSend form;
    form.show();
    form.RadioButton3Click();
    form.EditData2->clear();
    form.EditData2->setFocus();
    TypeKeys(form.EditData2, "681g1");
    // The g is dropped, and the blank comes in with the digit that starts the next pair, so none
    // trails after the last one.
    EXPECT_EQ(form.EditData2->text(), QStringLiteral("68 11"));
    PressKey(form.EditData2, Qt::Key_Backspace, QStringLiteral("\b"));
    PressKey(form.EditData2, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(form.EditData2->text(), QStringLiteral("68 "));
    // Backspace takes one character at a time, the blank included; it is not put back by itself
    // after a deletion.
    PressKey(form.EditData2, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(form.EditData2->text(), QStringLiteral("68"));
    auto* filter = form.EditData2->findChild<TEditKeyFilter*>();
    ASSERT_NE(filter, nullptr);
    // Pasting filters as typing does: from "1 6, zz" the digits 1 and 6 remain, and the blank
    // before the new pair is put in by the filter.
    filter->Paste(QStringLiteral("1 6, zz"));
    EXPECT_EQ(form.EditData2->text(), QStringLiteral("68 16"));
    EXPECT_EQ(form.CustomDataText, "68 16");

    form.EditBh->clear();
    TypeKeys(form.EditBh, "12a3");
    // The number edit refuses a typed letter, although a list file may bring one in, as
    // 00000000000A does in the list test.
    EXPECT_EQ(form.EditBh->text(), QStringLiteral("123"));
}

// A count in the settings is trusted only as far as the grid holds rows: a huge one starts at
// once with the rows the grid takes; a negative one with none.
TEST(ComposerSettings, AbsurdMeterCountsAreBounded)
{
    EnsureDialogsApp();
    const std::string ini = FreshIniPath("composer-count.ini");
    struct Case { const char* Count; int Rows; };
    for (const Case c : {Case{"2147483647", TComposerModel::kMaxRows}, Case{"-5", 0}, Case{"x", 0}, Case{"2", 2}}) {
        SCOPED_TRACE(c.Count);
        std::ofstream(ini, std::ios::binary) << rtl::Utf8ToGbk(std::string("[命令帧信息]\r\n电表数量=") + c.Count
                                                              + "\r\n通信表号2=000000000007\r\n");
        TFrmSend form(nullptr, ini);
        EXPECT_EQ(form.StringGrid1->rowCount(), c.Rows + 1);  // and the empty row
        EXPECT_EQ(static_cast<int>(form.Rows.size()), c.Rows + 1);
        // The file holds no first number, so row 1 takes its own number, "1", unpadded; the second
        // key is there and is kept.
        if (c.Rows >= 2) {
            EXPECT_EQ(form.Rows[0].Address, "1");
            EXPECT_EQ(form.Rows[1].Address, "000000000007");
        }
    }
}

// A meter number in the settings that is no number of up to twelve hexadecimal digits (a file
// edited by hand or by another program) stands as a number missing there does: the row's own
// number, as the list shows it and the command goes to it. It used to stand in the list as written,
// and the command went to an address made of its digits and zeros, which nobody had typed. An empty
// communication number is none either; an empty read number is what a row without one saves.
TEST(ComposerSettings, ANumberThatIsNoMeterNumberTakesTheRowsNumber)
{
    EnsureDialogsApp();
    const std::string ini = FreshIniPath("composer-numbers.ini");
    struct Case { const char* Stored; const char* Shown; const char* ReadShown = nullptr; };
    // The same text is stored for both numbers. A null ReadShown means both show alike; the empty
    // text is the one case where they part, "1" for the communication number and nothing for the
    // read number.
    const Case cases[] = {
        {"电表zz", "1"}, {"12 34", "1"}, {"1234567890123", "1"}, {"0x12", "1"}, {"-5", "1"},
        {" 00000000000a ", "00000000000a"}, {"777", "777"}, {"", "1", ""},
    };
    for (const Case c : cases) {
        SCOPED_TRACE(c.Stored);
        std::ofstream(ini, std::ios::binary) << rtl::Utf8ToGbk(std::string("[命令帧信息]\r\n电表数量=1\r\n通信表号1=") + c.Stored +
                                                              "\r\n抄读表号1=" + c.Stored + "\r\n");
        TFrmSend form(nullptr, ini);
        ASSERT_EQ(form.StringGrid1->rowCount(), 2);
        EXPECT_EQ(form.StringGrid1->item(0, 0)->text().toStdString(), c.Shown);
        EXPECT_EQ(form.StringGrid1->item(0, 2)->text().toStdString(), c.ReadShown ? c.ReadShown : c.Shown);
        ASSERT_TRUE(form.Confirm());
        std::uint8_t sent[6] = {}, shown[6] = {};
        ASSERT_TRUE(form.TargetAddress(0, sent));
        const std::string shownText = c.Shown;
        // Builds the expected address from the number shown: "1" is padded to 000000000001 and
        // reversed to 01 and five zero bytes, which must equal what the command is sent to.
        HexToBytesReversed(std::string(12 - shownText.size(), '0') + shownText, shown, 6);
        EXPECT_EQ(std::vector<std::uint8_t>(sent, sent + 6), std::vector<std::uint8_t>(shown, shown + 6));
    }
}
