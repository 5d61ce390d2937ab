// A drop-down never outlives the reason it stood: every road that takes the user or the program
// away from it closes it (a close of its own, a focus or an activation elsewhere, its form closed,
// hidden, disabled, minimised or covered by a modal box), for every drop-down kind, standing on a
// plain form, on a dialog run modally, or in a cell of the vertical grid. After each, the next
// drop-down the user opens stands: nothing the road left behind closes it. (A popup edit with a
// lent panel runs its own loop inside the key that drops it, so a road must be played from
// inside that loop; it is not in these tables.)
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"

#include "tests/common/ModalAnswer.h"
#include "tests/common/Waits.h"
#include "tests/common/XSession.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "platform/vcl/ExtCtrls.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace {
namespace dropgoes {

using namespace vgtest;
using namespace kindtest;

// Input through the X server this program shows its windows on, with the modifiers a person
// holds (Alt for the window manager's keys), and the iconify a window manager's button asks for.
class TXUser {
public:
    TXUser() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (!xcb_connection_has_error(connection_))
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~TXUser() { xcb_disconnect(connection_); }
    TXUser(const TXUser&) = delete;
    TXUser& operator=(const TXUser&) = delete;
    bool Ready() const { return root_ != 0; }
    void Key(std::uint32_t keysym, std::uint32_t modifier = 0)
    {
        if (modifier)
            Fake(XCB_KEY_PRESS, Code(modifier));
        Fake(XCB_KEY_PRESS, Code(keysym));
        Fake(XCB_KEY_RELEASE, Code(keysym));
        if (modifier)
            Fake(XCB_KEY_RELEASE, Code(modifier));
        xcb_aux_sync();
    }
    // A key typed with a modifier held that a person lets go only once `taken` holds: Alt+Tab's
    // Alt is held until the window manager's switcher has the keyboard. Let go in the same burst,
    // the release reaches the focused window before the window manager grabs the keyboard, and
    // the switcher waits for a release it never sees, taking the user's next key as its end.
    void KeyHolding(std::uint32_t keysym, std::uint32_t modifier, const std::function<bool()>& taken)
    {
        Fake(XCB_KEY_PRESS, Code(modifier));
        Fake(XCB_KEY_PRESS, Code(keysym));
        Fake(XCB_KEY_RELEASE, Code(keysym));
        xcb_aux_sync();
        EXPECT_TRUE(testwait::SpinAtMost(taken, testwait::kBound))
            << "the window manager never took the keyboard: " << KeyboardHolder();
        Fake(XCB_KEY_RELEASE, Code(modifier));
        xcb_aux_sync();
    }
    void Click(int x, int y)
    {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, x, y, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_aux_sync();
    }
    // What the window manager's iconify button and a pager ask for (ICCCM WM_CHANGE_STATE).
    void Iconify(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom("WM_CHANGE_STATE");
        event.data.data32[0] = 3;  // IconicState
        Send(event);
    }
    void Close(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom("_NET_CLOSE_WINDOW");
        event.data.data32[1] = 2;
        Send(event);
    }

private:
    // Whether another client holds the keyboard grabbed, and the server's focus window (asked only
    // once a wait failed: a grab tried while the switcher starts would take the keyboard from it).
    std::string KeyboardHolder()
    {
        std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&free)> grab(
            xcb_grab_keyboard_reply(connection_,
                                    xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC),
                                    nullptr),
            &free);
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&free)> focus(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr), &free);
        return std::string(!grab ? "no answer to a grab" : grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED
                                                               ? "another client holds the keyboard"
                                                               : "no client holds the keyboard") +
               ", the server's focus window " + std::to_string(focus ? focus->focus : 0);
    }
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }
    void Fake(std::uint8_t type, std::uint8_t code)
    {
        xcb_test_fake_input(connection_, type, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    }
    void Send(const xcb_client_message_event_t& event)
    {
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_aux_sync();
    }
    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }
    std::uint8_t Code(std::uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* map = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
        std::uint8_t code = 0;
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int k = 0; k < count && !code; ++k)
                for (int j = 0; j < map->keysyms_per_keycode && !code; ++j)
                    if (syms[k * map->keysyms_per_keycode + j] == keysym)
                        code = static_cast<std::uint8_t>(setup->min_keycode + k);
            free(map);
        }
        return code;
    }
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

constexpr std::uint32_t kEscape = 0xFF1B, kReturn = 0xFF0D, kTab = 0xFF09, kDown = 0xFF54, kF4 = 0xFFC1,
                        kAlt = 0xFFE9;

