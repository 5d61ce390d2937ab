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
    const std::string path = display.front() == '/' ? display : Env("XDG_RUNTIME_DIR") + "/" + display;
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

// The displays that were named and did not answer, as "DISPLAY=:77".
struct TTried {
    std::vector<std::string> Silent;
    bool Answered = false;
};

// The display the variable names, asked with `answers`.
void Try(TTried& tried, const char* variable, bool (*answers)(const std::string&))
{
    const std::string display = Env(variable);
    if (display.empty())
        return;
    if (answers(display))
        tried.Answered = true;
    else
        tried.Silent.push_back(variable + ("=" + display));
}

void TryX(TTried& tried) { Try(tried, "DISPLAY", XServerAnswers); }
void TryWayland(TTried& tried) { Try(tried, "WAYLAND_DISPLAY", CompositorAnswers); }

} // namespace

std::optional<std::string> DisplayProblem()
{
    TTried tried;
    const std::string platforms = Env("QT_QPA_PLATFORM");
    if (platforms.empty()) {
        TryX(tried);
        TryWayland(tried);
    } else {
        // A list such as "wayland;xcb", each entry with its options after a colon. Platforms that
        // need no server (offscreen, vnc...) are Qt's to judge.
        std::string_view rest = platforms;
        while (!tried.Answered) {
            const std::string_view entry = rest.substr(0, rest.find(';'));
            const std::string_view name = entry.substr(0, entry.find(':'));
            if (name == "xcb")
                TryX(tried);
            else if (name.substr(0, 7) == "wayland")
                TryWayland(tried);
            else
                tried.Answered = true;
            if (entry.size() == rest.size())
                break;
            rest.remove_prefix(entry.size() + 1);
        }
    }
    if (tried.Answered)
        return std::nullopt;
    if (tried.Silent.empty())
        return std::string("Ammerlin需要图形显示,但DISPLAY和WAYLAND_DISPLAY都未设置。\n") + HowToRun +
               "Ammerlin needs a display: " + HowToRunEnglish;
    std::string named;
    for (const std::string& display : tried.Silent)
        named += (named.empty() ? "" : ", ") + display;
    return "Ammerlin需要图形显示,但无法连接到显示" + named + "(没有显示服务器在运行,或不允许连接)。\n" + HowToRun +
           "Ammerlin needs a display, but none answers at " + named + ": " + HowToRunEnglish;
}

std::string PlatformFailedMessage()
{
    return std::string("Ammerlin无法启动图形界面:Qt的平台插件无法初始化。\n") + HowToRun +
           "Ammerlin could not start its window system plugin: " + HowToRunEnglish;
}
