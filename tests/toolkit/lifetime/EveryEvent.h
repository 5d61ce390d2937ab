#pragma once
// The table of every event of every control kind: for each kind and each event it fires, a
// handler that frees the control and the user's own action that fires it (keys to the focused
// widget, the mouse at pixels, the wheel, input-method commits, held buttons, focus changes).
//
// The events are not named row by row: a kind lists the objects that carry its handlers (the
// control, its properties, its styles, its popup menu...), and the rows are every event that
// the classes of those objects declare, walked up the run-time class chain. Which class declares
// which event is the list in EveryEventList.h, and a test compares that list with the headers,
// so an event added to a control later has no row and fails the table until it gets one.
//
// A kind is a function of its own (`Kind SpinEditor()`): its name and how it is built, then what
// it says of its events, each named by its `ev::Class_OnEvent`: the user's ways that fire it
// where the common ones do not fit (`Fires`), or why no user action fires it (`NotFired`). The
// ways are a small library of named actions (EveryEventWays.h).
#include "tests/toolkit/lifetime/EveryEventList.h"
#include "tests/common/SourceClasses.h"
#include "tests/common/TestNames.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lifetime {

class EveryEvent;
struct Subject;

// The events of a built control: those that the classes of its holders declare, walked up each
// holder's class chain, with the holder's index.
std::vector<std::pair<std::size_t, const EventInfo*>> EventsOf(const Subject& s);
// Whether a row's description holds one of the texts (separated by '|'), as the tables' row
// filters take them.
bool Matches(const std::string& row, const std::string& texts);

// Events the headers declare that are no event of a control kind for a host, each with the
// reason ("Class.Event" -> why).
const std::map<std::string, std::string>& OtherEvents();
// The events the headers of the platform's controls and of the toolkit declare, as "Class.Event".
std::set<std::string> EventsInHeaders();
// The events the classes read from headers declare: members named OnX of an event's type, and
// setters SetOnX.
std::set<std::string> EventsDeclaredBy(const std::vector<sourceclasses::ClassBody>& classes);

// An object whose events the rows hook: those its class and its ancestors declare, up to (not
// including) `upTo` when given (a part of a control that shares its ancestors with the control).
struct Holder {
    Holder(rtl::TObject* o, const rtl::TClassMeta* up = nullptr) : object(o), upTo(up) {}
    rtl::TObject* object;
    const rtl::TClassMeta* upTo;
};

// One control on its fresh form, as a kind builds it.
struct Subject {
    Subject(TControl* c, std::vector<Holder> h) : control(c), holders(std::move(h)), controlAlive(c) {}
    TControl* control = nullptr;           // what the handlers free
    std::vector<Holder> holders;           // whose events the rows hook; the control first
    TControl* target = nullptr;            // where the pointer acts (default: the control)
    TPoint point{-1, -1};                  // in the target's client pixels (default: its centre)
    // How the user puts the focus into it (default: a click at the point).
    std::function<void(EveryEvent&, Subject&)> focus;
    TPopupMenu* menu = nullptr;            // the popup menu the table gave it
    TMenuItem* item = nullptr;             // that menu's item
    // Parts of the control the ways act on, by name (a grid's rows...).
    std::map<std::string, rtl::TObject*> parts;
    // The control's parts go with it: none is given once it went.
    vcl::Alive controlAlive;
    template <class T>
    T* Part(const std::string& name) const
    {
        if (!controlAlive)
            return nullptr;
        const auto it = parts.find(name);
        return it == parts.end() ? nullptr : dynamic_cast<T*>(it->second);
    }
};

// A user action that fires an event.
struct Way {
    std::string how;
    std::function<void(EveryEvent&, Subject&)> act;
    // The handler frees the control on this call (a held button frees on a repeat).
    int freeOnCall = 1;
};
using Ways = std::vector<Way>;
inline Way Act(std::string how, std::function<void(EveryEvent&, Subject&)> act, int freeOnCall = 1)
{
    return Way{std::move(how), std::move(act), freeOnCall};
}

// What a kind says of its events: per event, the user's ways that fire it, or why none does.
using EventWays = std::map<const EventInfo*, Ways>;