bool OnX() { return QGuiApplication::platformName() == "xcb"; }

// The cases whose name holds $DROP_ROADS_ONLY (all when it is not set): one case run again alone.
bool Chosen(const std::string& name)
{
    const QByteArray only = qgetenv("DROP_ROADS_ONLY");
    return only.isEmpty() || name.find(only.toStdString()) != std::string::npos;
}

class DropDownGoesWithItsFormTest : public VGridTest {
protected:
    DropDownGoesWithItsFormTest() : VGridTest(INPLACE_KIND_UNITS) {}
    void SetUp() override
    {
        VGridTest::SetUp();
        grid->Free();
        grid = nullptr;
        form->SetBounds(40, 40, 300, 200);
        // A window of the program beside the host, and where the user finds it.
        other = new TForm(nullptr);
        other->SetBounds(700, 500, 260, 160);
        otherField = new TEdit(other);
        otherField->SetParent(other);
        otherField->SetBounds(10, 10, 120, 24);
        other->Show();
    }
    void TearDown() override
    {
        for (TForm* f : {host, other})
            if (f)
                f->Free();
        host = other = nullptr;
        Turn();
        EXPECT_EQ(cxPopupWindowCount(), 0) << "a drop-down outlived its test";
        VGridTest::TearDown();
    }
    // A host form with a field and Default and Cancel buttons, shown at (300, 100).
    TForm* NewHost()
    {
        if (host)
            host->Free();
        Turn();
        host = new TForm(nullptr);
        host->SetBounds(300, 100, 360, 320);
        field = new TEdit(host);
        field->SetParent(host);
        field->SetBounds(10, 280, 120, 24);
        for (bool isCancel : {false, true}) {
            auto* button = new TButton(host);
            button->SetParent(host);
            button->SetBounds(260, isCancel ? 40 : 10, 80, 24);
            (isCancel ? button->Cancel : button->Default) = true;
            button->ModalResult = isCancel ? mrCancel : mrOk;
        }
        return host;
    }
    struct StandAlone {
        const char* name;
        std::function<TcxCustomDropDownEdit*(TWinControl*)> make;
    };
    static std::vector<StandAlone> Kinds()
    {
        return {
            {"combo", [](TWinControl* o) {
                 auto* e = new TcxComboBox(o);
                 e->Properties()->SetItems({"峰", "平", "谷"});
                 return e;
             }},
            {"mru", [](TWinControl* o) {
                 auto* e = new TcxMRUEdit(o);
                 e->Properties()->SetItems({"东区", "西区"});
                 return e;
             }},
            {"image combo", [](TWinControl* o) {
                 auto* e = new TcxImageComboBox(o);
                 TcxImageComboBoxItem* item = e->Properties()->Items()->Add();
                 item->SetValue(Variant(1));
                 item->SetDescription("one");
                 return e;
             }},
            {"date", [](TWinControl* o) { return new TcxDateEdit(o); }},
            {"calc", [](TWinControl* o) { return new TcxCalcEdit(o); }},
            {"blob", [](TWinControl* o) { return new TcxBlobEdit(o); }},
        };
    }
    // The editor placed on `parent`, focused, dropped by F4 (by the server's key on X); false when
    // it would not drop.
    static bool Drop(TcxCustomDropDownEdit* e)
    {
        e->SetFocus();
        Turn();
        if (OnX()) {
            TXSession x;
            x.KeyToOurFocus(kF4);
        } else {
            KeyToFocus(Qt::Key_F4);
        }
        return testwait::SpinAtMost([&] { return e->DroppedDown() && cxPopupWindowCount() > 0; }, testwait::kBound);
    }
    // Whether the drop-down has gone (within the bound: the window system answers in its time).
    static bool Gone(const std::function<bool()>& down)
    {
        return testwait::SpinAtMost([&] { return !down() && cxPopupWindowCount() == 0; },
                                    std::chrono::seconds(10));
    }
    // Nothing a road left behind closes the next drop-down the user opens on a form of the
    // program that is active: it stands through the rests after it, and the first Esc closes it.
    void NextDropDownStands(const char* after)
    {
        SCOPED_TRACE(testing::Message() << "the next drop-down, after " << after);
        auto* probe = new TForm(nullptr);
        probe->SetBounds(80, 600, 240, 120);
        auto* e = new TcxDateEdit(probe);
        e->SetParent(probe);
        e->SetBounds(10, 10, 160, 24);
        if (!Activate(probe)) {
            ADD_FAILURE() << "the probe form never active";
        } else if (!Drop(e)) {
            ADD_FAILURE() << "not dropped";
        } else {
            Settle();
            Turn();
            Settle();
            EXPECT_TRUE(e->DroppedDown()) << "closed by what was left";
            if (OnX())
                TXSession().KeyToOurFocus(kEscape);
            else
                KeyToFocus(Qt::Key_Escape);
            EXPECT_TRUE(Gone([e] { return e->DroppedDown(); })) << "Esc left it down";
        }
        probe->Free();
        Turn();
    }

public:
    // The tables below, each case named "<kind> <host>, <road>[, <when>]", run where `take` says.
    // `focusing`: each editor's close-up handler gives the focus back to its field.
    void ProgramRoads(const std::function<bool(const std::string&)>& take, bool focusing = false);
    void UserRoads(const std::function<bool(const std::string&)>& take);

