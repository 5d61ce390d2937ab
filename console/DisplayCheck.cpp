#include "console/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

const char* const HowToRun = "请在桌面会话中运行,或在虚拟显示上运行: xvfb-run -a ammerlin\n";
const char* const HowToRunEnglish = "run it in a desktop session, or under xvfb-run -a.\n";

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool XServerAnswers(const std::string& display)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// The compositor's socket: WAYLAND_DISPLAY as a path, or a name in XDG_RUNTIME_DIR.
bool CompositorAnswers(const std::string& display)
{
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (display.front() != '/' && runtime.empty())
        return false;
    const std::string path = display.front() == '/' ? display : runtime + "/" + display;
    sockaddr_un address{};
    if (path.front() != '/' || path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// Why a display that was asked for cannot be used, in both languages.
struct TReason {
    std::string Chinese, English;
};

struct TTried {
    std::vector<TReason> Reasons;
    bool Answered = false;
};

// The X server of DISPLAY, as the xcb platform asks for it. `required`: the platform was named,
// so an unset DISPLAY is a reason of its own.
void TryX(TTried& tried, bool required)
{
    const std::string display = Env("DISPLAY");
    if (display.empty()) {
        if (required)
            tried.Reasons.push_back({"DISPLAY未设置", "DISPLAY is unset"});
    } else if (XServerAnswers(display)) {
        tried.Answered = true;
    } else {
        tried.Reasons.push_back({"无法连接到显示DISPLAY=" + display, "none answers at DISPLAY=" + display});
    }
}

// The Wayland compositor of WAYLAND_DISPLAY. The wayland platform named without it goes to
// "wayland-0", as the Wayland library does.
void TryWayland(TTried& tried, bool required)
{
    const std::string display = Env("WAYLAND_DISPLAY");
    if (display.empty() && !required)
        return;
    if (CompositorAnswers(display.empty() ? "wayland-0" : display))
        tried.Answered = true;
    else if (display.empty())
        tried.Reasons.push_back({"WAYLAND_DISPLAY未设置,默认的wayland-0无法连接",
                                 "WAYLAND_DISPLAY is unset and none answers at wayland-0"});
    else
        tried.Reasons.push_back(
            {"无法连接到显示WAYLAND_DISPLAY=" + display, "none answers at WAYLAND_DISPLAY=" + display});
}

std::string Joined(const std::vector<TReason>& reasons, std::string TReason::*language, const char* separator)
{
    std::string text;
    for (const TReason& r : reasons)
        text += (text.empty() ? "" : separator) + r.*language;
    return text;
}

// Without QT_QPA_PLATFORM: an X server or a Wayland compositor, whichever is named, will do.
std::optional<std::string> AnyDisplayProblem()
{
    TTried tried;
    TryX(tried, false);
    TryWayland(tried, false);
    if (tried.Answered)
        return std::nullopt;
    if (tried.Reasons.empty())
        return std::string("Ammerlin需要图形显示,但DISPLAY和WAYLAND_DISPLAY都未设置。\n") + HowToRun +
               "Ammerlin needs a display: " + HowToRunEnglish;
    return "Ammerlin需要图形显示,但" + Joined(tried.Reasons, &TReason::Chinese, ",") +
           "(没有显示服务器在运行,或不允许连接)。\n" + HowToRun + "Ammerlin needs a display, but " +
           Joined(tried.Reasons, &TReason::English, ", ") + ": " + HowToRunEnglish;
}

// The platforms QT_QPA_PLATFORM names ("wayland;xcb", each with options after a colon) are the
// ones Qt tries: the message names what each of them lacks, and a display that would answer
// another platform.
std::optional<std::string> NamedPlatformProblem(const std::string& platforms)
{
    TTried tried;
    bool askedX = false, askedWayland = false;
    std::string_view rest = platforms;
    while (!tried.Answered) {
        const std::string_view entry = rest.substr(0, rest.find(';'));
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            askedX = true;
            TryX(tried, true);
        } else if (name.substr(0, 7) == "wayland") {
            askedWayland = true;
            TryWayland(tried, true);
        } else {
            tried.Answered = true;  // platforms that need no server (offscreen, vnc...) are Qt's to judge
        }
        if (entry.size() == rest.size())
            break;
        rest.remove_prefix(entry.size() + 1);
    }
    if (tried.Answered)
        return std::nullopt;
    std::string chinese = "Ammerlin需要图形显示,但QT_QPA_PLATFORM=" + platforms + "要求的显示无法使用:" +
                          Joined(tried.Reasons, &TReason::Chinese, ";") + "。\n";
    std::string english = "Ammerlin needs a display, but the one QT_QPA_PLATFORM=" + platforms + " asks for cannot be used (" +
                          Joined(tried.Reasons, &TReason::English, "; ") + "): " + HowToRunEnglish;
    // The operator may have meant the display that is there.
    TTried other;
    if (!askedX)
        TryX(other, false);
    if (!other.Answered && !askedWayland)
        TryWayland(other, false);
    if (other.Answered) {
        chinese += "另有显示可以连接:去掉QT_QPA_PLATFORM即可使用它。\n";
        english += "Another display answers: unset QT_QPA_PLATFORM to use it.\n";
    }
    return chinese + HowToRun + english;
}

} // namespace

std::optional<std::string> DisplayProblem()
{
    const std::string platforms = Env("QT_QPA_PLATFORM");
    return platforms.empty() ? AnyDisplayProblem() : NamedPlatformProblem(platforms);
}

std::string PlatformFailedMessage()
{
    return std::string("Ammerlin无法启动图形界面:Qt的平台插件无法初始化。\n") + HowToRun +
           "Ammerlin could not start its window system plugin: " + HowToRunEnglish;
}
