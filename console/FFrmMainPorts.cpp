// The main window's side of the console core's ports, and the serial port buttons.
#include "console/FFrmMainPorts.h"

#include "console/ErrorTexts.h"
#include "console/FDlgAutoBack.h"
#include "console/FDlgCircleNum.h"
#include "console/FDlgComSet.h"
#include "console/FDlgDelayTime.h"
#include "console/FDlgKwhInput.h"
#include "console/FDlgMaxFeiLvNum.h"
#include "console/FDlgSelfBack.h"
#include "console/FDlgSuccesNum.h"
#include "console/FFrmMain.h"
#include "console/FFrmOrd.h"
#include "console/FSelectBw.h"
#include "console/SerialLink.h"
#include "console/SettingsKeys.h"
#include "platform/rtl/IniFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <stdexcept>

// ---- Line -----------------------------------------------------------------------------------

TWindowLine::TWindowLine(TSerialLink& link) : link_(link) {}

bool TWindowLine::IsOpen() const { return link_.Comm().PortOpen(); }

// Failure is reported by exception only. The link's own error text is preferred; when it is empty,
// a general message with the device name takes its place.
void TWindowLine::Open()
{
    if (!link_.OpenPort(true).Open) {
        const std::string& why = link_.Comm().LastError();
        throw std::runtime_error(why.empty() ? "串口" + PortName() + "打开失败" : why);
    }
}

void TWindowLine::Close() { link_.OpenPort(false); }
int TWindowLine::PortNumber() const { return link_.Comm().CommPort(); }
std::string TWindowLine::PortName() const { return link_.Comm().Device(); }
std::string TWindowLine::Settings() const { return link_.Settings(); }

// An open port takes the settings at once through the link; a closed one just keeps them for the
// next opening. No error comes back from here, whereas Reconfigure throws when the change is
// refused.
void TWindowLine::SetSettings(const std::string& settings)
{
    if (link_.Comm().PortOpen())
        link_.ChangeSettings(settings);
    else
        link_.Comm().SetSettings(settings);
}

void TWindowLine::Reconfigure(const std::string& settings)
{
    // Closing the port would drop the reply still queued for the line; the open port takes the
    // new settings once it has left.
    if (link_.Comm().PortOpen()) {
        std::string error;
        // A refused change is thrown with the link's reason, and this path does not close the port
        // itself.
        if (!link_.ChangeSettings(settings, &error))
            throw std::runtime_error(error);
        return;
    }
    // The settings must be in place before Open, which takes no parameters and works with what the
    // port object holds. Unlike SetSettings, this path leaves the port open or throws.
    link_.Comm().SetSettings(settings);
    Open();
}

bool TWindowLine::Send(const std::vector<std::uint8_t>& bytes) { return link_.Send(bytes); }

void TWindowLine::SendPaced(const std::vector<std::uint8_t>& bytes, const std::vector<int>& waits,
                            std::int64_t startMs, std::function<void()> done,
                            std::function<void(std::size_t sent)> cut)
{
    using namespace std::chrono;
    // startMs must come from MonotonicMs, which counts milliseconds of this same clock since its
    // epoch; 5000 becomes the point five seconds after it. A wall-clock value would shift the
    // start of the pacing.
    const auto since = TByteSender::Clock::time_point(duration_cast<TByteSender::Clock::duration>(milliseconds(startMs)));
    // The link finishes the reply itself (the receiver may go on); the core's calls follow.
    link_.SendBytes(bytes, waits, since, {std::move(done), std::move(cut)});
}

// ---- Logs and status ------------------------------------------------------------------------

void TWindowPorts::Append(TLogId id, const std::string& line) { w_.AddLog(w_.LogMemo(id), line); }
void TWindowPorts::Clear(TLogId id) { w_.LogMemo(id)->ClearLines(); }
void TWindowPorts::AddLine(TListenLog log, const std::string& text)
{
    // The cast goes by number, so each TListenLog value must equal the TLogId value of the log it
    // is meant for. Renumbering either enumeration sends lines to another log.
    Append(static_cast<TLogId>(static_cast<int>(log)), text);
}