    TForm* host = nullptr;
    TForm* other = nullptr;
    TEdit* field = nullptr;
    TEdit* otherField = nullptr;
};

// The program's roads, with the drop-down on a plain form and on a dialog run modally: its own
// close (CloseUp), the focus moved to a field of the form, another form shown, a modal box over
// it, the form closed, hidden, disabled or minimised. Each closes the drop-down, and the form
// never stands with it (or without it, its focus given away) holding the keys wrongly; a close-up
// handler that focuses its field raises nothing whatever the road.
void DropDownGoesWithItsFormTest::ProgramRoads(const std::function<bool(const std::string&)>& take, bool focusing)
{
    struct Road {
        const char* name;
        std::function<void(DropDownGoesWithItsFormTest&, TcxCustomDropDownEdit*)> act;
        bool formGoes;
    };
    const std::vector<Road> roads{
        {"its CloseUp", [](auto&, TcxCustomDropDownEdit* e) { e->SetDroppedDown(false); }, false},
        {"the focus moved to the form's field", [](auto& t, TcxCustomDropDownEdit*) { t.field->SetFocus(); }, false},
        {"another form activated",
         [](auto& t, TcxCustomDropDownEdit*) {
             t.other->Show();
             t.other->Peer()->activateWindow();
             t.otherField->SetFocus();
         },
         false},
        {"a modal box over it",
         [](auto& t, TcxCustomDropDownEdit* e) {
             auto* box = new TForm(nullptr);
             box->SetBounds(350, 150, 200, 100);
             bool downUnderIt = true;
             {
                 testmodal::TModalAnswer answer("the box");
                 answer.Then([&] {
                     downUnderIt = !Gone([e] { return e->DroppedDown(); });
                     box->SetModalResult(mrOk);
                 });
                 box->ShowModal();
             }
             box->Free();
             EXPECT_FALSE(downUnderIt) << "down under the modal box";
             (void)t;
         },
         false},
        {"the form closed", [](auto& t, TcxCustomDropDownEdit*) { t.host->Close(); }, true},
        {"the form hidden", [](auto& t, TcxCustomDropDownEdit*) { t.host->Hide(); }, true},
        {"the form disabled", [](auto& t, TcxCustomDropDownEdit*) { t.host->SetEnabled(false); }, false},
    };
    for (bool settled : {true, false})
    for (bool modal : {false, true})
        for (const StandAlone& k : Kinds())
            for (const Road& r : roads) {
                // In a modal run the other forms are disabled, and a dialog ends by its result (closed),
                // not by a hide or a disable of its own.
                if (modal && (std::string_view(r.name) == "the form disabled" || std::string_view(r.name) == "the form hidden" ||
                              std::string_view(r.name) == "another form activated"))
                    continue;
                // The handler's focus, asked after the program's, is the later word.
                if (focusing && std::string_view(r.name) == "the focus moved to the form's field")
                    continue;
                const std::string name = std::string(k.name) + (modal ? " in a modal dialog, " : " on a form, ") + r.name +
                                         (settled ? ", once it holds the activation" : ", as it maps") +
                                         (focusing ? ", its close focusing its field" : "");
                if (!take(name) || !Chosen(name))
                    continue;
                SCOPED_TRACE(name);
                TForm* f = NewHost();
                TcxCustomDropDownEdit* e = k.make(f);
                e->SetParent(f);
                e->SetBounds(10, 10, 160, 24);
                // A close-up handler that gives the focus back to its field, as programs write
                // them: on a form that goes it is no fault, and nothing raises.
                if (focusing)
                    e->Properties()->OnCloseUp = [e](TObject*) { e->SetFocus(); };
                bool gone = false, dropped = false;
                const auto play = [&] {
                    if (!(dropped = Drop(e)))
                        return;
                    // Once the window system said the drop-down that takes the activation holds
                    // it; or at once, its answer still on its way.
                    if (settled) {
                        TcxCustomPopupWindow* p = cxPopupWindow(cxPopupWindowCount() - 1);
                        if (p->CaptureFocus()) {
                            EXPECT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == p->Peer(); }))
                                << "the drop-down never held the activation";
                        }
                        Settle();
                    }
                    EXPECT_NO_THROW(r.act(*this, e));
                    // A dialog closed in its run hides once the run goes on: weighed after it.
                    if (modal && r.formGoes)
                        return;
                    gone = Gone([e] { return e->DroppedDown(); });
                    if (!gone) {
                        ADD_FAILURE() << "down after it: the active window " << QApplication::activeWindow()
                                      << ", the focus " << QApplication::focusWidget() << ", the form shown "
                                      << f->Visible() << " active " << f->Active() << " enabled " << f->Enabled() << "; the drop-down active "
                                      << (QApplication::activeWindow() == cxPopupWindow(cxPopupWindowCount() - 1)->Peer())
                                      << ", the field focused " << field->Focused() << ", the editor focused " << e->Focused();
                    }
                    // The field the program focused takes what is typed next, its form active.
                    if (gone && std::string_view(r.name) == "the focus moved to the form's field") {
                        EXPECT_TRUE(SpinUntil([&] { return f->Active() && field->Focused(); }))
                            << "the form active " << f->Active() << ", the field focused " << field->Focused();
                        field->SetText("");
                        KeyToFocus(Qt::Key_7, Qt::NoModifier, "7");
                        EXPECT_EQ(field->Text(), "7") << "the key went elsewhere";
                    }
                };
                if (modal) {
                    testmodal::TModalAnswer answer("the dialog");
                    answer.Then([&] {
                        if (Activate(f))
                            play();
                        else
                            ADD_FAILURE() << "the dialog never active";
                        if (f->ModalResult() == mrNone)
                            f->SetModalResult(mrAbort);
                    });
                    EXPECT_NO_THROW(f->ShowModal());
                    if (r.formGoes)
                        gone = Gone([e] { return e->DroppedDown(); });
                } else if (Activate(f)) {
                    play();
                } else {
                    ADD_FAILURE() << "the form never active";
                }
                EXPECT_TRUE(dropped) << "not dropped";
                EXPECT_TRUE(gone) << "left down";
                EXPECT_EQ(cxPopupWindowCount(), 0);
                host->Free();
                host = nullptr;
                Turn();
                NextDropDownStands(r.name);
            }
}

