// The monkey's test on a kind: the kind built where the seed puts it, the sequence, and the form
// taking keys afterwards.
#include "tests/toolkit/lifetime/MonkeyPlays.h"

#include "toolkit/editors/cxButtons.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace lifetime {

namespace {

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

// A number a setting gives, or `fallback` when it is unset.
int NumberOr(const std::string& setting, int fallback) { return setting.empty() ? fallback : std::atoi(setting.c_str()); }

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

} // namespace

std::vector<MonkeyKind> MonkeyKindsOf(const std::vector<LayerKind>& kinds)
{
    std::vector<MonkeyKind> all;
    for (const LayerKind& k : kinds) {
        std::vector<Stand> places = {Stand::Form, Stand::Dialog};
        if (k.kind.name.ends_with(" in place"))
            places = {Stand::SingleRecordGrid, Stand::BandsGrid, Stand::MultiRecordGrid};
        else if (k.kind.name == "form" || k.kind.name == "delay dialog's grid")
            places = {Stand::Form};
        all.push_back({testnames::Of(std::string(k.layer) + " " + k.kind.name), k.kind, places, k.kind.menuAndAction});
    }
    return all;
}

const walk::Walk kMonkey("MONKEY", "Monkey/Plays.SeededSequencesEndCleanly/*", {.logLines = 600});

const walk::Walk& MonkeyWalk() { return kMonkey; }

std::vector<std::uint64_t> MonkeyPlays::FixedSeeds() const
{
    std::vector<std::uint64_t> seeds = {1, 2};
    for (const FixedSeed& f : FailedOnce())
        if (TheKind().name == f.kind && std::find(seeds.begin(), seeds.end(), f.seed) == seeds.end())
            seeds.push_back(f.seed);
    return seeds;
}

// A seed that failed once plays as long as it did then.
int MonkeyPlays::ActionsOf(std::uint64_t seed) const
{
    for (const FixedSeed& f : FailedOnce())
        if (TheKind().name == f.kind && f.seed == seed)
            return f.actions;
    return 40;
}

// One sequence: the kind built where the seed puts it, played, and the form (or a new one if
// a handler freed it) still taking keys.
void MonkeyPlays::Play(std::uint64_t seed, walk::Log& log)
{
    const MonkeyKind& mk = TheKind();
    const Stand place = mk.places[seed % mk.places.size()];
    const int actions = NumberOr(kMonkey.Setting("ACTIONS"), ActionsOf(seed));
    // A sanitized program runs slower; a loaded machine too.
    const int deadline = NumberOr(kMonkey.Setting("DEADLINE_MS"), 60000);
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
            qtDialog = mk.dialog ? mk.dialog() : nullptr;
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
    // The hand keeps its own deadline, and the guard above watches a loop that stops.
    testwait::SpinAtMost([&m] { return m.Done(); }, std::chrono::milliseconds(deadline + 30000));
    EXPECT_TRUE(m.Done()) << "the sequence did not end";
    EXPECT_FALSE(m.Hung()) << "what the hand left open did not close";
    ExpectTheFormStillTakesKeys();
    if (qtDialog)
        delete qtDialog.data();
}

// The popup menu a host gives the control, whose items the hand may take.
void MonkeyPlays::GiveMenu(Subject& s)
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
void MonkeyPlays::Remember()
{
    formAlive_ = vcl::Alive(form);
    mainAlive_ = vcl::Alive(MainForm());
    otherAlive_ = vcl::Alive(other_);
}

// The monkey's forms may have gone; the main form (a new one if a handler freed it) takes the
// focus into a field and typed text, and nothing is left open.
void MonkeyPlays::ExpectTheFormStillTakesKeys()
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
    SpinUntil([this] { return other_->HandleAllocated() && other_->Peer()->isVisible(); });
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
std::string MonkeyPlays::State() const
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

} // namespace lifetime