void TWindowPorts::ShowPanel(int panel, const std::string& text) { w_.SetPanelText(panel, text); }
void TWindowPorts::SetPortCaption(const std::string& caption)
{
    w_.TbtnComOpen->setText(QString::fromStdString(caption));
}
void TWindowPorts::ToggleTxLamp() { w_.ToggleLamp(w_.ShpTx); }
void TWindowPorts::ShowAddressRow(int row, const std::string& text)
{
    // A row outside 0 to 7 is ignored, since there are eight address boxes.
    if (row >= 0 && row < 8)
        w_.AddressEdits[static_cast<std::size_t>(row)]->setText(QString::fromStdString(text));
}
void TWindowPorts::ShowPassword(const std::string& text) { w_.EditPw->setText(QString::fromStdString(text)); }
void TWindowPorts::ShowEnergy() { w_.ShowEnergy(); }

// ---- Clock and messages ---------------------------------------------------------------------

TWallTime TWindowPorts::Now() const
{
    // Date and time are taken from one reading; two separate calls around midnight could pair the
    // old date with the new time.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

// Uses the byte sender's clock, so that a value from here can be handed to SendPaced as its start
// time.
std::int64_t TWindowPorts::MonotonicMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(TByteSender::Clock::now().time_since_epoch()).count();
}

void TWindowPorts::Defer(int ms, std::function<void()> call)
{
    // Calls die with the core.
    QTimer::singleShot(ms, w_.Core.get(), std::move(call));
}

void TWindowPorts::Message(const std::string& text) { w_.Notify(text); }

// ---- Dialogs --------------------------------------------------------------------------------

std::optional<IConsoleDialogs::TSelfReplyTexts> TWindowPorts::AskSelfReply(const std::string& controlText,
                                                                           const std::string& dataText)
{
    // An override, when set, answers instead of a dialog, so no window opens. The other questions
    // below follow the same pattern, and an empty result means that the user did not accept.
    if (w_.DialogsOverride)
        return w_.DialogsOverride->AskSelfReply(controlText, dataText);
    TDlgSelfBack dialog(&w_);
    dialog.EdtControl->setText(QString::fromStdString(controlText));
    dialog.EdtData->setText(QString::fromStdString(dataText));
    // exec runs its own event loop, so timers and port events go on being handled while the
    // question is open. The state of the window may have changed by the time it returns.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return TSelfReplyTexts{dialog.ControlText(), dialog.DataText(), dialog.TailText(), dialog.Reverse, dialog.Add33};
}

