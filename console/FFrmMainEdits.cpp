// The meter parameter edits of "自定义数据" and the switches of the window: each edit writes its
// field when the focus leaves it; the display switches are one group with one state function.
#include "console/FFrmMain.h"

#include "console/FFrmMainConvert.h"
#include "console/CommandSequencer.h"
#include "console/ComposerModel.h"
#include "console/EditKeyFilter.h"
#include "console/FDlgKwhInput.h"
#include "console/SerialLink.h"

#include <QCheckBox>
#include <QLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Pads the edit's text to its width, shows it and returns it.
std::string PadEdit(QLineEdit* edit)
{
    // The width belongs to the edit and can change at run time: DoCheckRule switches the first
    // status edit between 2 and 4 characters.
    const std::string text = panel::PadZeros(edit->text().toStdString(), FieldLength(edit));
    edit->setText(QString::fromStdString(text));
    return text;
}

// Shows the normalised text and stores that same text, so the edit and the field agree. "12.5" is
// shown as "000012.50" before AmountBytes drops the point at its fixed place.
std::string NormaliseAmountEdit(QLineEdit* edit, std::uint8_t field[4])
{
    const std::string text = panel::NormaliseAmount(edit->text().toStdString());
    edit->setText(QString::fromStdString(text));
    panel::AmountBytes(text, field);
    return text;
}

} // namespace

void TFrmMain::EditTimeBeginExit(int entry)
{
    // The argument is evaluated first, so an entry outside the container throws in at() before
    // ApplyTimeBegin can check its range.
    panel::ApplyTimeBegin(*Meter, entry, PadEdit(EditTimeBegin.at(static_cast<std::size_t>(entry))));
}

// In these one-line handlers PadEdit runs first, as an argument: the edit is already showing the
// padded text when the same text is written to the meter.
void TFrmMain::EditRroExit() { panel::ApplyWord(Meter->ProgramCount, PadEdit(EditRro)); }
void TFrmMain::EditMaxClearExit() { panel::ApplyWord(Meter->DemandClearCount, PadEdit(EditMaxClear)); }
void TFrmMain::EditAutoReadExit() { panel::ApplyWord(Meter->ReadingDay, PadEdit(EditAutoRead)); }
void TFrmMain::EdiMonthExit() { NormaliseAmountEdit(EdiMonth, Meter->HourFreezeValue); }
void TFrmMain::EditMoneyExit() { NormaliseAmountEdit(EditMoney, Meter->Money); }
void TFrmMain::EditMoney2Exit() { NormaliseAmountEdit(EditMoney2, Meter->OverdraftMoney); }

void TFrmMain::EditStaRun1Exit()
{
    // The checked protocol decides the target: one status byte under the 1997 rule, otherwise word
    // 0. The edit's width is matched to this in DoCheckRule.
    panel::ApplyStatusRun1(*Meter, Rule97645->isChecked(), PadEdit(EditStaRun[0]));
}

void TFrmMain::EditStaRunExit(int word)
{
    // Word 0 is refused because it belongs to EditStaRun1Exit, where the target depends on the
    // protocol.
    if (word < 1 || word > 6)
        return;
    panel::ApplyWord(Meter->RunStatusWords[word], PadEdit(EditStaRun[static_cast<std::size_t>(word)]));
}

void TFrmMain::EditStaGridExit() { panel::ApplyByte(Meter->GridStatus, PadEdit(EditStaGrid)); }
void TFrmMain::EditStaWeekExit() { panel::ApplyByte(Meter->WeekRestStatus, PadEdit(EditStaWeek)); }
void TFrmMain::EditStaSelfExit() { panel::ApplyWord(Meter->SelfCheckStatus, PadEdit(EditStaSelf)); }
void TFrmMain::EditEventFlagExit() { panel::ApplyWord(Meter->EventFlags, PadEdit(EditEventFlag)); }

void TFrmMain::EditKaiNumExit()
{
    // The text is set twice: PadEdit shows the padded input, then the returned text replaces it,
    // which differs only when the count was cut to 50.
    EditKaiNum->setText(QString::fromStdString(panel::ApplyBoxOpenCount(*Meter, PadEdit(EditKaiNum))));
}

void TFrmMain::CheckBox2Click()
{
    // CustomDataShown is the state and the box is set from it, so both agree whatever the click
    // did to the check mark.
    CustomDataShown = !CustomDataShown;
    CheckBox2->setChecked(CustomDataShown);
    GroupBox23->setVisible(CustomDataShown);
    Panel8->setFixedHeight(CustomDataShown ? 240 : 110);
    // The layouts take the new panel height first; otherwise the window's minimum still holds
    // the taller panel and the smaller height is refused.
    centralWidget()->layout()->activate();
    layout()->activate();
    // The window changes by the same 130 pixels as the panel (817 - 687 and 240 - 110); change
    // both pairs together.
    resize(width(), CustomDataShown ? 817 : 687);
}

