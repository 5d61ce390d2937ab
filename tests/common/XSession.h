#pragma once
// An X server of the test's own (Xvfb), with the window manager openbox when asked, and input
// given through it as a person gives it (the XTEST extension): for what only a real window system
// shows (stacking, the selection, a window manager's placing and activating).
#include "tests/common/Waits.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <poll.h>
#include <signal.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Waits for `done` (polled every 20 ms) at most `timeout`; true when it held.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// An X server of its own (Xvfb) with, when asked, the window manager openbox; both end with it.
class TXSession {
public:
    // Missing programs leave the session unusable, with Why() saying what is missing.
    explicit TXSession(bool withWindowManager)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || (withWindowManager && openbox.isEmpty())) {
            why_ = "Xvfb and openbox are not installed (scripts/deps installs them)";
            return;
        }
        // The server writes its display number once it is ready for clients.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        if (!server_.waitForStarted(5000) || !WaitUntil([this] {
                server_.waitForReadyRead(20);
                return server_.canReadLine();
            }, testwait::kBound)) {
            why_ = "Xvfb did not start";
            return;
        }
        display_ = ":" + server_.readLine().trimmed().toStdString();
        connection_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            why_ = "Xvfb does not answer at " + display_;
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // The input the tests give comes by the server's test keyboard; its first key switches the
        // server's keyboard to that device, and a window manager running then drops and takes its
        // key bindings again, missing keys meanwhile (an Alt+Tab reaching the focused window). One
        // Shift given before the manager starts leaves nothing to switch once it runs.
        if (const std::uint8_t shift = KeyCode(0xFFE1)) {  // Shift_L
            xcb_test_fake_input(connection_, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, root_, 0, 0, 0);
            xcb_test_fake_input(connection_, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, root_, 0, 0, 0);
            free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        }
        if (withWindowManager) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display_));
            manager_.setProcessEnvironment(env);
            manager_.start(openbox, {QStringLiteral("--sm-disable")});
            // A manager in charge names its check window on the root window.
            if (!WaitUntil([this] { return !Windows("_NET_SUPPORTING_WM_CHECK").empty(); }, testwait::kBound)) {
                why_ = "openbox did not take charge of the display";
                return;
            }
        }
        ready_ = true;
    }
    // The X server this program shows its windows on ($DISPLAY), started by someone else: for
    // input given through it; nothing is started or ended.
    TXSession()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) {
            why_ = "no X server answers at $DISPLAY";
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        ready_ = true;
    }
    ~TXSession()
    {
        // The server may drop what a client sent just before it hung up, unread: a request of
        // this session (a close asked of the manager) is carried out before the connection goes.
        if (connection_ && !xcb_connection_has_error(connection_))
            Sync();
        if (connection_)
            xcb_disconnect(connection_);
        for (QProcess* p : {&manager_, &server_}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
    }
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    bool Ready() const { return ready_; }
    // Sends the X server a signal (SIGHUP: the terminal it was started from hung up; SIGTERM: the
    // session ends; SIGKILL: it dies).
    void SignalServer(int signal) { ::kill(static_cast<pid_t>(server_.processId()), signal); }
    const std::string& Why() const { return why_; }
    const std::string& Display() const { return display_; }

    // The windows a property of the root window lists (bottom first for the stacking list).
    std::vector<xcb_window_t> Windows(const char* rootProperty)
    {
        std::vector<xcb_window_t> windows;
        const auto reply = Property(root_, rootProperty, XCB_ATOM_WINDOW);
        if (reply && reply->format == 32) {
            const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
            windows.assign(w, w + xcb_get_property_value_length(reply.get()) / 4);
        }
        return windows;
    }
    // A window's place on the screen (its own area, without the manager's frame).
    struct TRect {
        int X = 0, Y = 0, Width = 0, Height = 0;
        bool Contains(int x, int y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
        int CentreX() const { return X + Width / 2; }
        int CentreY() const { return Y + Height / 2; }
    };
    TRect Geometry(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> size(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
        std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> at(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
        if (!size || !at)
            return {};
        return {at->dst_x, at->dst_y, size->width, size->height};
    }
    // The managed windows, bottom first, with their titles.
    std::vector<std::pair<xcb_window_t, std::string>> Stacking()
    {
        std::vector<std::pair<xcb_window_t, std::string>> windows;
        for (const xcb_window_t w : Windows("_NET_CLIENT_LIST_STACKING"))
            windows.emplace_back(w, Title(w));
        return windows;
    }
    // Asks the window manager to close a window, as its close button or Alt+F4 does. The request
    // is on its way once this returns (the session may end right after).
    void Close(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom("_NET_CLOSE_WINDOW");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = 2;  // from a user's tool
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        Sync();
    }
    // Input as a person gives it, through the server (the XTEST extension): the pointer moved to
    // a point of the screen and a button pressed and released there (`times` in a row: a double
    // click); a key by its keysym, with Control held when asked; ASCII text key by key. Each is
    // on its way once this returns. A click comes as a person's: later than the double-click
    // time after the one before (the server holds it back that long), so that two clicks on two
    // controls are never taken for a double click.
    void Click(int x, int y, int button = 1, int times = 1)
    {
        constexpr std::uint32_t apart = 500;  // ms; Qt's double-click time is 400
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, apart, root_, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
        for (int i = 0; i < times; ++i) {
            xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, root_, 0, 0, 0);
            xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, root_, 0, 0, 0);
        }
        Sync();
    }
    // A drag's steps: the pointer moved to a point of the screen, a button pressed or let go where
    // the pointer stands. Each is on its way once this returns.
    void Move(int x, int y)
    {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
        Sync();
    }
    void Press(int button = 1)
    {
        xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, root_, 0, 0, 0);
        Sync();
    }
    void Release(int button = 1)
    {
        xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button), XCB_CURRENT_TIME, root_, 0, 0, 0);
        Sync();
    }
    // Whether a window is mapped and shown (a managed window once the manager has placed it).
    bool Viewable(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> a(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    // The windows under the pointer, from the root's child (a managed window's frame) down to the
    // deepest window there, as the server stacks them now.
    std::vector<xcb_window_t> UnderPointer()
    {
        std::vector<xcb_window_t> chain;
        for (xcb_window_t w = root_;;) {
            std::unique_ptr<xcb_query_pointer_reply_t, FreeReply> at(
                xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, w), nullptr));
            if (!at || !at->same_screen || at->child == XCB_NONE)
                return chain;
            w = at->child;
            chain.push_back(w);
        }
    }
    // Whether the pointer stands over `window` (or a window inside it) where nothing covers it:
    // a press there goes to it.
    bool PointerOver(xcb_window_t window)
    {
        const std::vector<xcb_window_t> chain = UnderPointer();
        return std::find(chain.begin(), chain.end(), window) != chain.end();
    }
    // Where the pointer stands and what is under it (for a failure's message).
    std::string PointerWhere()
    {
        std::unique_ptr<xcb_query_pointer_reply_t, FreeReply> at(
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
        std::string text = at ? "the pointer at " + std::to_string(at->root_x) + "," + std::to_string(at->root_y)
                              : std::string("the pointer nowhere");
        text += ", over the windows";
        for (const xcb_window_t w : UnderPointer()) {
            const TRect r = Geometry(w);
            text += " " + std::to_string(w) + " (" + std::to_string(r.X) + "," + std::to_string(r.Y) + " " +
                    std::to_string(r.Width) + "x" + std::to_string(r.Height) + ")";
        }
        return text;
    }
    // Whether no client holds the pointer (a popup grabs it while it stands, and lets it go after
    // it has gone): asked by grabbing it for a moment.
    bool PointerFree()
    {
        std::unique_ptr<xcb_grab_pointer_reply_t, FreeReply> grab(xcb_grab_pointer_reply(
            connection_,
            xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                             XCB_CURRENT_TIME),
            nullptr));
        if (!grab || grab->status != XCB_GRAB_STATUS_SUCCESS)
            return false;
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        Sync();
        return true;
    }
    // The window that has the keyboard.
    xcb_window_t Focus()
    {
        std::unique_ptr<xcb_get_input_focus_reply_t, FreeReply> focus(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        return focus ? focus->focus : 0;
    }
    // The windows shown over the others without the window manager (a menu, a drop-down list),
    // as they stand now.
    std::vector<xcb_window_t> Popups()
    {
        std::vector<xcb_window_t> popups;
        std::unique_ptr<xcb_query_tree_reply_t, FreeReply> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
        if (!tree)
            return popups;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> a(xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
            if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE && children[i] != own_)
                popups.push_back(children[i]);
        }
        return popups;
    }
    // Whether the server gives the keyboard to the window of the widget that has the focus in
    // this process. On a loaded machine the window manager's focus can come after Qt's: a key
    // sent before it goes to no window of ours.
    bool KeyboardIsOurs()
    {
        QWidget* focused = QApplication::focusWidget();
        return focused && Focus() == static_cast<xcb_window_t>(focused->window()->winId());
    }
    // Who has the keyboard, in Qt's eyes and the server's (for a failure's message).
    std::string Keyboard()
    {
        QWidget* focused = QApplication::focusWidget();
        QWidget* active = QApplication::activeWindow();
        return "the server's focus window " + std::to_string(Focus()) + ", Qt's focus widget's window " +
               (focused ? std::to_string(focused->window()->winId()) + " (" + focused->metaObject()->className() + ")"
                        : std::string("none")) +
               ", Qt's active window " + (active ? std::to_string(active->winId()) : std::string("none"));
    }
    // A key to the widget of this process that has the focus, once the server gives the keyboard
    // to its window (waited for within the tests' bound, failing by name).
    void KeyToOurFocus(std::uint32_t keysym, bool control = false)
    {
        EXPECT_TRUE(testwait::SpinAtMost([this] { return KeyboardIsOurs(); }, testwait::kBound))
            << "the server never gave the keyboard to our focus: " << Keyboard();
        Key(keysym, control);
    }
    void Key(std::uint32_t keysym, bool control = false)
    {
        const std::uint8_t ctrl = KeyCode(0xFFE3);  // Control_L
        if (control)
            xcb_test_fake_input(connection_, XCB_KEY_PRESS, ctrl, XCB_CURRENT_TIME, root_, 0, 0, 0);
        const std::uint8_t code = KeyCode(keysym);
        xcb_test_fake_input(connection_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
        if (control)
            xcb_test_fake_input(connection_, XCB_KEY_RELEASE, ctrl, XCB_CURRENT_TIME, root_, 0, 0, 0);
        Sync();
    }
    void Type(const std::string& ascii)
    {
        for (const char c : ascii)
            Key(static_cast<std::uint8_t>(c));  // the keysyms of ASCII are its codes
    }
    // The text of the PRIMARY selection as its owner gives it, or nothing within `bound` (then
    // SelectionWhy() says why: no answer in time, an answer without text, a broken connection).
    // The owner answers from its event loop, so the answer also tells that it has handled the
    // input sent before the question. The wait sleeps on the connection until something comes
    // from the server or the bound passes.
    std::optional<std::string> PrimaryText(std::chrono::milliseconds bound)
    {
        if (!own_) {
            own_ = xcb_generate_id(connection_);
            xcb_create_window(connection_, XCB_COPY_FROM_PARENT, own_, root_, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        // Each question names a property of its own, taken in turn from a few: the answer to an
        // earlier question that came after its bound is then known for that and passed over,
        // never read as the answer to this one.
        const std::string intoName = "AMMERLIN_SELECTION_" + std::to_string(question_++ % 8);
        const xcb_atom_t text = Atom("UTF8_STRING"), into = Atom(intoName.c_str());
        xcb_delete_property(connection_, own_, into);
        xcb_convert_selection(connection_, own_, XCB_ATOM_PRIMARY, text, into, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            // What the connection has read already first: the descriptor tells only of what is new.
            while (std::unique_ptr<xcb_generic_event_t, FreeReply> event{xcb_poll_for_event(connection_)}) {
                if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                    continue;
                const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
                if (notify->property != XCB_ATOM_NONE && notify->property != into)
                    continue;  // a late answer to an earlier question
                if (notify->property == XCB_ATOM_NONE) {
                    selectionWhy_ = "the selection's owner gave no text (or there is no owner)";
                    return std::nullopt;
                }
                const auto reply = Property(own_, intoName.c_str(), text);
                if (!reply)
                    return std::string();
                return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                   static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
            }
            if (xcb_connection_has_error(connection_)) {
                selectionWhy_ = "the connection to the X server broke";
                return std::nullopt;
            }
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                selectionWhy_ = "no answer for the selection within " + std::to_string(bound.count()) + " ms";
                return std::nullopt;
            }
            pollfd connection{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&connection, 1, static_cast<int>(left.count()));   // an interruption only turns the loop
        }
    }
    // Why the last PrimaryText gave nothing.
    const std::string& SelectionWhy() const { return selectionWhy_; }

    // A round trip through the window manager: it answers a request for the frame a window would
    // get (by setting _NET_FRAME_EXTENTS on an unmapped window of the test's) in its turn, after
    // everything sent to it before, so the mapping, placing, stacking and focusing of the windows
    // it lists already is over once it has answered. False when no answer came within `bound`.
    bool ManagerRoundTrip(std::chrono::milliseconds bound)
    {
        if (!probe_) {
            probe_ = xcb_generate_id(connection_);
            xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe_, root_, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        xcb_delete_property(connection_, probe_, Atom("_NET_FRAME_EXTENTS"));
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = probe_;
        event.type = Atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
        return WaitUntil([this] { return Property(probe_, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL) != nullptr; },
                         bound);
    }

    // A window's title as the window manager shows it.
    std::string Title(xcb_window_t window)
    {
        const auto reply = Property(window, "_NET_WM_NAME", Atom("UTF8_STRING"));
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

private:
    struct FreeReply {
        void operator()(void* p) const { std::free(p); }
    };
    using TPropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

    // A round trip: everything sent before has reached the server.
    void Sync()
    {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    std::uint8_t KeyCode(std::uint32_t keysym)
    {
        if (keysyms_.empty()) {
            const xcb_setup_t* setup = xcb_get_setup(connection_);
            const int count = setup->max_keycode - setup->min_keycode + 1;
            std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeReply> map(xcb_get_keyboard_mapping_reply(
                connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
                nullptr));
            if (!map)
                return 0;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
            for (int k = 0; k < count; ++k)
                for (int j = 0; j < map->keysyms_per_keycode; ++j)
                    keysyms_.emplace_back(syms[k * map->keysyms_per_keycode + j],
                                          static_cast<std::uint8_t>(setup->min_keycode + k));
        }
        for (const auto& [sym, code] : keysyms_)
            if (sym == keysym)
                return code;
        return 0;
    }

    xcb_atom_t Atom(const char* name)
    {
        const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    TPropertyReply Property(xcb_window_t window, const char* name, xcb_atom_t type)
    {
        const auto cookie = xcb_get_property(connection_, 0, window, Atom(name), type, 0, 4096);
        TPropertyReply reply(xcb_get_property_reply(connection_, cookie, nullptr));
        if (reply && reply->type == static_cast<xcb_atom_t>(XCB_ATOM_NONE))
            reply.reset();
        return reply;
    }

    QProcess server_, manager_;
    std::string display_, why_;
    xcb_connection_t* connection_ = nullptr;
    std::string selectionWhy_;
    xcb_window_t root_ = 0;
    xcb_window_t own_ = 0;  // the test's window that asks for the selection
    unsigned question_ = 0;  // the questions for the selection asked so far
    xcb_window_t probe_ = 0;  // the test's window whose frame the manager is asked for
    std::vector<std::pair<xcb_keysym_t, std::uint8_t>> keysyms_;
    bool ready_ = false;
};

// Runs `test` of this test program again on an X server of its own (with the window manager when
// asked), where the offscreen platform cannot show what the test is about, and checks that it
// passed there.
inline void RunTestOnX(const char* test, bool withWindowManager)
{
    TXSession x(withWindowManager);
    if (!x.Ready()) {
        ADD_FAILURE() << "no X server for " << test << ": " << x.Why();
        return;
    }
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x.Display()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1").arg(QString::fromLatin1(test)), QStringLiteral("--gtest_brief=1")});
    const bool ended = run.waitForFinished(10 * 60 * 1000);
    if (!ended)
        run.kill();
    run.waitForFinished(5000);
    const std::string output = run.readAll().toStdString();
    EXPECT_TRUE(ended) << "the run on X did not end within ten minutes:\n" << output;
    EXPECT_TRUE(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
