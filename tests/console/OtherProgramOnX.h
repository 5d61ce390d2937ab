#pragma once
// Another program on the test's X server, as an operator has one beside the console: it holds the
// clipboard, the primary selection and a drag's selection with a text, drags the text onto a
// window and drops it, presses keys with Shift held, clicks with no wait between clicks, and reads
// the clipboard another program holds.
#include "tests/common/Waits.h"
#include "tests/common/XSession.h"

#include <QPoint>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace otherprogram {

// Another program on the display: it holds the clipboard, the primary selection and a drag's
// selection with a text, which it gives as UTF-8 to whoever asks (from a thread of its own, while
// the test drives the console); it drags the text onto a window and drops it there; and it presses
// keys with Shift held where a key needs it, which the test session's input does not.
class TOtherProgram {
public:
    explicit TOtherProgram(const std::string& display)
    {
        c_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        w_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          screen->root_visual, 0, nullptr);
        clipboard_ = Atom("CLIPBOARD");
        targets_ = Atom("TARGETS");
        dnd_ = Atom("XdndSelection");
        texts_ = {Atom("UTF8_STRING"), Atom("text/plain;charset=utf-8")};
        ready_ = clipboard_ && targets_ && dnd_ && texts_[0] && texts_[1];
        if (ready_)
            server_ = std::thread([this] { Serve(); });
    }
    ~TOtherProgram()
    {
        if (server_.joinable()) {
            xcb_client_message_event_t end{};
            end.response_type = XCB_CLIENT_MESSAGE;
            end.format = 32;
            end.window = w_;
            end.type = targets_;
            xcb_send_event(c_, 0, w_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&end));
            xcb_flush(c_);
            server_.join();
        }
        xcb_disconnect(c_);
    }
    bool Ready() const { return ready_; }
    // How many times this program has given its text to whoever asked.
    int TextsGiven() const { return given_; }
    // Takes the clipboard, the primary selection and the drag's selection with `text`; true once
    // the server names this program their owner.
    bool Hold(const std::string& text)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            text_ = text;
        }
        const xcb_atom_t selections[] = {clipboard_, XCB_ATOM_PRIMARY, dnd_};
        for (const xcb_atom_t selection : selections)
            xcb_set_selection_owner(c_, w_, selection, XCB_CURRENT_TIME);
        for (const xcb_atom_t selection : selections) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr);
            const bool ours = owner && owner->owner == w_;
            std::free(owner);
            if (!ours)
                return false;
        }
        return true;
    }
    // Gives the primary selection up (its owner is then nobody).
    void LetThePrimaryGo()
    {
        xcb_set_selection_owner(c_, XCB_NONE, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
        Sync();
    }
    // A click at a point of the screen with no wait before it (the test session's clicks come
    // half a second apart), so that several fall in one second.
    void QuickClick(const QPoint& at)
    {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(at.x()),
                            static_cast<std::int16_t>(at.y()), 0);
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
        Sync();
    }
    // A key as the keyboard gives it, Shift held for `shifted`.
    void Key(std::uint32_t keysym, bool shifted = false)
    {
        const std::uint8_t shift = KeyCode(0xFFE1), code = KeyCode(keysym);
        if (shifted)
            xcb_test_fake_input(c_, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
        if (shifted)
            xcb_test_fake_input(c_, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, root_, 0, 0, 0);
        Sync();
    }
    bool HasKey(std::uint32_t keysym) { return KeyCode(keysym) != 0; }
    // Ctrl+C as the keyboard gives it.
    void CtrlC()
    {
        const std::uint8_t control = KeyCode(0xFFE3), c = KeyCode('c');
        xcb_test_fake_input(c_, XCB_KEY_PRESS, control, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_PRESS, c, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, c, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, control, XCB_CURRENT_TIME, root_, 0, 0, 0);
        Sync();
    }
    // The clipboard's text as the program that holds it gives it (not this one), or nothing when
    // no answer with a text came within `bound`.
    std::optional<std::string> ClipboardText(std::chrono::milliseconds bound)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pasted_.reset();
        }
        xcb_convert_selection(c_, w_, clipboard_, texts_[0], Atom("AMMERLIN_CLIPBOARD"), XCB_CURRENT_TIME);
        xcb_flush(c_);
        std::optional<std::string> text;
        WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            text = pasted_;
            return text.has_value();
        }, bound);
        return text && !text->empty() ? text : std::nullopt;
    }
    // The characters of `text` a keyboard has, typed key by key (capitals with Shift).
    void Type(const std::string& text)
    {
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x80 && std::isprint(u))
                Key(std::isupper(u) ? static_cast<std::uint32_t>(std::tolower(u)) : u, std::isupper(u) != 0);
        }
    }
    // The text held dragged onto the window `target` (the program's top-level window) and dropped
    // at the screen's point `at`, as a drag from this program's window ends there: the target is
    // told the drag entered, where it is, and that it is dropped, after it said it takes it. Empty
    // when the target took the drop and said it was done; why not otherwise.
    std::string Drop(xcb_window_t target, const QPoint& at, std::chrono::milliseconds bound)
    {
        status_ = 0;
        finished_ = false;
        const auto send = [&](const char* type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4) {
            xcb_client_message_event_t m{};
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 32;
            m.window = target;
            m.type = Atom(type);
            m.data.data32[0] = w_;
            m.data.data32[1] = d1;
            m.data.data32[2] = d2;
            m.data.data32[3] = d3;
            m.data.data32[4] = d4;
            xcb_send_event(c_, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
            xcb_flush(c_);
        };
        const std::uint32_t point = (static_cast<std::uint32_t>(at.x()) << 16) | static_cast<std::uint32_t>(at.y());
        send("XdndEnter", 5u << 24, texts_[0], texts_[1], 0);
        send("XdndPosition", 0, point, XCB_CURRENT_TIME, Atom("XdndActionCopy"));
        if (!WaitUntil([&] { return status_ != 0; }, bound))
            return "the window never answered where the drag was";
        if (status_ != 2)
            return "the window refused the drag";
        send("XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
        if (!WaitUntil([&] { return finished_.load(); }, bound))
            return "the window never said it had taken the drop";
        return {};
    }

private:
    void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }
    std::uint8_t KeyCode(std::uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
        std::uint8_t code = 0;
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int k = 0; k < count * map->keysyms_per_keycode && !code; ++k)
                if (syms[k] == keysym)
                    code = static_cast<std::uint8_t>(setup->min_keycode + k / map->keysyms_per_keycode);
        }
        std::free(map);
        return code;
    }
    // Answers each request for the text, and notes the drag's answers, until the destructor's
    // message comes.
    void Serve()
    {
        const xcb_atom_t status = Atom("XdndStatus"), finished = Atom("XdndFinished");
        while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (m->type == status) {
                    status_ = (m->data.data32[1] & 1) ? 2 : 1;
                } else if (m->type == finished) {
                    finished_ = true;
                } else {
                    std::free(event);
                    return;
                }
            }
            if (type == XCB_SELECTION_NOTIFY) {
                const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
                std::string got;
                if (n->property != XCB_NONE) {
                    xcb_get_property_reply_t* reply = xcb_get_property_reply(
                        c_, xcb_get_property(c_, 1, w_, n->property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
                    if (reply)
                        got.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                                   static_cast<std::size_t>(xcb_get_property_value_length(reply)));
                    std::free(reply);
                }
                std::lock_guard<std::mutex> lock(mutex_);
                pasted_ = got;
            }
            if (type == XCB_SELECTION_REQUEST) {
                const auto* r = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                xcb_atom_t property = r->property ? r->property : r->target;
                if (r->target == targets_) {
                    const xcb_atom_t offered[] = {targets_, texts_[0], texts_[1]};
                    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, property, XCB_ATOM_ATOM, 32, 3, offered);
                } else if (r->target == texts_[0] || r->target == texts_[1]) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, property, r->target, 8,
                                        static_cast<std::uint32_t>(text_.size()), text_.data());
                    ++given_;
                } else {
                    property = XCB_NONE;
                }
                xcb_selection_notify_event_t told{};
                told.response_type = XCB_SELECTION_NOTIFY;
                told.time = r->time;
                told.requestor = r->requestor;
                told.selection = r->selection;
                told.target = r->target;
                told.property = property;
                xcb_send_event(c_, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&told));
                xcb_flush(c_);
            }
            std::free(event);
        }
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0, w_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, dnd_ = 0;
    std::vector<xcb_atom_t> texts_;
    std::mutex mutex_;
    std::string text_;
    std::optional<std::string> pasted_;  // the clipboard's text as its owner answered
    std::thread server_;
    std::atomic<int> status_{0};  // the drag's answer: none yet, refused, taken
    std::atomic<bool> finished_{false};
    std::atomic<int> given_{0};  // texts given to whoever asked
    bool ready_ = false;
};


} // namespace otherprogram
