#pragma once
// A monkey: seeded random sequences of user actions on one control kind of the table, while the
// handlers of the kind's declared events, at random moments, free the control, its form, a
// sibling or its grid, or show a modal box. Whatever it does must end cleanly: no sanitizer
// report, no crash, no hang, and the form still takes keys afterwards.
//
// The hand acts from a timer, one step of an action per tick, so that it goes on acting inside
// any loop a control runs of its own (a popup's, a modal box's, a drag's wait): the user's hand
// does too. Before each step the program answers the last one (what the window system and the
// queues hold runs first), and a box a handler shows is read over a number of the hand's actions,
// never for a time: what the hand does depends on its seed alone, not on when the window system
// paints or how fast the machine is. Every action is a step of the walk's log in a compact form
// (tests/common/SeededWalk.h), printed when the sequence fails, also from a crash, so that the
// seed that failed shows what it did.
#include "tests/toolkit/lifetime/EveryEvent.h"

#include "common/SeededWalk.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

class QDialog;

namespace lifetime {

// What a handler does when it springs.
enum class Effect { FreeControl, FreeForm, FreeSibling, FreeGrid, ModalBox };

class Monkey {
public:
    // `actions`: how many user actions a sequence plays; `deadline`: how long it may take before
    // the monkey calls it a hang; `log`: the seed's step log.
    Monkey(EveryEvent& t, std::uint64_t seed, int actions, int deadlineMs, walk::Log& log);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Hooks the subject's events (and those of the menu the monkey gives it), draws the handlers
    // that will spring, and starts the hand. `freeForm` frees the control's window where that is
    // not its parent form's Free (a window of Qt's).
    void Begin(Subject& s, std::function<void()> freeForm = {});
    // Whether the hand finished its actions and closed what it left open.
    bool Done() const { return done_; }
    // Whether the monkey gave up on a hang.
    bool Hung() const { return hung_; }
    // The actions played and the handlers that sprang.
    int ActionsPlayed() const { return played_; }
    int Sprung() const { return sprung_; }

    void Note(const std::string& line) { log_.Note(line); }

private:
    struct Trap {
        std::size_t event;   // index into events_
        int nth;             // on its nth call
        Effect effect;
        bool sprung = false;
    };
    using Step = std::function<void()>;

    // ---- the hand ----
    void Tick();
    void NextAction();
    void Finish();
    void CloseWhatStaysOpen(int tries);
    void Watch();
    void Add(Step step) { steps_.push_back(std::move(step)); }
    // An action the hand plays, a step of the log.
    void Act(const std::string& line) { log_.Step(line); }
    void Wait(int ms);

    // ---- what the hand acts on ----
    QWidget* PickWindow();
    QPoint PickPoint(QWidget* window);
    // The widget under a point of a window, and the point in its pixels.
    static std::pair<QWidget*, QPoint> Under(QWidget* window, QPoint p);
    static QWidget* KeyWidget();
    QDialog* TopQtDialog() const;

    // ---- actions ----
    void KeyAction();
    void TextAction();
    void InputMethodAction();
    void MouseAction();
    void DragAction();
    void WheelAction();
    void HoverAction();
    void FocusElsewhereAction();
    void ClipboardAction();
    void WindowSystemAction();
    void UnwindAction();

    void SendKey(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text);
    void SendMouse(QEvent::Type type, QPointer<QWidget> window, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods);

    // ---- the handlers ----
    void Called(std::size_t event);
    void Spring(const Trap& trap);
    void ShowModalBox();
    void CloseTheBox();
    TControl* Sibling();
    TControl* Grid();

    int Below(int n) { return n <= 0 ? 0 : int(rng_() % std::uint64_t(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T>
    const T& OneOf(const std::vector<T>& v) { return v[std::size_t(Below(int(v.size())))]; }

    EveryEvent& t_;
    std::mt19937_64 rng_;
    const int actions_;
    const int deadlineMs_;
    Subject* s_ = nullptr;
    vcl::Alive control_;
    std::function<void()> freeForm_;
    std::vector<std::pair<std::size_t, const EventInfo*>> events_;
    std::vector<int> calls_;
    std::vector<Trap> traps_;
    std::shared_ptr<Monkey*> self_;   // what the handlers reach the monkey through
    TPopupMenu* menu_ = nullptr;
    TForm* elsewhere_ = nullptr;      // another window the focus goes to
    std::deque<Step> steps_;
    QTimer hand_;
    QTimer watch_;
    QElapsedTimer clock_;
    QPointer<QWidget> pressed_;       // the widget a held button went down on
    Qt::MouseButton held_ = Qt::NoButton;
    int depth_ = 0;
    int played_ = 0;
    int sprung_ = 0;
    // The box a handler showed, while the user reads it: closed once the hand has played `until`.
    struct Reading {
        vcl::Alive alive;
        TForm* box;
        int until;
        bool byKey;
        Qt::Key key;
        bool closing = false;
    };
    std::optional<Reading> reading_;
    int popups_ = 0;                  // open popups and the top modal form, as the log last told
    TCustomForm* modal_ = nullptr;
    QPointer<QWidget> qtModal_;       // the top modal window of Qt (a file dialog), as last seen
    bool qtModalOnTop_ = false;       // it opened after the top modal form, so it stands above it
    bool finishing_ = false;
    bool done_ = false;
    bool hung_ = false;
    walk::Log& log_;
    TMenuPresenter oldPresenter_;
};

} // namespace lifetime