void TFrmMain::BtnPauseClick()
{
    // The caption names what the next click will do, not the present state, so it changes together
    // with Running.
    if (Meter->Running) {
        BtnPause->setText(QString::fromUtf8("启动电表"));
        Meter->Running = false;
    } else {
        BtnPause->setText(QString::fromUtf8("暂停电表"));
        Meter->Running = true;
    }
}

std::optional<std::string> TFrmMain::AskEnergy(const std::string& caption, const std::string& text)
{
    // When AskKwhText is set it answers in place of the modal dialog. Either way an empty optional
    // means cancelled, which callers must tell apart from an entered text.
    if (AskKwhText)
        return AskKwhText(caption, text);
    TDlgKwhInput dialog(this, IniPath());
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.edtIn->setText(QString::fromStdString(text));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetKwhText();
}

void TFrmMain::TmiSetSecClick()
{
    // Cancelling is not neutral here: it switches the fixed rate off. On acceptance the rate is
    // set before the flag that puts it to use.
    if (const auto digits = AskEnergy("每秒走字", "000000.01")) {
        Meter->SetFixedRate(*digits);
        Meter->FixedRateRunning = true;
    } else {
        Meter->FixedRateRunning = false;
    }
}

void TFrmMain::TmiSetDiduClick()
{
    if (const auto digits = AskEnergy("电表示数", "123456.78"))
        Meter->SetTotalEnergy(*digits);
    // Runs after a cancel too; in that case the total energy has not been changed here.
    ShowEnergy();
}

void TFrmMain::Cbx3or1Click()
{
    Meter->SinglePhase = !Meter->SinglePhase;
    Cbx3or1->setChecked(Meter->SinglePhase);
    // Only the boxes of the second and third phase are disabled; this writes nothing to those
    // phases' values in the meter.
    for (int p = 1; p < 3; ++p)
        for (QComboBox* box : {CbbxVolt[p], CbbxAmp[p], CbbxJdu[p]})
            box->setEnabled(!Meter->SinglePhase);
}

namespace {
// Maps the radio buttons to the protocol number: 0 for 1997, 1 for 2007, 2 for Shanghai, 3 when
// none of these is checked. DoCheckRule relies on the two 645 protocols being 0 and 1.
std::uint8_t CheckedProtocol(const TFrmMain& w)
{
    if (w.Rule97645->isChecked())
        return 0;
    if (w.Rule07645->isChecked())
        return 1;
    if (w.RuleShanghai->isChecked())
        return 2;
    return 3;
}
} // namespace

void TFrmMain::PmiCheckNoClick()
{
    Meter->ProtocolLocked = !Meter->ProtocolLocked;
    PmiCheckNo->setChecked(Meter->ProtocolLocked);
    // Locking and unlocking both set the protocol of the checked radio button again, after the
    // lock flag has changed.
    Meter->SetProtocol(CheckedProtocol(*this));
}

void TFrmMain::DoCheckRule()
{
    const std::uint8_t protocol = CheckedProtocol(*this);
    Core->DoCheckRule(protocol);  // protocol, highest tariff (2007), total energy 0
    if (protocol <= 1) {
        SetToolVisible(ToolButtonBh, true);
        EdiMonth->setEnabled(true);
        const bool is2007 = protocol == 1;
        // The width must fit what ApplyStatusRun1 writes: two characters for the 1997 byte, four
        // for the 2007 word.
        SetFieldLength(EditStaRun[0], is2007 ? 4 : 2);
        EditStaRun[0]->setText(QString::fromUtf8(is2007 ? "0000" : "00"));
        EditStaGrid->setEnabled(!is2007);
        for (int i = 1; i < 7; ++i)
            EditStaRun[static_cast<std::size_t>(i)]->setEnabled(is2007);
        EditStaSelf->setEnabled(is2007);
    } else {
        SetToolVisible(ToolButtonBh, false);
        EdiMonth->setEnabled(false);
    }
    // Must come after Core->DoCheckRule, which sets the total energy to 0; earlier, the old figure
    // would stay on show.
    ShowEnergy();
}

