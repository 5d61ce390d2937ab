// A drop-down editor freed by a host's handler while the user acts inside its popup: a click on
// the calculator's buttons or on a day of the calendar, its month list, an item of a list, Enter,
// Esc and Alt+Up in the popup, a click outside it. The popup's own controls (calculator, calendar,
// month list, list box, the popup window) belong to the editor and go with it, so each of them
// must unwind after any call that may have run the host's handler.
//
// The handlers are not named: the events are every event the classes of the kind's holders
// declare (ControlEvents(), as in the big table), the editor stand-alone and in place in a grid
// row (there the handler frees the grid, and the editor with it). For each kind and action a
// first run counts which of those events fire from inside the open popup; each of them then gets
// a row whose handler frees the control at its first call from inside.
//
// Each editor kind is a test of its own (PopupsFreedFromWithin/EveryPopup.*/<kind>), so that ctest
// and sharded runs spread the table over the cores. POPUP_ROWS=<text> runs only the rows whose
// description holds the text, POPUP_SKIP=<text> all others (texts separated by '|');
// POPUP_TRACE=1 prints each row before it runs; LIFETIME_SAMPLE=<n> runs every n-th row of a kind only.
#include "tests/toolkit/lifetime/EveryEvent.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace lifetime;
using namespace cx;

namespace {

// The open editor of a row: the stand-alone editor, or its grid's editor in place.
TcxCustomDropDownEdit* EditorOf(EveryEvent& t, Subject& s)
{
    if (t.Gone())
        return nullptr;
    if (auto* e = dynamic_cast<TcxCustomDropDownEdit*>(s.control))
        return e;
    if (auto* grid = dynamic_cast<TcxCustomVerticalGrid*>(s.control))
        return dynamic_cast<TcxCustomDropDownEdit*>(grid->GetInplaceEditor());
    return nullptr;
}

template <class P>
P* PropertiesOf(Subject& s)
{
    for (const Holder& h : s.holders)
        if (auto* p = dynamic_cast<P*>(h.object))
            return p;
    return nullptr;
}

// A user action inside the open popup: `prepare` runs first and fires nothing the row counts;
// `act` is the action whose handlers free the editor. `setup` runs on the kind's properties
// before the popup opens.
struct Inside {
    std::string how;
    std::function<void(EveryEvent&, Subject&)> act;
    std::function<void(EveryEvent&, Subject&)> prepare = {};
    std::function<void(Subject&)> setup = {};
    bool keepsItOpen = false;   // the popup stays after the action (a step inside it, not a choice)
};

Inside Keyed(std::string how, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, QString text = {})
{
    return {std::move(how), [key, mods, text](EveryEvent& t, Subject&) { t.Key(key, mods, text); }};
}

// What every popup window takes: its keys and the click outside that closes it.
std::vector<Inside> PopupWindowActions()
{
    return {
        Keyed("Esc in its popup", Qt::Key_Escape),
        Keyed("Alt+Up in its popup", Qt::Key_Up, Qt::AltModifier),
        {"a click outside its popup", [](EveryEvent& t, Subject&) { t.FocusOther(); }},
    };
}

std::vector<Inside> With(std::vector<Inside> own)
{
    for (Inside& in : PopupWindowActions())
        own.push_back(std::move(in));
    return own;
}

// ---- the calculator ----

TcxPopupCalculator* CalculatorOf(EveryEvent& t, Subject& s)
{
    auto* e = dynamic_cast<TcxCustomCalcEdit*>(EditorOf(t, s));
    return e ? e->Calculator() : nullptr;
}

void ClickCalculator(EveryEvent& t, Subject& s, TcxCalcButtonKind kind)
{
    if (TcxPopupCalculator* c = CalculatorOf(t, s))
        t.ClickAt(c, Centre(c->Buttons()[kind].BtnRect));
}

const auto sevenPlusSeven = [](EveryEvent& t, Subject& s) {
    for (TcxCalcButtonKind k : {cbNum7, cbAdd, cbNum7})
        ClickCalculator(t, s, k);
};

std::vector<Inside> Calculator()
{
    return With({{"a click on its 7", [](EveryEvent& t, Subject& s) { ClickCalculator(t, s, cbNum7); }, {}, {}, true},
                  {"a click on its = after 7 + 7", [](EveryEvent& t, Subject& s) { ClickCalculator(t, s, cbEqual); }, sevenPlusSeven,
                   {}, true},
                  {"= typed after 7 + 7 (closing at once)", [](EveryEvent& t, Subject&) { t.Type(QStringLiteral("=")); },
                   sevenPlusSeven, [](Subject& s) { PropertiesOf<TcxCustomCalcEditProperties>(s)->SetQuickClose(true); }},
                  {"Enter after 7 + 7", [](EveryEvent& t, Subject&) { t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); },
                   sevenPlusSeven}});
}