struct Kind {
    Kind(std::string n, std::function<Subject(EveryEvent&)> b) : name(std::move(n)), build(std::move(b)) {}
    std::string name;
    std::function<Subject(EveryEvent&)> build;
    // Per event: the user actions that fire it on this kind, where the common ones do not fit.
    EventWays ways;
    // Per event: why no user action fires it on this kind.
    std::map<const EventInfo*, std::string> notFired;
    // Whether the table gives the control a popup menu and an action (their events are the
    // control's too: a right click shows the menu, a click runs the action). In-place editors
    // leave them to their grid.
    bool menuAndAction = true;

    // The ways that fire the event(s), in place of what was said of them before.
    Kind& Fires(const EventInfo& event, Ways w)
    {
        notFired.erase(&event);
        ways[&event] = std::move(w);
        return *this;
    }
    Kind& Fires(std::initializer_list<const EventInfo*> events, const Ways& w)
    {
        for (const EventInfo* e : events)
            Fires(*e, w);
        return *this;
    }
    // The ways of a family of events (a text editor's, a popup's).
    Kind& Fires(const EventWays& family)
    {
        for (const auto& [event, w] : family)
            Fires(*event, w);
        return *this;
    }
    // Why the event(s) fire on no user action of this kind, in place of its ways.
    Kind& NotFired(const EventInfo& event, std::string why)
    {
        ways.erase(&event);
        notFired[&event] = std::move(why);
        return *this;
    }
    Kind& NotFired(std::initializer_list<const EventInfo*> events, const std::string& why)
    {
        for (const EventInfo* e : events)
            NotFired(*e, why);
        return *this;
    }
    // The build runs `then` on what it built (where the user's hand goes, how the focus comes).
    Kind& Then(std::function<void(EveryEvent&, Subject&)> then)
    {
        build = [b = std::move(build), then = std::move(then)](EveryEvent& t) {
            Subject s = b(t);
            then(t, s);
            return s;
        };
        return *this;
    }
};

// The kinds of the table in its order, with the layer each comes from ("platform", "controls",
// "editors", "grids"). Built once.
struct LayerKind {
    const char* layer;
    Kind kind;
};
const std::vector<LayerKind>& TableKinds();

// The kinds, by layer.
std::vector<Kind> PlatformKinds();
std::vector<Kind> ControlLayerKinds();
std::vector<Kind> EditorKinds();
// The grids and the filter builder.
std::vector<Kind> GridKinds();
// The editors in place in a grid row.
std::vector<Kind> InplaceKinds();
// The user actions that fire an event on most kinds.
const EventWays& CommonWays();

// The fixture of the table: a fresh active form per row with a second field on it (the place the
// focus goes to and the proof that the form still takes keys), and the user's actions.
class EveryEvent : public LifetimeTest {
public:
    void SetUp() override;
    void TearDown() override;

    // A new active form in place of the last one; `other` is an edit at its bottom.
    void NewForm();
    // A dialog in place of the form (built on, shown modally by the caller over the form of
    // NewForm, which stays behind it as MainForm()), with an other field of its own.
    void NewDialog();
    TForm* Form() const { return form; }
    TForm* MainForm() const { return main_ ? main_ : form; }
    // The layout of the grid an editor in place is built in (the table's is one record).
    enum class GridLayout { SingleRecord, Bands, MultiRecord };
    GridLayout InplaceLayout() const { return layout_; }
    void SetInplaceLayout(GridLayout layout) { layout_ = layout; }
    TEdit* Other() const { return other_; }
    // A panel on the form that starts a drag when pressed.
    TControl* DragSource();

    // Whether the row's control is gone (every action below then does nothing more).
    bool Gone() const { return !alive_; }
    // The handler frees `control` on its `freeOnCall`-th call (none: it only counts its calls).
    void Arm(TControl* control, int freeOnCall);
    int Calls() const { return calls_; }
    std::function<void()> Handler();