// The user's roads through the window system (X with a window manager, input by the server as a
// person gives it): a click beside it on its form, on another form of the program or on the
// desktop; the keys that close it (Esc, Enter, Tab, Alt+Down); Alt+Tab to another window; the
// window manager closing the form (its close button, Alt+F4) or minimising it. The drop-down
// stands on a plain form, on a dialog run modally, or in a cell of the vertical grid.
void DropDownGoesWithItsFormTest::UserRoads(const std::function<bool(const std::string&)>& take)
{
    TXUser user;
    ASSERT_TRUE(user.Ready());
    enum class Host { Form, Dialog, Cell };
    struct Road {
        const char* name;
        std::function<void(DropDownGoesWithItsFormTest&, TXUser&)> act;
        bool formGoes;
        bool onlyOnAForm;   // needs a window of the program the host does not disable
    };
    const auto toFocus = [](std::uint32_t key, std::uint32_t mod = 0) {
        return [key, mod](auto&, TXUser& u) {
            TXSession x;
            EXPECT_TRUE(testwait::SpinAtMost([&] { return x.KeyboardIsOurs(); }, testwait::kBound)) << x.Keyboard();
            u.Key(key, mod);
        };
    };
    const std::vector<Road> roads{
        {"Esc", toFocus(kEscape), false, false},
        {"Enter", toFocus(kReturn), false, false},
        {"Tab", toFocus(kTab), false, false},
        {"Alt+Down", toFocus(kDown, kAlt), false, false},
        {"a click beside it on its form", [](auto& t, TXUser& u) {
             const QPoint at = t.host->Peer()->mapToGlobal(QPoint(200, 250));
             u.Click(at.x(), at.y());
         }, false, false},
        {"a click on another form", [](auto& t, TXUser& u) {
             const QPoint at = t.other->Peer()->mapToGlobal(QPoint(150, 100));
             u.Click(at.x(), at.y());
         }, false, true},
        {"a click on the desktop", [](auto&, TXUser& u) { u.Click(1200, 60); }, false, false},
        {"Alt+Tab", [](auto&, TXUser& u) {
             TXSession x;
             EXPECT_TRUE(testwait::SpinAtMost([&] { return x.KeyboardIsOurs(); }, testwait::kBound)) << x.Keyboard();
             // The switcher holds the keyboard: no window of the program has it, if only for a
             // moment (what the program does as it loses it may bring a window of it back).
             bool taken = false;
             const QMetaObject::Connection watch = QObject::connect(
                 qApp, &QGuiApplication::focusWindowChanged, [&taken](QWindow* w) { taken = taken || !w; });
             u.KeyHolding(kTab, kAlt, [&taken] { return taken || QGuiApplication::focusWindow() == nullptr; });
             QObject::disconnect(watch);
         }, false, true},
        {"Alt+F4", toFocus(kF4, kAlt), false, false},
        {"the close button", [](auto& t, TXUser& u) { u.Close(t.host->Peer()->winId()); }, true, false},
        {"minimised", [](auto& t, TXUser& u) { u.Iconify(t.host->Peer()->winId()); }, true, false},
    };
    for (Host h : {Host::Form, Host::Dialog, Host::Cell})
        for (const StandAlone& k : Kinds())
            for (const Road& r : roads) {
                if ((r.onlyOnAForm && h == Host::Dialog) ||
                    (std::string_view(r.name) == "Enter" && std::string_view(k.name) == "blob"))
                    continue;
                const std::string name = std::string(k.name) +
                                         (h == Host::Form ? " on a form, " : h == Host::Dialog ? " in a modal dialog, " : " in a cell, ") +
                                         r.name;
                if (!take(name) || !Chosen(name))
                    continue;
                SCOPED_TRACE(name);
                TForm* f = NewHost();
                TcxCustomDropDownEdit* e = nullptr;
                TcxCustomVerticalGrid* g = nullptr;
                if (h == Host::Cell) {
                    g = NewGridHost(f, GridHost::OneRecord);
                    const Kind* kind = nullptr;
                    static const std::vector<Kind> all = InplaceKinds();
                    for (const Kind& ik : all)
                        if (std::string_view(ik.name) == k.name)
                            kind = &ik;
                    ASSERT_NE(kind, nullptr) << "no cell kind";
                    kind->add(g);
                    g->SetBounds(0, 0, 250, 200);
                    g->SetParent(f);
                } else {
                    e = k.make(f);
                    e->SetParent(f);
                    e->SetBounds(10, 10, 160, 24);
                }
                bool gone = false, dropped = false;
                const auto play = [&] {
                    if (g) {
                        g->SetFocus();
                        g->FocusRow(g->Rows()->GetRow(0), 0);
                        Turn();
                        TXSession().KeyToOurFocus(0xFFBF);  // F2
                        if (!testwait::SpinAtMost([&] { return g->GetIsEditing(); }, testwait::kBound))
                            return;
                        e = dynamic_cast<TcxCustomDropDownEdit*>(g->GetInplaceEditor());
                        if (!e)
                            return;
                        if (!e->DroppedDown())
                            TXSession().KeyToOurFocus(kF4);
                        dropped = testwait::SpinAtMost([&] { return e->DroppedDown(); }, testwait::kBound);
                    } else {
                        dropped = Drop(e);
                    }
                    if (!dropped)
                        return;
                    // The user turns away from a drop-down seen on the screen: the window system
                    // has mapped it and given the keyboard to one that takes it.
                    TcxCustomPopupWindow* p = cxPopupWindow(cxPopupWindowCount() - 1);
                    EXPECT_TRUE(testwait::SpinAtMost(
                        [p] {
                            QWindow* w = p->Peer() ? p->Peer()->windowHandle() : nullptr;
                            return w && w->isExposed() && (!p->CaptureFocus() || QGuiApplication::focusWindow() == w);
                        },
                        testwait::kBound))
                        << "the drop-down never came on the screen";
                    Settle();
                    r.act(*this, user);
                    gone = Gone([&] { return (!g || (g->GetIsEditing() && g->GetInplaceEditor() == e)) && e->DroppedDown(); });
                    // A modal dialog goes once its run goes on (closed); a window manager may keep a
                    // modal dialog from being minimised alone.
                    if (r.formGoes && h != Host::Dialog) {
                        EXPECT_TRUE(testwait::SpinAtMost([&] { return !f->Active(); }, std::chrono::seconds(10)))
                            << "the form still active";
                    }
                };
                if (h == Host::Dialog) {
                    testmodal::TModalAnswer answer("the dialog");
                    answer.Then([&] {
                        if (Activate(f))
                            play();
                        else
                            ADD_FAILURE() << "the dialog never active";
                        if (f->ModalResult() == mrNone)
                            f->SetModalResult(mrAbort);
                    });
                    f->ShowModal();
                } else if (Activate(f)) {
                    play();
                } else {
                    ADD_FAILURE() << "the form never active";
                }
                EXPECT_TRUE(dropped) << "not dropped";
                EXPECT_TRUE(gone) << "left down";
                if (g && g->GetIsEditing())
                    g->CancelEdit();
                host->Free();
                host = nullptr;
                Turn();
                NextDropDownStands(r.name);
                // The other form as the user left it: shown again where a road took it away.
                other->Show();
            }
}