// ---- the calendar ----

TcxPopupCalendar* CalendarOf(EveryEvent& t, Subject& s)
{
    auto* e = dynamic_cast<TcxCustomDateEdit*>(EditorOf(t, s));
    return e ? e->Calendar() : nullptr;
}

void ClickCalendarButton(EveryEvent& t, Subject& s, TcxButton* (TcxCustomCalendar::*button)() const)
{
    TcxPopupCalendar* c = CalendarOf(t, s);
    TcxButton* b = c ? (c->*button)() : nullptr;
    ASSERT_TRUE(b && b->Visible());
    t.ClickAt(b, {b->Width() / 2, b->Height() / 2});
}

std::vector<Inside> Calendar()
{
    return With({{"a click on a day",
                   [](EveryEvent& t, Subject& s) {
                       if (TcxPopupCalendar* c = CalendarOf(t, s))
                           t.ClickAt(c, Centre(c->DayCellRect(3, 2)));
                   }},
                  {"Enter after Right", [](EveryEvent& t, Subject&) { t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); },
                   [](EveryEvent& t, Subject&) { t.Key(Qt::Key_Right); }},
                  {"a click on its Today button", [](EveryEvent& t, Subject& s) { ClickCalendarButton(t, s, &TcxCustomCalendar::TodayButton); }},
                  {"a click on its Clear button", [](EveryEvent& t, Subject& s) { ClickCalendarButton(t, s, &TcxCustomCalendar::ClearButton); }},
                  {"a month taken from its month list",
                   [](EveryEvent& t, Subject& s) {
                       // Pressed on the month's name the list opens (and takes the mouse); the
                       // button goes up on its first item.
                       TcxPopupCalendar* c = CalendarOf(t, s);
                       if (!c)
                           return;
                       t.PressAt(c, Centre(c->MonthNameRect()));
                       TcxMonthListBox* list = (c = CalendarOf(t, s)) ? c->MonthListBox() : nullptr;
                       if (!list || !list->IsVisible())
                           return;
                       const TPoint item{list->Width() / 2, 1 + list->ItemHeight() / 2};
                       t.MoveTo(list, item);
                       t.ReleaseAt(list, item);
                   },
                   {}, {}, true}});
}

// ---- the lists of the combo boxes ----

TcxCustomEditListBox* ListOf(EveryEvent& t, Subject& s)
{
    auto* e = dynamic_cast<TcxCustomTextEdit*>(EditorOf(t, s));
    return e && e->LookupData() ? e->LookupData()->List() : nullptr;
}

std::vector<Inside> Lists()
{
    return With({{"a click on an item of its list",
                   [](EveryEvent& t, Subject& s) {
                       TcxCustomEditListBox* list = ListOf(t, s);
                       ASSERT_TRUE(list && list->Items()->Count() > 0);
                       t.ClickAt(list, Centre(list->ItemRect(list->Items()->Count() - 1)));
                   }},
                  {"Enter after Down", [](EveryEvent& t, Subject&) { t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); },
                   [](EveryEvent& t, Subject&) { t.Key(Qt::Key_Down); }}});
}

// ---- the popup window (the BLOB editor's, with its memo) ----

