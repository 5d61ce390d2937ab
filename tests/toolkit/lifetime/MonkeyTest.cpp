// The monkey on every control kind of the lifetime table, and on the console's delay dialog: for
// each seed a random sequence of user actions (Monkey.h) while handlers of the kind's events free
// the control, its form, a sibling or its grid, or show a modal box. Each kind is a test of its own
// (Monkey/Plays.SeededSequencesEndCleanly/<layer>_<kind>), so that ctest and sharded runs spread it.
//
// Where the kind stands is the seed's too: the kinds of the table stand on a form or in a modal
// dialog, the editors in place stand in a grid of one record, in bands or in a multi-record grid,
// the delay dialog is shown as the console shows it (modally) or on its own.
//
// It is the walk MONKEY (tests/common/SeededWalk.h: MONKEY_SEEDS, MONKEY_SECONDS, MONKEY_TRACE);
// its fixed seeds are 1 and 2 on every kind, and every seed that ever failed on its kind.
// MONKEY_ACTIONS=<n> sets the actions of a sequence (40, or the length a fixed seed failed in).
#include "tests/toolkit/lifetime/Monkey.h"

#include "console/FDlgDelayTime.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

using namespace lifetime;

namespace {

enum class Stand { Form, Dialog, SingleRecordGrid, BandsGrid, MultiRecordGrid, QtModal, QtModeless };

const char* StandName(Stand p)
{
    switch (p) {
    case Stand::Form: return "on a form";
    case Stand::Dialog: return "in a modal dialog";
    case Stand::SingleRecordGrid: return "in a grid of one record";
    case Stand::BandsGrid: return "in a grid of bands";
    case Stand::MultiRecordGrid: return "in a multi-record grid";
    case Stand::QtModal: return "shown modally";
    case Stand::QtModeless: return "shown on its own";
    }
    return "?";
}

// The console's delay dialog with its rows on the toolkit's grid; the rows' events are the table's
// delay-grid kind's.
Kind ConsoleDelayDialog()
{
    return Kind("console's delay dialog", [](EveryEvent& t) {
        auto* dialog = new TDlgDelay(nullptr);
        dialog->FormCreate();
        dialog->show();
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        t.Spin();
        auto* view = dynamic_cast<TGridDelayRowsView*>(dialog->Rows.get());
        cx::TcxVerticalGrid* grid = view->Grid();
        cx::TcxEditorRow* row = view->Row(0);
        Subject s{grid,
                  {{grid}, {grid->Styles()}, {row->Properties()}, {row->Properties()->EditContainer()},
                   {view->Row(1)->Properties()->EditProperties()}, {grid->DataController()}, {grid->DataController()->Filter()}}};
        return s;
    });
}

struct MonkeyKind {
    std::string name;   // the test's
    Kind kind;
    std::vector<Stand> places;
    bool menu;
};

const std::vector<MonkeyKind>& MonkeyKinds()
{
    static const std::vector<MonkeyKind> all = [] {
        std::vector<MonkeyKind> kinds;
        for (const LayerKind& k : TableKinds()) {
            std::vector<Stand> places = {Stand::Form, Stand::Dialog};
            if (k.kind.name.ends_with(" in place"))
                places = {Stand::SingleRecordGrid, Stand::BandsGrid, Stand::MultiRecordGrid};
            else if (k.kind.name == "form" || k.kind.name == "delay dialog's grid")
                places = {Stand::Form};
            kinds.push_back({TestNameOf(std::string(k.layer) + " " + k.kind.name), k.kind, places, k.kind.menuAndAction});
        }
        kinds.push_back({"console_delay_dialog", ConsoleDelayDialog(), {Stand::QtModal, Stand::QtModeless}, false});
        return kinds;
    }();
    return all;
}

// Seeds that failed once, by kind: they play on every run.
struct FixedSeed {
    const char* kind;
    std::uint64_t seed;
    int actions = 40;   // the length of the sequence it failed in
};
const FixedSeed failedOnce[] = {
    // A box shown while a list dropped gave the activation to another window of the program; the
    // list opened over the editor that had lost the focus, out of reach of Esc.
    {"editors_MRU_editor", 885119499735048781u, 60},
    {"grids_combo_box_in_place", 16283581450212603739u, 60},
    {"grids_MRU_editor_in_place", 1202207491836449765u, 60},
    {"grids_text_editor_in_place", 3},   // paste and undo go on after the grid went
    {"grids_mask_editor_in_place", 3},
    {"grids_memo_in_place", 3},
    {"grids_currency_editor_in_place", 3},   // the exit's validation goes on after the grid went
    {"editors_combo_box", 3},            // a middle-button paste opened the list of an editor without focus
    {"editors_MRU_editor", 3},
    {"editors_button_editor", 1},        // a middle click kept the mouse captured
    {"platform_button", 3},
    {"grids_delay_dialog_s_grid", 9948237450655410148u},   // the rows' host form freed by a handler
    {"grids_vertical_grid_bands", 16218011752708904779u},  // a dialog whose editor did not validate stayed open
    {"editors_image_combo_box", 7349108338393384833u},     // the modal dialog freed while it hid (its popup closing)
    {"console_delay_dialog", 6473488216048870691u},        // OK reached the rows' grid a handler had freed
    {"grids_delay_dialog_s_grid", 12341893766907849914u, 60},  // a last middle click left the grid panning
    {"grids_vertical_grid_bands", 8778751483421581236u, 60},   // the same
    // Found by fresh seeds near the navigator and the filter dialog:
    {"editors_navigator", 10171026464427980769u},  // the filter dialog's builder outlived the grid it was linked to
    {"grids_vertical_grid_bands", 176476751142530429u},  // the init handler's modal box closed the editor it opened
    {"grids_vertical_grid_multi_record", 17802600066174637598u, 60},  // the finish closed the filter dialog under its file dialog
    {"grids_vertical_grid_multi_record", 8162953636235992353u},  // a paint that freed the form opened a modal box: the grid's widget went inside it
    {"grids_combo_box_in_place", 5325039648873443019u, 60},  // a click closed the list, whose box took the release: the grid kept the mouse
    // The list closed and its dialog with it: the window system's late notice for the dialog let the
    // main form's through inside its handler, and Qt told the main form last that it was inactive.
    {"editors_popup_editor", 36877386136990489u},
    // The popup's window still named the panel given back to the editor as its active control:
    // an arrow key to the window selected among the panel's (absent) siblings.
    {"editors_popup_editor", 5003812838665912178u, 60},
    {"editors_popup_editor", 10713619332021365071u, 60},
    // A box shown by the in-place editor's validation disabled the form; the focus leaving the
    // editor then raised a second validation error out of the modal run, which left the form
    // disabled and a modal level counted with no modal window.
    {"grids_spin_editor_in_place", 15737622225025816404u, 60},
};

int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// A hang that stops the event loop itself (a loop that never returns to it) is found by a thread:
// it prints the seed's log and ends the process.
class HangGuard {
public:
    explicit HangGuard(int ms) : thread_([this, ms] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stop_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (stop_)
            return;
        walk::PrintTheSeedBeingPlayed("the program stopped answering");
        std::_Exit(3);
    })
    {
    }
    ~HangGuard()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class Plays : public EveryEvent, public ::testing::WithParamInterface<std::size_t> {
protected:
    const MonkeyKind& TheKind() const { return MonkeyKinds()[GetParam()]; }

    std::vector<std::uint64_t> FixedSeeds() const
    {
        std::vector<std::uint64_t> seeds = {1, 2};
        for (const FixedSeed& f : failedOnce)
            if (TheKind().name == f.kind && std::find(seeds.begin(), seeds.end(), f.seed) == seeds.end())
                seeds.push_back(f.seed);
        return seeds;
    }

    // A seed that failed once plays as long as it did then.
    int ActionsOf(std::uint64_t seed) const
    {
        for (const FixedSeed& f : failedOnce)
            if (TheKind().name == f.kind && f.seed == seed)
                return f.actions;
        return 40;
    }

    // One sequence: the kind built where the seed puts it, played, and the form (or a new one if
    // a handler freed it) still taking keys.
    void Play(std::uint64_t seed, walk::Log& log)
    {
        const MonkeyKind& mk = TheKind();
        const Stand place = mk.places[seed % mk.places.size()];
        const int actions = EnvInt("MONKEY_ACTIONS", ActionsOf(seed));
        // A sanitized program runs slower; a loaded machine too.
        const int deadline = EnvInt("MONKEY_DEADLINE_MS", 60000);
        // Each sequence starts as a session of its own, so that its seed replays it alone: no button
        // or key held, no click to count as the first of a double click, the pointer off the windows.
        vcl::input::ResetClickCount();
        Fixed().ClearKeys();
        ReleaseCapture();
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        QCursor::setPos(0, 0);
        Monkey m(*this, seed, actions, deadline, log);
        m.Note("kind " + mk.name + ", " + StandName(place));
        HangGuard guard(deadline + 60000);
        SetInplaceLayout(place == Stand::BandsGrid         ? GridLayout::Bands
                         : place == Stand::MultiRecordGrid ? GridLayout::MultiRecord
                                                           : GridLayout::SingleRecord);
        std::optional<Subject> s;
        std::function<void()> freeForm;
        QPointer<QDialog> qtDialog;
        const auto begin = [&] {
            s.emplace(mk.kind.build(*this));
            if (mk.menu)
                GiveMenu(*s);
            if (place == Stand::QtModal || place == Stand::QtModeless) {
                qtDialog = FindDialog();
                // Its window goes as a Qt program lets a dialog go: later, from the loop.
                freeForm = [qtDialog] {
                    if (qtDialog)
                        qtDialog->deleteLater();
                };
            }
            m.Begin(*s, freeForm);
        };
        if (place == Stand::Dialog) {
            NewDialog();
            Remember();
            TForm* dialog = form;
            const vcl::Alive dialogAlive(dialog);
            QTimer::singleShot(0, [&] { begin(); });
            dialog->ShowModal();
            if (!dialogAlive)
                form = nullptr;
        } else {
            NewForm();
            Remember();
            if (place == Stand::QtModal) {
                // The console runs the dialog modally: its loop is the hand's.
                QTimer::singleShot(0, [&] {
                    begin();
                    if (qtDialog) {
                        qtDialog->hide();
                        qtDialog->exec();
                    }
                });
            } else {
                begin();
            }
        }
        SpinUntil([&m] { return m.Done(); }, deadline + 30000);
        EXPECT_TRUE(m.Done()) << "the sequence did not end";
        EXPECT_FALSE(m.Hung()) << "what the hand left open did not close";
        ExpectTheFormStillTakesKeys();
        if (qtDialog)
            delete qtDialog.data();
    }

    QDialog* FindDialog() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TDlgDelay*>(w))
                return d;
        return nullptr;
    }

    // The popup menu a host gives the control, whose items the hand may take.
    void GiveMenu(Subject& s)
    {
        auto* menu = new TPopupMenu(Form());
        menu->SetName("TableMenu");
        for (const char* caption : {"关闭", "刷新"}) {
            auto* item = new TMenuItem(menu);
            item->Caption = caption;
            menu->Items()->Add(item);
            s.holders.push_back({item});
        }
        if (auto* cx = dynamic_cast<cx::TcxControl*>(s.control))
            cx->SetPopupMenu(menu);
        else if (auto* button = dynamic_cast<cx::TcxCustomButton*>(s.control))
            button->SetPopupMenu(menu);
        else
            s.control->SetPopupMenu(menu);
        s.holders.push_back({menu});
    }

    // The forms and the field of the sequence, which its handlers may free.
    void Remember()
    {
        formAlive_ = vcl::Alive(form);
        mainAlive_ = vcl::Alive(MainForm());
        otherAlive_ = vcl::Alive(other_);
    }

    // The monkey's forms may have gone; the main form (a new one if a handler freed it) takes the
    // focus into a field and typed text, and nothing is left open.
    void ExpectTheFormStillTakesKeys()
    {
        EXPECT_EQ(cx::cxPopupWindowCount(), 0);
        const bool dialog = main_ != nullptr;
        if (!mainAlive_) {
            // A handler freed the main form: a new one.
            if (dialog && formAlive_)
                form->Free();
            form = main_ = nullptr;
            other_ = nullptr;
            NewForm();
        } else if (dialog) {
            // The dialog closed (or went): the main form is the form again.
            if (formAlive_)
                form->Free();
            form = main_;
            main_ = nullptr;
            other_ = nullptr;
        } else if (!formAlive_) {
            form = nullptr;
            other_ = nullptr;
            NewForm();
        }
        if (other_ && !otherAlive_)
            other_ = nullptr;
        ASSERT_TRUE(Activate(form)) << "the form took no activation after the sequence (" << State() << ")";
        if (!other_) {
            // A field of its own, clear of what the form holds.
            other_ = new TEdit(form);
            other_->SetBounds(290, 6, 120, 24);
            other_->SetParent(form);
        }
        // A user clicks on a field once it shows.
        SpinUntil([this] { return other_->HandleAllocated() && other_->Peer()->isVisible(); }, 2000);
        other_->SetText("");
        // As a user would: a click on the field; where an editor keeps the focus (its text does
        // not validate), Esc gives its old value back and the click comes again.
        FocusOther();
        for (int tries = 0; tries < 3 && !other_->Focused(); ++tries) {
            KeyToFocus(Qt::Key_Escape);
            FocusOther();
        }
        EXPECT_TRUE(other_->Focused()) << "the field took no focus after the sequence (" << State() << ")";
        TypeToFocus(QStringLiteral("ok"));
        EXPECT_EQ(other_->Text(), "ok") << "the form took no keys after the sequence (" << State() << ")";
    }

    // Where the focus, the mouse and the activation are, for a failure's message.
    std::string State() const
    {
        const auto name = [](const TControl* c) { return c ? c->ClassName() + (c->Name().empty() ? "" : " " + c->Name()) : "none"; };
        TWinControl* focused = FindControl(::GetFocus());
        QWidget* active = QApplication::activeWindow();
        std::string text = "focus: " + name(focused) + (focused && focused == other_ ? " (the field)" : "") + "; capture: " + name(FindControl(GetCapture())) +
                           "; active window: " + (active ? active->metaObject()->className() : "none") +
                           "; modal level: " + std::to_string(Application->ModalLevel()) + "; field enabled: " + (other_ ? std::to_string(other_->Enabled()) : "no field") +
                           "; the form: " + (form ? std::string(form->Active() ? "active" : "inactive") + (form->Enabled() ? ", enabled" : ", disabled") +
                                                             (form->Peer()->isVisible() ? ", showing" : ", hidden") + (active == form->Peer() ? ", Qt's active window" : "")
                                                       : std::string("none")) +
                           "; modal widget: " + (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none") +
                           "; popup widget: " + (QApplication::activePopupWidget() ? QApplication::activePopupWidget()->metaObject()->className() : "none") +
                           "; Qt focus: " + (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        return text;
    }

    vcl::Alive formAlive_, mainAlive_, otherAlive_;
};

const walk::Walk kMonkey("MONKEY", "Monkey/Plays.SeededSequencesEndCleanly/*", {.logLines = 600});

TEST_P(Plays, SeededSequencesEndCleanly)
{
    kMonkey.Run(FixedSeeds(), [this](walk::Seed seed, walk::Log& log) {
        Play(seed, log);
        return std::string();
    });
}

INSTANTIATE_TEST_SUITE_P(Monkey, Plays, ::testing::Range<std::size_t>(0, MonkeyKinds().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return MonkeyKinds()[info.param].name; });

} // namespace