bool Has(const std::string& name, std::string_view part) { return name.find(part) != std::string::npos; }

// A popup that takes the focus and the activation: the calendar, the calculator, the BLOB memo.
bool HoldsTheFocus(const std::string& name)
{
    return name.starts_with("date ") || name.starts_with("calc ") || name.starts_with("blob ");
}

// The cases AClickOnTheDesktopClosesAPopupThatHoldsTheFocus plays.
bool ClickOnTheDesktop(const std::string& name)
{
    return HoldsTheFocus(name) && Has(name, "a click on the desktop");
}

// Tab in a popup that holds the focus is the popup's (it stays down on every platform); no road here.
bool TabInAPopup(const std::string& name) { return HoldsTheFocus(name) && name.ends_with(", Tab"); }

TEST_F(DropDownGoesWithItsFormTest, EveryRoadOfTheProgramClosesItAndLeavesNothingBehind)
{
    ProgramRoads([](const std::string&) { return true; });
}

TEST_F(DropDownGoesWithItsFormTest, ACloseUpHandlerFocusingItsFieldRaisesNothingByAnyRoadOfTheProgram)
{
    ProgramRoads([](const std::string&) { return true; }, true);
}

TEST_F(DropDownGoesWithItsFormTest, EveryRoadOfTheUserClosesIt)
{
    if (QGuiApplication::platformName() == "offscreen") {
        RunTestOnX("DropDownGoesWithItsFormTest.EveryRoadOfTheUserClosesIt", true);
        return;
    }
    UserRoads([](const std::string& name) {
        return !ClickOnTheDesktop(name) && !TabInAPopup(name) && !Has(name, "Alt+Tab");
    });
}