// One state function for "645显示", "Daltrex显示", "Daltrex不解析" and "延时设置": the click of one
// box and the clicks it causes on the others end in these states.
void TFrmMain::DisplaySwitchClick(TDisplaySwitch which)
{
    TConsoleOptions& o = Core->Options;
    switch (which) {
    case TDisplaySwitch::Show645:
        // The 645 and carrier displays exclude each other: either can be switched only while the
        // other is off. A refused click changes no option and does not reset the receiver.
        if (!o.ShowCarrier) {
            o.Show645 = !o.Show645;
            CheckDelay->setEnabled(o.Show645);
            // A disabled box could no longer be unchecked by the user, so the delay is ended along
            // with the display it depends on.
            if (!o.Show645 && CheckDelay->isChecked()) {
                CheckDelay->setChecked(false);
                Core->DelayOn = false;  // what unchecking "延时设置" does
            }
            ResetReceiverForDisplay();
        }
        break;
    case TDisplaySwitch::Carrier:
        if (!o.Show645) {
            o.ShowCarrier = !o.ShowCarrier;
            o.CarrierRaw = o.ShowCarrier;  // the carrier display starts raw
            ResetReceiverForDisplay();
        }
        break;
    case TDisplaySwitch::CarrierRaw:
        if (o.ShowCarrier && !o.Show645) {
            o.CarrierRaw = !o.CarrierRaw;
            ResetReceiverForDisplay();
        }
        break;
    }
    // Qt has already flipped the clicked box, even when the change was refused above, so the check
    // marks are set again from the options.
    ShowDisplaySwitches();
    ShowCarrierPages(true);
}

// What the carrier display captures goes to the listening pages: while it is on, they stand
// beside the operation log, or the switch would seem to do nothing.
void TFrmMain::ShowCarrierPages(bool activate)
{
    if (ListenMode())
        return;
    const bool carrier = Core->Options.ShowCarrier;
    // Read before ShowTab changes it: the page comes to the front only when it newly appears, so
    // switching raw mode does not pull the user away from another page.
    const bool wasShown = IsTabShown(TabSheet5);
    ShowTab(TabSheet3, carrier);
    ShowTab(TabSheet5, carrier);
    if (activate && carrier && !wasShown)
        PageControl1->setCurrentWidget(TabSheet5);
}

void TFrmMain::ShowDisplaySwitches()
{
    const TConsoleOptions& o = Core->Options;
    Check645Show->setChecked(o.Show645);
    CheckAbandon->setChecked(o.ShowCarrier);
    // The raw mark needs the carrier display as well, so a CarrierRaw left set on its own does not
    // show.
    CheckTopFast->setChecked(o.ShowCarrier && o.CarrierRaw);
}

void TFrmMain::ResetReceiverForDisplay()
{
    // Callers change the options first. Input gathered under the old display is then dropped, so
    // it cannot be joined to what arrives next, and ReadsAtOnce is asked under the new settings.
    Core->Assembler.Reset();
    Link->Comm().SetInputLen(0);
    Link->Comm().ClearInBuffer();
    Link->Receiver().SetImmediate(Core->ReadsAtOnce());
}

void TFrmMain::LayoutListenPages()
{
    const int width = PageControl1->width();
    const int third = PageControl1->height() / 3;
    for (int page = 0; page < 2; ++page) {
        auto& memos = page == 0 ? MemoL : MemoB;
        auto& labels = page == 0 ? LabelL : LabelB;
        int top = 2;
        for (int i = 0; i < 3; ++i) {
            labels[i]->move(0, top);
            // The first two memos give up 15 pixels to their label. With a height of 300 the
            // labels stand at 2, 104 and 206.
            const int height = i < 2 ? third - 15 : third;
            memos[i]->setGeometry(0, top + 15, width, height);
            top += 15 + height + 2;
        }
    }
}

void TFrmMain::TBt1or3Click()
{
    // Swaps two pairs of pages: sheets 3 and 5 in the whole view, 4 and 6 otherwise. The page to
    // select is shown before it is made current.
    if (!ListenWholeView) {
        ListenWholeView = true;
        ShowTab(TabSheet4, false);
        ShowTab(TabSheet6, false);
        ShowTab(TabSheet5, true);
        ShowTab(TabSheet3, true);
        PageControl1->setCurrentWidget(TabSheet3);
    } else {
        ListenWholeView = false;
        ShowTab(TabSheet4, true);
        ShowTab(TabSheet6, true);
        ShowTab(TabSheet5, false);
        ShowTab(TabSheet3, false);
        PageControl1->setCurrentWidget(TabSheet4);
        LayoutListenPages();
    }
}

void TFrmMain::TBtCancelClick()
{
    // There may be no sequencer yet; the button is enabled again in either case.
    if (Sequencer)
        Sequencer->ForceCancel();
    TbtnCmdRd9010->setEnabled(true);
}

void TFrmMain::EventEditChange(int which)
{
    EventRepFrame* records[4] = {&Meter->ControlEventRep, &Meter->DataEventRep, &Meter->CancelEventRep,
                                 &Meter->FinishedEventRep};
    if (which < 0 || which > 3 || !Meter)
        return;
    std::string error;  // more than a record holds: the record stays as it was
    // The same index picks the edit and the record, so EventEdits must keep the order control,
    // data, cancel, finished.
    SetEventRepFromText(EventEdits[static_cast<std::size_t>(which)]->text().toStdString(), *records[which], error);
}