// The memo takes Enter as a new line: Ctrl+Enter takes the text.
std::vector<Inside> PopupWindows()
{
    return With({{"a text typed in its memo, taken with Ctrl+Enter",
                   [](EveryEvent& t, Subject&) { t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r")); },
                   [](EveryEvent& t, Subject&) { t.Type(QStringLiteral("ab")); },
                   [](Subject& s) { PropertiesOf<TcxCustomBlobEditProperties>(s)->SetBlobEditKind(bekMemo); }}});
}

// The editor kinds of the big table whose popups the user acts in, with the actions inside each,
// and the actions that reach none of the kind's events, each with the reason.
struct PopupKind {
    const char* kind;
    std::vector<Inside> (*actions)();
    std::map<std::string, std::string> reachNothing = {};
};
// The kind's name where a test's parameter is printed.
void PrintTo(const PopupKind& p, std::ostream* os) { *os << p.kind; }

const PopupKind popupKinds[] = {
    {"calculator editor", Calculator}, {"calculator editor in place", Calculator},
    {"date editor", Calendar},
    {"date editor in place", Calendar,
     {{"a month taken from its month list",
       "the month list turns the calendar's page only, and in place the row's properties (its only holder) hear of no "
       "change until a day is taken"}}},
    {"combo box", Lists},              {"combo box in place", Lists},
    {"fixed-list combo box", Lists},   {"image combo box", Lists},
    {"image combo box in place", Lists}, {"MRU editor", Lists},
    {"MRU editor in place", Lists},    {"BLOB editor", PopupWindows},
    {"BLOB editor in place", PopupWindows},
};

// ---- the table ----

class PopupsFreedFromWithin : public EveryEvent {
protected:
    // What the rows' handlers share: whether the action inside the popup runs, what they free,
    // and how often each event fired from inside.
    struct State {
        bool inside = false;
        TControl* victim = nullptr;
        std::vector<int> calls;
    };

    static Kind KindNamed(const std::string& name)
    {
        for (auto layer : {EditorKinds, InplaceKinds})
            for (Kind& k : layer())
                if (k.name == name)
                    return k;
        ADD_FAILURE() << "no kind " << name;
        return EditorKinds().front();
    }

    // Opens the editor (in place: a click on its row's value and F2), drops its popup with F4
    // and, once it shows, runs the action inside it. False when the popup did not open.
    bool DropAndAct(Subject& s, const Inside& in, State& state)
    {
        // A popup that takes the focus runs a loop of its own: the action runs from a timer. An
        // editor in place whose popup opens with the editor needs no F4.
        bool done = false, opened = false;
        int openTicks = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done) {
                // A popup the action left open is closed with Esc, as a user would: it may run
                // a loop of its own, and the drop's key waits for it.
                if (cxPopupWindowCount() == 0 || ++openTicks < 40)
                    return;
                openTicks = 0;
                QWidget* to = FocusWidget();
                if (!to)
                    to = cxPopupWindow(cxPopupWindowCount() - 1)->Peer();
                if (to)
                    QTest::sendKeyEvent(QTest::Click, to, Qt::Key_Escape, QString(), Qt::NoModifier);
                return;
            }
            TcxCustomDropDownEdit* e = EditorOf(*this, s);
            if (e && !e->DroppedDown())
                return;
            done = true;
            if (!e)
                return;
            opened = true;
            // A user acts on a popup once it shows: one that takes the focus is the active window
            // by then (a click elsewhere closes it by taking the activation from it).
            WaitFor([] {
                if (cxPopupWindowCount() == 0)
                    return true;
                TcxCustomPopupWindow* p = cxPopupWindow(cxPopupWindowCount() - 1);
                return !p->CaptureFocus() || QApplication::activeWindow() == p->Peer();
            });
            Spin();
            if (in.prepare)
                in.prepare(*this, s);
            state.inside = true;
            in.act(*this, s);
            // A popup closed by a press elsewhere closes from the queue, and a loaded machine may
            // take its time: the events of its closing are still the action's. An action that
            // chooses, or closes the popup, is over once the popup went (or the control with it);
            // one that keeps it open once what it queued has run.
            if (!in.keepsItOpen)
                WaitFor([] { return cxPopupWindowCount() == 0; });
            Spin();
            state.inside = false;
        });
        poll.start(5);
        if (dynamic_cast<TcxCustomVerticalGrid*>(s.control)) {
            ClickAt(s);
            if (!done && !EditorOf(*this, s))
                Key(Qt::Key_F2);
        } else {
            FocusSubject(s);
        }
        if (!done && EditorOf(*this, s) && !EditorOf(*this, s)->DroppedDown())
            Key(Qt::Key_F4);
        SpinUntil([&] { return done && cxPopupWindowCount() == 0; });
        poll.stop();
        return opened;
    }

    // One kind and one action: the events that fire from inside, then a row for each. Answers
    // how many events fired.
    int RunAction(const Kind& kind, const Inside& in, int& rows)
    {
        const std::string head = kind.name + ": " + in.how;
        std::vector<std::pair<std::size_t, const EventInfo*>> events;
        std::vector<int> fired;
        {
            SCOPED_TRACE(head);
            NewForm();
            Subject s = kind.build(*this);
            if (in.setup)
                in.setup(s);
            events = EventsOf(s);
            auto state = std::make_shared<State>();
            state->calls.assign(events.size(), 0);
            for (std::size_t i = 0; i < events.size(); ++i)
                events[i].second->hook(s.holders[events[i].first].object, [state, i] {
                    if (state->inside)
                        ++state->calls[i];
                });
            Arm(s.control, 0);
            const bool opened = DropAndAct(s, in, *state);
            EXPECT_TRUE(opened) << "its popup did not open";
            EXPECT_FALSE(Gone());
            fired = state->calls;
            if (!Gone())
                s.control->Free();
        }
        int reached = 0;
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (fired[i] == 0)
                continue;
            ++reached;
            const std::string row = head + ", " + events[i].second->Key() + " freeing it";
            if (const char* only = std::getenv("POPUP_ROWS"); only && !Matches(row, only))
                continue;
            if (const char* skip = std::getenv("POPUP_SKIP"); skip && Matches(row, skip))
                continue;
            if (candidates_++ % RowSample() != 0)
                continue;
            if (std::getenv("POPUP_TRACE"))
                std::fprintf(stderr, "row: %s\n", row.c_str());
            SCOPED_TRACE(row);
            NewForm();
            Subject s = kind.build(*this);
            if (in.setup)
                in.setup(s);
            auto state = std::make_shared<State>();
            state->victim = s.control;
            auto before = std::make_shared<int>(0);   // calls outside the action, for the failure's text
            events[i].second->hook(s.holders[events[i].first].object, [state, before] {
                if (state->inside && state->victim)
                    std::exchange(state->victim, nullptr)->Free();
                else if (!state->inside)
                    ++*before;
            });
            Arm(s.control, 0);
            EXPECT_TRUE(DropAndAct(s, in, *state)) << "its popup did not open";
            EXPECT_TRUE(Gone()) << "the handler did not free the control (it ran " << *before << " times outside the action)";
            if (!Gone())
                s.control->Free();
            ExpectTheFormWorks();
            ++rows;
        }
        return reached;
    }

    // Every action inside the kind's popup, and the rows of the events each fires from inside.
    void RunKind(const PopupKind& popup)
    {
        candidates_ = 0;
        const Kind kind = KindNamed(popup.kind);
        int rows = 0;
        for (const Inside& in : popup.actions()) {
            // The action reaches the host: some event of the editor fires from inside its popup.
            const int reached = RunAction(kind, in, rows);
            if (const auto quiet = popup.reachNothing.find(in.how); quiet != popup.reachNothing.end())
                EXPECT_EQ(reached, 0) << in.how << " is said to reach no event (" << quiet->second << "), and reaches " << reached;
            else
                EXPECT_GT(reached, 0) << in.how << ": no event fired from inside the popup";
        }
        RecordProperty("rows", rows);
        if (std::getenv("POPUP_TRACE"))
            std::fprintf(stderr, "%s: %d rows\n", popup.kind, rows);
    }

    int candidates_ = 0;   // the kind's rows met so far, for LIFETIME_SAMPLE
};

class EveryPopup : public PopupsFreedFromWithin, public ::testing::WithParamInterface<PopupKind> {};

TEST_P(EveryPopup, ActionsInsideItsPopupEndCleanly) { RunKind(GetParam()); }

INSTANTIATE_TEST_SUITE_P(PopupsFreedFromWithin, EveryPopup, ::testing::ValuesIn(popupKinds),
                         [](const ::testing::TestParamInfo<PopupKind>& info) { return testnames::Of(info.param.kind); });

} // namespace