// Alt+Tab to another window of the program, on a display of its own: the window manager's focus
// cycle changes what it does with the next activations and clicks of the display (which window it
// focuses, and when), so the other roads are not played after it.
TEST_F(DropDownGoesWithItsFormTest, AltTabAwayClosesItAndTheNextDropDownStands)
{
    if (QGuiApplication::platformName() == "offscreen") {
        RunTestOnX("DropDownGoesWithItsFormTest.AltTabAwayClosesItAndTheNextDropDownStands", true);
        return;
    }
    UserRoads([](const std::string& name) { return Has(name, "Alt+Tab"); });
}

// A click on the desktop (X with openbox, input by the server) beside a calendar, a calculator or
// a BLOB memo: no window of the program is under it, and the window manager may take the
// activation from the drop-down and give it back at once, within the moment a drop-down just
// shown rides out, so that the program would be told nothing. The drop-down holds the pointer
// while it holds the activation: the press comes to it, and it closes, as a list does and as for
// the other roads.
TEST_F(DropDownGoesWithItsFormTest, AClickOnTheDesktopClosesAPopupThatHoldsTheFocus)
{
    if (QGuiApplication::platformName() == "offscreen") {
        RunTestOnX("DropDownGoesWithItsFormTest.AClickOnTheDesktopClosesAPopupThatHoldsTheFocus", true);
        return;
    }
    UserRoads(ClickOnTheDesktop);
}

} // namespace dropgoes
} // namespace
