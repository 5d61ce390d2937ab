#include "console/MSComm.h"

#include "console/ErrorTexts.h"
#include "console/SerialLock.h"

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

QSerialPort::Parity ToParity(char p)
{
    switch (p) {
    case 'n': return QSerialPort::NoParity;
    case 'o': return QSerialPort::OddParity;
    case 'm': return QSerialPort::MarkParity;
    case 's': return QSerialPort::SpaceParity;
    default: return QSerialPort::EvenParity;
    }
}

bool IsPseudoTerminal(int fd)
{
    struct stat st {};
    // Unix98 pseudo-terminal slaves have the majors 136 to 143.
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136
        && major(st.st_rdev) <= 143;
}

// The path the serial layer opens for a port's name: a name without a folder ("ttyUSB0",
// "pts/3") is one of /dev, as the serial layer takes it; a path stands as it is.
std::string PortLocation(const std::string& device)
{
    if (device.rfind('/', 0) == 0 || device.rfind("./", 0) == 0 || device.rfind("../", 0) == 0)
        return device;
    return "/dev/" + device;
}

// Whether the device of an open port went away: its path names no device now (or another one), or
// the line hung up (the other end of a pseudo-terminal closed, a USB adapter pulled out). The
// port's error then says only how the next read or ioctl failed.
bool DeviceVanished(int fd, const std::string& device)
{
    struct stat opened {}, named {};
    if (fd < 0 || ::fstat(fd, &opened) != 0)
        return false;
    if (::stat(PortLocation(device).c_str(), &named) != 0 || named.st_rdev != opened.st_rdev)
        return true;
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

// Whether the process has the group `gid`, as its own or as one of its other groups.
bool InGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Whether this user may remove `file` from its folder: the folder is the user's to write, and
// in a folder with the sticky bit (as the shared lock folders are) the file or the folder is the
// user's own.
bool MayRemove(const std::string& file, const struct stat& st)
{
    const std::string folder = file.substr(0, file.rfind('/'));
    struct stat dir {};
    if (::stat(folder.empty() ? "/" : folder.c_str(), &dir) != 0 || ::euidaccess(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    const uid_t user = ::geteuid();
    return (dir.st_mode & S_ISVTX) == 0 || user == 0 || st.st_uid == user || dir.st_uid == user;
}

// The serial lock file of the port at `location` when a program that has ended left it and this
// user may not remove it (the serial layer then cannot take the port); empty otherwise.
std::string LeftLockFile(const std::string& location)
{
    const std::string file = SerialLockFile(location);
    struct stat st {};
    if (file.empty() || ::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return SerialLockOwnerEnded(file) && !MayRemove(file, st) ? file : std::string();
}

} // namespace

TPortPath DescribePortPath(const std::string& device, TPortLook look)
{
    TPortPath path;
    const std::string location = PortLocation(device);
    struct stat st {};
    if (::stat(location.c_str(), &st) != 0) {
        if (errno == EACCES) {
            path.Kind = TPortPath::TKind::Unreachable;
        } else if (errno != ENOENT) {
            path.Kind = TPortPath::TKind::Unresolvable;
            path.Error = errno;
        }
        return path;
    }
    if (S_ISDIR(st.st_mode))
        path.Kind = TPortPath::TKind::Folder;
    else if (S_ISREG(st.st_mode))
        path.Kind = TPortPath::TKind::File;
    else if (S_ISCHR(st.st_mode))
        path.Kind = TPortPath::TKind::CharDevice;
    else
        path.Kind = TPortPath::TKind::Other;
    if (path.Kind != TPortPath::TKind::CharDevice)
        return path;
    // With the rights the open has.
    path.AccessDenied = ::euidaccess(location.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
    const group* owner = ::getgrgid(st.st_gid);
    const mode_t groupUse = S_IRGRP | S_IWGRP;
    path.DialoutHelps = owner && std::strcmp(owner->gr_name, "dialout") == 0 && (st.st_mode & groupUse) == groupUse
        && !InGroup(st.st_gid);
    if (look == TPortLook::Opening) {
        // As the serial layer opens it; a terminal's carrier is not waited for.
        const int fd = ::open(location.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            path.Error = errno;
        } else {
            path.Kind = DescribeLine(fd);
            ::close(fd);
        }
        path.LeftLock = LeftLockFile(location);
    }
    return path;
}

TPortPath::TKind DescribeLine(int fd)
{
    if (!::isatty(fd))
        return TPortPath::TKind::NoTerminal;
#ifdef TIOCGPTN
    // Only the master end of a pseudo-terminal has a number of its slave.
    unsigned int slave = 0;
    if (::ioctl(fd, TIOCGPTN, &slave) == 0)
        return TPortPath::TKind::PtyMaster;
#endif
    return TPortPath::TKind::CharDevice;
}

std::string OpenErrorText(const std::string& device, QSerialPort::SerialPortError error, const TPortPath& path)
{
    const std::string head = "串口" + device + "打开失败:";
    switch (path.Kind) {
    case TPortPath::TKind::Folder: return head + "这是一个文件夹,不是串口设备";
    case TPortPath::TKind::File: return head + "这是一个普通文件,不是串口设备";
    case TPortPath::TKind::Other: return head + "不是串口设备";
    case TPortPath::TKind::NoTerminal: return head + "这个设备不是终端,不是串口设备";
    case TPortPath::TKind::PtyMaster: return head + "这是伪终端的主端,不是串口设备";
    case TPortPath::TKind::Unreachable: return head + "没有权限进入路径所在的文件夹";
    case TPortPath::TKind::Unresolvable: return head + "路径无效," + SystemErrorWords(path.Error);
    default: break;
    }
    if (path.AccessDenied || path.Error == EACCES) {
        if (path.DialoutHelps)
            // The command on a line of its own: a message box wraps long lines, and a command
            // broken in two is typed wrong.
            return head + "没有读写权限,用户须属于dialout组(加入后重新登录生效):\nsudo usermod -aG dialout 用户名";
        return head + "没有读写权限";  // joining dialout would not help
    }
    switch (error) {
    case QSerialPort::DeviceNotFoundError: return head + "设备不存在";
    case QSerialPort::PermissionError:
        if (!path.LeftLock.empty())
            return head + "已结束的程序留下了串口锁文件" + path.LeftLock + ",本用户无法删除,须由其所有者或管理员删除";
        return head + "设备正被其他程序使用";
    case QSerialPort::UnknownError: break;
    default: return head + SerialErrorText(error, {});
    }
    // A cause the serial layer has no code for: the system's, in the program's words.
    return head + (path.Error != 0 ? SystemErrorWords(path.Error) : SerialErrorText(error, {}));
}

TMSComm::TMSComm(QObject* parent) : QObject(parent)
{
    drainTimer_.setInterval(2);
    connect(&drainTimer_, &QTimer::timeout, this, &TMSComm::CheckDrained);
    connect(&port_, &QSerialPort::readyRead, this, [this] {
        commEvent_ = CommEventReceive;
        arrival_ = TakeArrival();
        if (OnComm)
            OnComm();
        arrival_.reset();
    });
    connect(&port_, &QSerialPort::errorOccurred, this, &TMSComm::OnError);
}

TMSComm::~TMSComm()
{
    OnComm = nullptr;
    OnLost = nullptr;
    Close();
}

std::string TMSComm::Device() const
{
    return device_.empty() ? DeviceForPort(commPort_, portMap_) : device_;
}

bool TMSComm::Open()
{
    Close();
    lastError_.clear();
    std::string why;
    const auto parsed = ParseCommSettings(settings_, &why);
    if (!parsed) {
        lastError_ = why;
        return false;
    }
    const std::string device = Device();
    if (device.empty()) {
        lastError_ = "没有选择串口";
        return false;
    }
    // A folder or a file typed as the port is no line at all, and a path behind a folder the
    // user may not enter or one the system cannot follow none the user can open: said so, not
    // opened.
    if (const TPortPath path = DescribePortPath(device);
        path.Kind != TPortPath::TKind::Missing && path.Kind != TPortPath::TKind::CharDevice) {
        lastError_ = OpenErrorText(device, QSerialPort::UnknownError, path);
        return false;
    }
    ++session_;
    port_.setPortName(QString::fromStdString(device));
    if (!port_.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = port_.error();
        port_.clearError();
        // Why it failed is told by what the device is once opened (a device that is no terminal,
        // the system's reason), never by the serial layer's own English.
        lastError_ = OpenErrorText(device, error, DescribePortPath(device, TPortLook::Opening));
        return false;
    }
    // The master end of a pseudo-terminal opens like a line, but nobody can hold its other end.
    if (const TPortPath::TKind line = DescribeLine(static_cast<int>(port_.handle())); line != TPortPath::TKind::CharDevice) {
        port_.close();
        port_.clearError();
        TPortPath path;
        path.Kind = line;
        lastError_ = OpenErrorText(device, QSerialPort::NoError, path);
        return false;
    }
    if (!ApplySettings(*parsed)) {
        lastError_ = "串口" + device + "不支持配置\"" + settings_ + "\":" + SerialErrorText(port_.error(), port_.errorString().toStdString());
        port_.close();
        port_.clearError();
        return false;
    }
    inputLen_ = 0;
    ClearInBuffer();
    StartWatch();
    return true;
}

void TMSComm::Close()
{
    StopWatch();
    drainTimer_.stop();
    pendingSettings_.reset();
    held_.clear();
    if (port_.isOpen())
        port_.close();
}

void TMSComm::StartWatch()
{
    StopWatch();
    const int fd = static_cast<int>(port_.handle());
    watchFd_ = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (watchFd_ < 0 || wakeFd_ < 0) {
        // Without the watch the waits count from when the UI thread gets to the bytes.
        StopWatch();
        return;
    }
    watchState_ = WatchTaken;
    watchStop_ = false;
    watcher_ = std::thread([this] { Watch(); });
}

void TMSComm::StopWatch()
{
    if (watcher_.joinable()) {
        watchStop_ = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
        watcher_.join();
    }
    for (int* fd : {&watchFd_, &wakeFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void TMSComm::Watch()
{
    const auto drainWake = [this] {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
    };
    bool lineGone = false;
    while (!watchStop_) {
        std::int64_t state = watchState_.load();
        if (state > 0 || lineGone) {
            // A moment not taken yet (or a line that hung up): wait for the UI thread.
            pollfd wake{wakeFd_, POLLIN, 0};
            ::poll(&wake, 1, -1);
            drainWake();
            continue;
        }
        if (state == WatchTaken && !watchState_.compare_exchange_strong(state, WatchArmed))
            continue;
        pollfd fds[2] = {{watchFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0)
            continue;
        if (fds[1].revents & POLLIN)
            drainWake();
        if (fds[0].revents & POLLIN) {
            const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
            // Fails when the UI thread took the bytes meanwhile: arm again and look once more.
            std::int64_t armed = WatchArmed;
            watchState_.compare_exchange_strong(armed, std::max<std::int64_t>(now, 1));
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            lineGone = true;  // the port reports it; polling again would only spin
        }
    }
}

// The moment noted for the bytes the port has just taken from the device: only a moment noted
// since the previous take belongs to them (one noted earlier would make the reply early).
std::optional<std::chrono::steady_clock::time_point> TMSComm::TakeArrival()
{
    if (!watcher_.joinable())
        return std::nullopt;
    const std::int64_t state = watchState_.exchange(WatchTaken);
    if (state <= 0)
        return std::nullopt;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(state));
}

bool TMSComm::PortOpen() const
{
    return port_.isOpen();
}

bool TMSComm::ApplySettings(const TCommSettings& s)
{
    // A refused setter reports an error of its own; that is not the line going away.
    applying_ = true;
    bool ok = port_.setBaudRate(s.BaudRate) && port_.setDataBits(static_cast<QSerialPort::DataBits>(s.DataBits))
        && port_.setStopBits(s.StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
        && port_.setFlowControl(QSerialPort::NoFlowControl);
    if (ok && !port_.setParity(ToParity(s.Parity))) {
        // A pseudo-terminal carries whole bytes and has no parity bit to send; some kernels
        // refuse the setting there. The link (socat, a test) works the same without it.
        ok = IsPseudoTerminal(static_cast<int>(port_.handle()));
        if (ok)
            port_.clearError();
    }
    applying_ = false;
    return ok;
}

int TMSComm::InBufferCount() const
{
    return port_.isOpen() ? static_cast<int>(port_.bytesAvailable()) : 0;
}

void TMSComm::ClearInBuffer()
{
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::Input);
    port_.readAll();
    // A moment noted for the bytes dropped here belongs to no later bytes.
    if (watcher_.joinable())
        TakeArrival();
}

TBytes TMSComm::Read(int count)
{
    if (!port_.isOpen())
        return {};
    const QByteArray data = count > 0 ? port_.read(count) : port_.readAll();
    return TBytes(data.begin(), data.end());
}

bool TMSComm::Output(const TBytes& bytes)
{
    if (!port_.isOpen())
        return false;
    if (pendingSettings_) {
        held_.insert(held_.end(), bytes.begin(), bytes.end());
        return true;
    }
    const auto size = static_cast<qint64>(bytes.size());
    const bool queued = port_.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
    // Out to the device now, not when the event loop next looks at the port: the reply must
    // not wait behind whatever the loop does first.
    port_.flush();
    return queued;
}

int TMSComm::DriverOutCount() const
{
    const int fd = port_.isOpen() ? static_cast<int>(port_.handle()) : -1;
    if (fd < 0)
        return 0;
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
        queued = 0;
#ifdef TIOCSERGETLSR
    // A UART may still shift out its last byte after the queue is empty.
    unsigned int lsr = 0;
    if (queued == 0 && ::ioctl(fd, TIOCSERGETLSR, &lsr) == 0 && !(lsr & TIOCSER_TEMT))
        queued = 1;
#endif
    return queued;
}

int TMSComm::OutBufferCount() const
{
    if (!port_.isOpen())
        return 0;
    return static_cast<int>(held_.size() + port_.bytesToWrite()) + DriverOutCount();
}

bool TMSComm::SetSettings(const std::string& settings, std::string* error)
{
    if (!port_.isOpen()) {
        settings_ = settings;  // checked when the port opens
        return true;
    }
    std::string why;
    const auto parsed = ParseCommSettings(settings, &why);
    if (!parsed) {
        if (error)
            *error = why;
        return false;
    }
    settings_ = settings;
    pendingSettings_ = *parsed;
    CheckDrained();
    if (pendingSettings_)
        drainTimer_.start();
    return true;
}

void TMSComm::CheckDrained()
{
    if (!pendingSettings_ || !port_.isOpen()) {
        drainTimer_.stop();
        return;
    }
    if (port_.bytesToWrite() > 0 || DriverOutCount() > 0)
        return;
    drainTimer_.stop();
    const TCommSettings next = *pendingSettings_;
    pendingSettings_.reset();
    if (!ApplySettings(next)) {
        const std::string why = "串口" + Device() + "不支持配置\"" + settings_ + "\":" + SerialErrorText(port_.error(), port_.errorString().toStdString());
        Close();
        if (OnLost)
            OnLost(why);
        return;
    }
    TBytes held;
    held.swap(held_);
    if (!held.empty())
        Output(held);
}

void TMSComm::OnError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::NotOpenError:
    case QSerialPort::UnsupportedOperationError:
        return;
    default:
        break;
    }
    if (!port_.isOpen() || applying_)
        return;
    const std::string why = "串口" + Device() + "已断开:" +
                            (DeviceVanished(static_cast<int>(port_.handle()), Device())
                                 ? std::string("设备已移除")
                                 : SerialErrorText(error, port_.errorString().toStdString()));
    port_.clearError();
    // The port must not be closed inside its own notifier; a later session is left alone.
    QTimer::singleShot(0, this, [this, why, session = session_] {
        if (session != session_ || !port_.isOpen())
            return;
        Close();
        if (OnLost)
            OnLost(why);
    });
}