std::optional<std::pair<std::string, std::string>> TWindowPorts::AskCycleRange(const std::string& beginText,
                                                                               const std::string& endText)
{
    if (w_.DialogsOverride)
        return w_.DialogsOverride->AskCycleRange(beginText, endText);
    TDlgCircleNum dialog(&w_);
    dialog.SetTexts(beginText, endText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The order of the pair is begin, then end, as in the parameters.
    return std::make_pair(dialog.BeginText(), dialog.EndText());
}

std::optional<std::string> TWindowPorts::AskRepliesPerStep(const std::string& text)
{
    if (w_.DialogsOverride)
        return w_.DialogsOverride->AskRepliesPerStep(text);
    TDlgSucNum dialog(&w_);
    dialog.SetText(text);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Text();
}

std::optional<std::pair<std::string, std::string>> TWindowPorts::AskLongFrameIds(const std::string& setText,
                                                                                 const std::string& readText)
{
    if (w_.DialogsOverride)
        return w_.DialogsOverride->AskLongFrameIds(setText, readText);
    TDlgBackNum dialog(&w_);
    dialog.SetTexts(setText, readText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The set identifier comes first and the read identifier second; both are plain strings, so a
    // swap would compile unnoticed.
    return std::make_pair(dialog.SetIdText(), dialog.ReadIdText());
}

std::optional<std::pair<bool, bool>> TWindowPorts::AskAnsweredReads()
{
    if (w_.DialogsOverride)
        return w_.DialogsOverride->AskAnsweredReads();
    TSelectBw dialog(&w_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The first flag is for broadcast reads, the second for wildcard reads. Both are bool, so the
    // compiler does not catch a swapped order.
    return std::make_pair(dialog.AnswerBroadcast, dialog.AnswerWildcard);
}

std::optional<int> TWindowPorts::AskMaxTariff()
{
    // This question has a hook of its own, which goes before the general override; the dialog
    // comes last.
    if (w_.AskMaxTariff)
        return w_.AskMaxTariff();
    if (w_.DialogsOverride)
        return w_.DialogsOverride->AskMaxTariff();
    TDlgMaxFeiLvNum dialog(&w_, w_.IniPath());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetMaxTariff();
}

void TWindowPorts::SyncComSettings(const std::string& settings, int rateItem)
{
    // Without the dialog there is nothing to keep in step, and the call is dropped.
    if (!w_.ComSetDialog)
        return;
    w_.ComSetDialog->SetCommSettings(settings);
    // The rate item is applied after the settings text and so has the last word on the rate box.
    // An item outside the list, such as -1, leaves the box as the settings text left it.
    if (rateItem >= 0 && rateItem < w_.ComSetDialog->CbbxBps->count())
        w_.ComSetDialog->CbbxBps->setCurrentIndex(rateItem);
}

// ---- Listening, route, commands -------------------------------------------------------------

void TWindowPorts::ShowListenFrame(const std::uint8_t* burst, int lastIndex)
{
    ::ShowListenFrame(std::span<const std::uint8_t>(burst, static_cast<std::size_t>(lastIndex + 1)),
                      QDateTime::currentDateTime(), *this);
}

// endIndex is the index of the last byte, not a length: 11 stands for 12 bytes, hence the + 1. The
// leading :: reaches the free function, which the member of the same name would otherwise hide.
void TWindowPorts::ShowCarrierFrame(const std::uint8_t* frame, int endIndex)
{
    ::ShowCarrierFrame(std::span<const std::uint8_t>(frame, static_cast<std::size_t>(endIndex + 1)),
                       QDateTime::currentDateTime(), *this);
}

bool TWindowPorts::IndexReady() const { return w_.Routes.IndexReady; }

int TWindowPorts::CheckRoute(const std::uint8_t* path, int count, std::uint8_t phase, bool crossPhase,
                             TZbSxMeter& meter)
{
    // The route check works on a local copy of the phase byte, which goes back into the meter
    // whatever the result is.
    std::uint8_t phaseByte = meter.PhaseByte;
    const int result = w_.Routes.CheckRoute(path, count, phase, crossPhase, phaseByte);
    meter.PhaseByte = phaseByte;
    return result;
}

void TWindowPorts::ScheduleNextCommand()
{
    // The sequencer may be absent; the request then has no effect.
    if (w_.Sequencer)
        w_.Sequencer->ScheduleNextCommand();
}

void TWindowPorts::AnswerHandled()
{
    if (w_.Sequencer)
        w_.Sequencer->AnswerHandled();
}

void TWindowPorts::CommandSent() { w_.Link->StartCommandTimer(); }

// The target address goes into the meter before the raw frame is built, and the core then sends
// what the meter holds. The result is that of SendFrame. The target and the listening restriction
// stay set in the meter after the call.
bool TWindowPorts::SendCommand(const std::uint8_t target[6], std::uint8_t control, std::uint8_t length,
                               const std::uint8_t* payload)
{
    TZbSxMeter& meter = *w_.Meter;
    for (int i = 0; i < 6; ++i)
        meter.TargetAddr[i] = target[i];
    // Only the meter the command went to may answer it.
    meter.ListenTargetOnly = true;
    meter.BuildRawFrame(control, length, payload);
    return w_.Core->SendFrame(true);
}

void TWindowPorts::StartNextMeterTimer() { w_.TimerRd9010.start(); }
void TWindowPorts::ShowComposer()
{
    if (w_.Composer)
        w_.Composer->show();
}
void TWindowPorts::SetSendCaption(const std::string& caption)
{
    w_.TbtnCmdRd9010->setText(QString::fromStdString(caption));
}
void TWindowPorts::EnableSendButton(bool enabled) { w_.TbtnCmdRd9010->setEnabled(enabled); }
bool TWindowPorts::ContinuousChecked() const { return w_.TmiContinuous->isChecked(); }

// ---- The window's port buttons --------------------------------------------------------------

void TFrmMain::OpenPort(bool open)
{
    try {
        // The exception thrown by TWindowLine::Open ends here at the latest; the button handlers
        // below rely on that and catch nothing themselves.
        Core->OpenPort(open);
    } catch (const std::exception& e) {
        // The port stays closed: the log keeps the reason and the closed state as well.
        AddLog(MemoRes, e.what());
        AddLog(MemoRes, Line->PortName() + "关闭");
        Core->ShowPortState();
        NotifyError(e.what());
    }
}

void TFrmMain::TbtnComOpenClick()
{
    // Stopped first, so that its timeout cannot fall into the middle of the port change.
    Link->TimerTxOver().stop();
    // The button's caption doubles as the state: this exact text means that the click opens the
    // port, any other text that it closes it. The caption set through SetPortCaption must
    // therefore keep matching this string.
    OpenPort(TbtnComOpen->text() == QString::fromUtf8("打开串口"));
}

void TFrmMain::ToolButton1Click()
{
    Link->TimerTxOver().stop();
    // One choice is written twice (the dialog's section and the window's): what the file could
    // not take of both is told at once, one box per cause.
    TSettingsTroubles troubles;
    ComSetDialog->OnWriteFailure = [&troubles](const rtl::EIniFileException& e) { troubles.Add(e); };
    const int result = ComSetDialog->exec();
    // The handler refers to the local list above, while the dialog lives on after this method. It
    // must be removed before the list goes out of scope, or a later write failure would use a dead
    // object.
    ComSetDialog->OnWriteFailure = nullptr;
    if (result == QDialog::Accepted) {
        // The window's copies and the link's values are set together, so both work with the same
        // timings.
        FrameGap = ComSetDialog->GetFrameGap();
        ResponseDelay = ComSetDialog->GetResponseDelay();
        Link->SetFrameGap(FrameGap);
        Link->SetResponseDelay(ResponseDelay);
        // The old port is closed before its number, device and settings are replaced;
        // OpenPort(true) further down opens the new one.
        if (Link->Comm().PortOpen())
            Link->OpenPort(false);
        Link->Comm().SetCommPort(ComSetDialog->GetPortNumber());
        Link->Comm().SetDevice(ComSetDialog->GetPortDevice());
        Link->Comm().SetSettings(ComSetDialog->CommSettings);
        // Replies counted under the old settings must not count towards the step of the new ones.
        Core->Rate.RepliesAtStep = 0;
        // The chosen port is remembered at once, not only when the window closes.
        try {
            rtl::TIniFile ini(IniPath());
            const std::vector<TSetting> shown = ShownSettings();
            std::vector<TSetting> port;
            // Only the port number and the device are picked from the shown settings; saving the
            // whole list would also write choices that are not part of this dialog.
            std::copy_if(shown.begin(), shown.end(), std::back_inserter(port), [](const TSetting& s) {
                return s.Section == settings::SystemSection && (s.Key == settings::PortNumber || s.Key == settings::PortDevice);
            });
            stored_.Save(ini, port);
        } catch (const rtl::EIniFileException& e) {
            // A file that cannot be written does not stop the change: the failure joins the
            // dialog's own, and the port is still opened.
            troubles.Add(e);
        }
        for (const std::string& text : troubles.Texts())
            NotifyError(text);
        OpenPort(true);
    } else {
        // Failed writes are told after a cancelled dialog too, since they may have happened while
        // it was open. The port is then closed, even if it was open before the click.
        for (const std::string& text : troubles.Texts())
            NotifyError(text);
        OpenPort(false);
    }
}

void TFrmMain::BbtnEventEnClick()
{
    Meter->EventRepMode = 0;
    if (CheckIO->isChecked()) {
        ShpStaEvent->SetColor(Qt::red);
        Meter->EventReportEnabled = true;
    } else {
        // The report is built and sent first, and the flag is cleared last, so both calls still
        // see EventReportEnabled as it was before the click.
        Meter->BuildReportFrame();
        Core->SendFrame(true);
        ShpStaEvent->SetColor(QColor(0x80, 0x80, 0x80));
        Meter->EventReportEnabled = false;
    }
}

void TFrmMain::CheckDelayClick()
{
    // The free function of the same name edits a copy of the core's delay settings. Its answer
    // decides the final tick, which may differ from what the user clicked, and the copy then goes
    // back into the core.
    TDelaySettings settings;
    settings.Delays = Core->Delays;
    settings.PerByteDelays = Core->PerByteDelays;
    settings.DelayOn = Core->DelayOn;
    const bool checked = ::CheckDelayClick(CheckDelay->isChecked(), settings, this);
    CheckDelay->setChecked(checked);
    Core->Delays = settings.Delays;
    Core->PerByteDelays = settings.PerByteDelays;
    Core->DelayOn = settings.DelayOn;
}
