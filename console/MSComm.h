#pragma once
// The serial control of the main window, over QSerialPort: port number or device path, settings
// string, open flag, input length, input and output byte arrays, input count and the
// data-received event, used on the UI thread only.
#include "console/CommSettings.h"
#include "console/FCommSerialPortInfo.h"
#include "console/SerialLine.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

class TMSComm : public QObject, public ISerialLine {
    Q_OBJECT
public:
    static constexpr int CommEventReceive = 2;

    explicit TMSComm(QObject* parent = nullptr);
    ~TMSComm() override;

    int CommPort() const { return commPort_; }
    void SetCommPort(int number) { commPort_ = number; }
    // A device path given here wins over the port number.
    void SetDevice(const std::string& path) { device_ = path; }
    // The device path as chosen (empty when the port is chosen by number alone).
    const std::string& ChosenDevice() const { return device_; }
    void SetPortMap(TPortMap map) { portMap_ = std::move(map); }
    // The device that Open uses.
    std::string Device() const;

    // Opens the device with the settings string and empties the input. On failure the port stays
    // closed and LastError() says why, in the words the operator sees.
    bool Open();
    void Close();
    bool PortOpen() const override;
    const std::string& LastError() const { return lastError_; }

    int InputLen() const { return inputLen_; }
    void SetInputLen(int n) { inputLen_ = n; }
    int InBufferSize() const { return 4096; }
    int InBufferCount() const override;
    void ClearInBuffer();
    // InputLen bytes (all for 0), oldest first.
    TBytes Input() { return Read(inputLen_); }
    TBytes Read(int count) override;
    int CommEvent() const { return commEvent_; }

    bool Output(const TBytes& bytes) override;
    int OutBufferCount() const override;

    std::optional<std::chrono::steady_clock::time_point> ArrivalTime() const override { return arrival_; }

    std::string Settings() const override { return settings_; }
    bool SetSettings(const std::string& settings, std::string* error = nullptr) override;

private:
    bool ApplySettings(const TCommSettings& s);
    void CheckDrained();
    void OnError(QSerialPort::SerialPortError error);
    int DriverOutCount() const;
    void StartWatch();
    void StopWatch();
    void Watch();
    std::optional<std::chrono::steady_clock::time_point> TakeArrival();

    QSerialPort port_;
    QTimer drainTimer_;
    int commPort_ = 1;
    std::string device_;
    TPortMap portMap_;
    std::string settings_ = "9600,e,8,1";
    std::optional<TCommSettings> pendingSettings_;
    TBytes held_;  // queued behind a settings change
    int inputLen_ = 0;
    int commEvent_ = 0;
    unsigned session_ = 0;  // counts openings
    bool applying_ = false;
    std::string lastError_;

    // When bytes reach the device, a thread of its own notes the moment (the UI thread may be
    // busy then). Its state: Armed (waiting for bytes), a moment (bytes came then, not taken yet)
    // or Taken (the UI thread took the bytes; the thread arms again).
    static constexpr std::int64_t WatchArmed = 0, WatchTaken = -1;
    std::atomic<std::int64_t> watchState_ = WatchTaken;
    std::atomic<bool> watchStop_ = false;
    int watchFd_ = -1;  // a duplicate of the port's descriptor, only polled
    int wakeFd_ = -1;   // an eventfd: taken bytes or the end of the watch
    std::thread watcher_;
    std::optional<std::chrono::steady_clock::time_point> arrival_;  // while OnComm runs
};

// What a port's path names, as far as the message of a failed open needs it (a name without a
// folder is told by the path the serial layer opens, under /dev).
struct TPortPath {
    // Unreachable: a folder on the way the user may not enter, so nothing can be told of the path.
    // Unresolvable: the system cannot follow the path at all (a file where a folder should be, a
    // loop of links, a name too long); `Error` says why.
    // NoTerminal: a character device that is no terminal (/dev/null); PtyMaster: the master end
    // of a pseudo-terminal (/dev/ptmx), whose other end nobody holds. Both are told only by an
    // open descriptor, so only after the path was opened.
    enum class TKind { Missing, Folder, File, CharDevice, Other, Unreachable, Unresolvable, NoTerminal, PtyMaster };
    TKind Kind = TKind::Missing;
    // Joining the group dialout would give the user the device: it is of that group, the group
    // may read and write it, and the user is not in the group yet.
    bool DialoutHelps = false;
    bool AccessDenied = false;  // the user may not read and write it
    // The errno of an unresolvable path, or why a character device would not open (0 if it did).
    int Error = 0;
    // The serial lock file of the port that a program which has ended left behind and this user
    // may not remove, so the serial layer cannot take the port (empty when there is none). Told
    // only when looked at by opening.
    std::string LeftLock = {};
};

// How a port's path is looked at: by its name alone, or also by opening it once (without
// becoming its controlling terminal and without waiting for a carrier), which tells a terminal
// from other devices and the system's reason a device refuses to open.
enum class TPortLook { ByName, Opening };
TPortPath DescribePortPath(const std::string& device, TPortLook look = TPortLook::ByName);
// What an open descriptor is, as a line: CharDevice for a terminal that can be a serial line,
// NoTerminal or PtyMaster otherwise.
TPortPath::TKind DescribeLine(int fd);

// The text for a failed open, in the program's words only: a path that is no serial line is told
// as what it is; a permission problem from a busy device by `path.AccessDenied`, with the advice
// to join the dialout group only where it would help, and from a lock left behind by
// `path.LeftLock`; an error the serial layer has no code for by the system's reason (`path.Error`).
std::string OpenErrorText(const std::string& device, QSerialPort::SerialPortError error, const TPortPath& path);
