/*
 * Adapts the window to the interfaces through which the core reaches the outside, so that the core
 * needs neither widgets nor the serial link's type. Bytes and port settings go through one adapter
 * to the link; what the core shows, asks or schedules goes through the other to the window. Both
 * hold plain references and own nothing, so the link and the window must outlive them. Times from
 * the window's monotonic clock are meant for the line's paced sending, which counts on the same
 * clock.
 */
#pragma once
// How the main window plugs into the console core: the serial line over the serial link, and the
// window's side of the log, status, clock, notifier, dialog, listening, route and command ports.
#include "console/CommandSequencer.h"
#include "console/ConsolePorts.h"
#include "console/FListenView.h"

#include <functional>

// Forward declarations are enough here, because the adapters store references only; the full types
// are needed just in the source file.
class TFrmMain;
class TSerialLink;

class TWindowLine : public IConsoleLine {
public:
    explicit TWindowLine(TSerialLink& link);
    bool IsOpen() const override;
    // A port that cannot be opened throws with the reason (the caller shows it).
    void Open() override;
    // Close and Open both go through the link rather than straight to its port object, so the link
    // takes part in each change of state.
    void Close() override;
    int PortNumber() const override;
    // The device path the port opens.
    std::string PortName() const override;
    std::string Settings() const override;
    void SetSettings(const std::string& settings) override;
    // Also opens a port that is closed, and throws when the settings or the opening fail;
    // SetSettings does neither.
    void Reconfigure(const std::string& settings) override;
    bool Send(const std::vector<std::uint8_t>& bytes) override;
    // done and cut are handed on to the link, cut with the number of bytes sent so far. startMs is
    // on the MonotonicMs time scale.
    void SendPaced(const std::vector<std::uint8_t>& bytes, const std::vector<int>& waits,
                   std::int64_t startMs, std::function<void()> done,
                   std::function<void(std::size_t sent)> cut) override;

private:
    TSerialLink& link_;
};

// One object stands behind all these interfaces, so the core, the listening view and the command
// sequence share the same window and logs.
class TWindowPorts : public IConsoleLog,
                     public IConsoleStatus,
                     public IConsoleClock,
                     public IConsoleNotifier,
                     public IConsoleDialogs,
                     public IListenDisplay,
                     public IRouteCheck,
                     public ICommandFlow,
                     public ICommandLink,
                     public TListenSink {
public:
    explicit TWindowPorts(TFrmMain& window) : w_(window) {}

    // IConsoleLog
    void Append(TLogId id, const std::string& line) override;
    void Clear(TLogId id) override;
    // IConsoleStatus
    void ShowPanel(int panel, const std::string& text) override;
    void SetPortCaption(const std::string& caption) override;
    void ToggleTxLamp() override;
    void ShowAddressRow(int row, const std::string& text) override;
    void ShowPassword(const std::string& text) override;
    void ShowEnergy() override;
    // IConsoleClock
    TWallTime Now() const override;
    std::int64_t MonotonicMs() const override;
    // The call is tied to the core as its context object: if the core is destroyed before the time
    // is up, the call is dropped instead of running on a dead object.
    void Defer(int ms, std::function<void()> call) override;
    // IConsoleNotifier and the composer's notifier
    void Message(const std::string& text) override;
    // Two base interfaces name the same action differently; forwarding keeps both on one path to
    // the window.
    void Notify(const std::string& message) override { Message(message); }
    // IConsoleDialogs
    std::optional<TSelfReplyTexts> AskSelfReply(const std::string& controlText,
                                                const std::string& dataText) override;
    std::optional<std::pair<std::string, std::string>> AskCycleRange(const std::string& beginText,
                                                                     const std::string& endText) override;
    std::optional<std::string> AskRepliesPerStep(const std::string& text) override;
    std::optional<std::pair<std::string, std::string>> AskLongFrameIds(const std::string& setText,
                                                                       const std::string& readText) override;
    std::optional<std::pair<bool, bool>> AskAnsweredReads() override;
    std::optional<int> AskMaxTariff() override;
    void SyncComSettings(const std::string& settings, int rateItem) override;
    // IListenDisplay
    void ShowListenFrame(const std::uint8_t* burst, int lastIndex) override;
    void ShowCarrierFrame(const std::uint8_t* frame, int endIndex) override;
    // IRouteCheck
    bool IndexReady() const override;
    // Besides returning the result, this updates the phase byte of the meter passed in.
    int CheckRoute(const std::uint8_t* path, int count, std::uint8_t phase, bool crossPhase,
                   TZbSxMeter& meter) override;
    // ICommandFlow
    void ScheduleNextCommand() override;
    void AnswerHandled() override;
    void CommandSent() override;
    // ICommandLink
    bool SendCommand(const std::uint8_t target[6], std::uint8_t control, std::uint8_t length,
                     const std::uint8_t* payload) override;
    void StartNextMeterTimer() override;
    void ShowComposer() override;
    void SetSendCaption(const std::string& caption) override;
    void EnableSendButton(bool enabled) override;
    bool ContinuousChecked() const override;
    // TListenSink
    void AddLine(TListenLog log, const std::string& text) override;

private:
    TFrmMain& w_;
};