    // The pointer: at the subject's point unless told otherwise (client pixels of the target).
    TPoint PointOf(const Subject& s) const;
    TControl* TargetOf(const Subject& s) const { return s.target ? s.target : s.control; }
    void ClickAt(Subject& s, Qt::MouseButton button = Qt::LeftButton);
    void ClickAt(TControl* c, TPoint p, Qt::MouseButton button = Qt::LeftButton);
    void DoubleClickAt(Subject& s);
    void PressAt(TControl* c, TPoint p, Qt::MouseButton button = Qt::LeftButton);
    void ReleaseAt(TControl* c, TPoint p, Qt::MouseButton button = Qt::LeftButton);
    void MoveTo(TControl* c, TPoint p, Qt::MouseButtons held = Qt::NoButton);
    void MoveOutside();
    void WheelAt(Subject& s, int delta = -120);
    void WheelAt(TControl* c, TPoint p, int delta = -120);
    // Holds the button at a point until the handler has freed the control (the control's repeat
    // calls it again and again meanwhile, however slowly its timer ticks on a loaded machine),
    // then releases it; a hold that never frees fails the test at the caller's line after the
    // bound of every condition wait.
    void HoldAt(TControl* c, TPoint p, const char* file = __builtin_FILE(), int line = __builtin_LINE());
    // A drag with the button held from one point to another (in steps), released there.
    void DragFromTo(TControl* from, TPoint a, TControl* to, TPoint b);
    // Focus: into the subject as the kind says, or onto the other field by a click.
    void FocusSubject(Subject& s);
    void FocusOther();
    // Keys to the focused widget.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
    void Type(const QString& text);
    // An input-method commit of `text` to the focused widget.
    void Commit(const QString& text);
    // F4 drops a drop-down editor's popup; `then` runs once it is open (from a timer: a popup may
    // run a loop of its own), and a popup still open after it is closed with Esc.
    void DropDown(TControl* edit, const std::function<void(EveryEvent&)>& then);
    // The same with `open` dropping the popup in place of F4 (an editor that drops it as it
    // opens); a popup still open after `then` (by default: any) is closed with Esc.
    void DropDownBy(const std::function<void()>& open, const std::function<void(EveryEvent&)>& then,
                    const std::function<bool()>& stillOpen = {});
    // How the user chooses from the menus that open in this row (by default the item of the
    // menu the table gave the control; other menus are dismissed).
    void ChooseFromMenus(std::function<TMenuItem*(TPopupMenu*)> choose) { choose_ = std::move(choose); }
    // The window system repaints the form.
    void Expose();
    // The window system resizes the form by a few pixels.
    void ResizeForm();
    void Spin() { LifetimeTest::Spin(); }
    // Waits until `done` holds or the control went; a wait that ends neither way fails the test
    // at the caller's line after the bound of every condition wait.
    void WaitFor(const std::function<bool()>& done, const char* file = __builtin_FILE(), int line = __builtin_LINE());

    // The form is whole: no popup is left, the other field takes the focus and typed text.
    void ExpectTheFormWorks();

protected:
    TEdit* other_ = nullptr;
    TForm* main_ = nullptr;

private:
    GridLayout layout_ = GridLayout::SingleRecord;
    TControl* target_ = nullptr;
    int freeOnCall_ = 1;
    int calls_ = 0;
    vcl::Alive alive_;
    TMenuPresenter oldPresenter_;
    std::function<TMenuItem*(TPopupMenu*)> choose_;
};

// The fixture of the tests beside the table whose cases are what a user does on a form of their
// own: a fresh form for each test, and the fixture's helpers open to cases that build through a
// reference to it.
class FormCases : public EveryEvent {
public:
    using LifetimeTest::ClickCentre;
    using LifetimeTest::ClickValue;
    using LifetimeTest::EditRow;
    using LifetimeTest::KeyToFocus;
    using LifetimeTest::Place;
    using LifetimeTest::Row;
    using LifetimeTest::ShowGrid;
    using LifetimeTest::TypeInto;

    void SetUp() override
    {
        EveryEvent::SetUp();
        NewForm();
    }
};

// Reasons several kinds give for an event they do not fire.
inline constexpr const char* drawsItself = "it draws itself; OnPaint is the painting of a plain custom control";
inline constexpr const char* noFocus = "it takes no focus";
inline constexpr const char* wheelToFocus = "the wheel goes to the focused control, and this one takes no focus";
inline constexpr const char* radioNotValidated =
    "a radio group's value is always one of its items or none: it is never validated, so no OnValidate is asked";

// An 8 x 8 picture on the clipboard, for a paste.
void PictureOnClipboard();

// LIFETIME_SAMPLE: every how many rows of a kind a table runs (1: all).
int RowSample();

// The centre of a rectangle.
inline TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

} // namespace lifetime
