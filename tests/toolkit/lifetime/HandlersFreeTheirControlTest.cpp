// A handler that frees its own control, for every event of every control kind the project
// builds (EveryEvent.h says how the rows are found): the user's action that fired it ends
// cleanly, nothing touches the freed control, no popup stays behind, a label that named the
// control forgets it, and the form goes on taking keys.
//
// LIFETIME_ROWS=<text> runs only the rows whose description holds the text (texts separated by
// '|'), LIFETIME_SKIP=<text> all others, LIFETIME_FROM=<text> the rows from the first that holds
// the text on; LIFETIME_TRACE=1 prints each row before it runs.
#include "tests/toolkit/lifetime/EveryEvent.h"

#include "toolkit/editors/cxButtons.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace lifetime;

namespace {

class HandlersFreeTheirControl : public EveryEvent {
protected:
    std::vector<Kind> AllKinds()
    {
        std::vector<Kind> all;
        for (auto layer : {PlatformKinds, ControlLayerKinds, EditorKinds, GridKinds})
            for (Kind& k : layer())
                all.push_back(std::move(k));
        return all;
    }

    // Builds the kind's control on a fresh form, with the table's popup menu, action and label.
    Subject Build(const Kind& kind)
    {
        NewForm();
        Subject s = kind.build(*this);
        if (kind.menuAndAction) {
            s.menu = new TPopupMenu(Form());
            s.menu->SetName("TableMenu");
            s.item = new TMenuItem(s.menu);
            s.item->Caption = "关闭";
            s.menu->Items()->Add(s.item);
            if (auto* cx = dynamic_cast<cx::TcxControl*>(s.control))
                cx->SetPopupMenu(s.menu);   // the toolkit's controls have a menu of their own kind
            else if (auto* button = dynamic_cast<cx::TcxCustomButton*>(s.control))
                button->SetPopupMenu(s.menu);
            else
                s.control->SetPopupMenu(s.menu);
            action_ = new TAction(Form());
            s.holders.push_back({s.menu});
            s.holders.push_back({s.item});
            s.holders.push_back({action_});
        }
        // The label's accelerator names the control.
        label_ = new TLabel(Form());
        label_->SetCaption("地址(&D)");
        label_->SetBounds(300, 330, 60, 16);
        label_->SetParent(Form());
        if (auto* w = dynamic_cast<TWinControl*>(s.control); w && w != Form() && w->GetParentForm() == Form())
            label_->SetFocusControl(w);
        return s;
    }

    // The events of the kind: those that the classes of its holders declare.
    static std::vector<std::pair<std::size_t, const EventInfo*>> EventsOf(const Subject& s)
    {
        std::vector<std::pair<std::size_t, const EventInfo*>> events;
        for (std::size_t i = 0; i < s.holders.size(); ++i)
            for (const rtl::TClassMeta* meta = &s.holders[i].object->ClassType(); meta && meta != s.holders[i].upTo;
                 meta = meta->ClassParent())
                for (const EventInfo& e : ControlEvents())
                    if (e.declaredBy == meta)
                        events.emplace_back(i, &e);
        return events;
    }

    void Run(const Kind& kind, std::size_t holder, const EventInfo& event, const Way& way)
    {
        Subject s = Build(kind);
        // Armed after the hook: setting some handlers runs them once at once (a record filter
        // filters anew), which is no user's action.
        Arm(nullptr, way.freeOnCall);
        event.hook(s.holders[holder].object, Handler());
        Arm(s.control, way.freeOnCall);
        if (event.declaredBy == &TBasicAction::StaticClass())
            s.control->SetAction(action_);
        // A popup that the action opened by the way (a typed key may drop one) and that stays open
        // is closed with Esc, as a user would: it may run a loop of its own.
        QTimer watchdog;
        int openTicks = 0;
        QObject::connect(&watchdog, &QTimer::timeout, [&openTicks] {
            if (cxPopupWindowCount() == 0) {
                openTicks = 0;
                return;
            }
            if (++openTicks < 3)
                return;
            // The key goes to the focused widget, else to the popup itself (one that took no
            // focus: its control has none to give).
            QWidget* to = FocusWidget();
            if (!to)
                to = cxPopupWindow(cxPopupWindowCount() - 1)->Peer();
            if (to)
                QTest::sendKeyEvent(QTest::Click, to, Qt::Key_Escape, QString(), Qt::NoModifier);
        });
        watchdog.start(250);
        way.act(*this, s);
        Spin();
        watchdog.stop();
        // (A paint's handlers may run again before the paint ends: the control goes then.)
        EXPECT_GE(Calls(), way.freeOnCall) << "the handler did not run as often as the row expects";
        EXPECT_TRUE(Gone()) << "the control was not freed";
        if (!Gone())
            s.control->Free();
        ExpectTheFormWorks();
        // The label's accelerator finds nothing to focus.
        KeyToFocus(Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(label_->FocusControl(), nullptr);
    }

    TAction* action_ = nullptr;
    TLabel* label_ = nullptr;
};

// Rows whose user action does not reach the handler yet, by their description, with what was
// seen. They are work left, not reasons: each is named at the end of the run, and a row listed
// here that the table no longer has fails it.
const std::map<std::string, std::string>& NotReachedYetRows()
{
    static const std::map<std::string, std::string> rows = {
#include "tests/toolkit/lifetime/NotReachedYet.inc"
    };
    return rows;
}

// Whether the row's description holds one of the texts (separated by '|').
bool Matches(const std::string& row, const std::string& texts)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = texts.find('|', start);
        const std::string text = texts.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!text.empty() && row.find(text) != std::string::npos)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// The list of events is the headers': every event a control's header declares is in the table's
// list or among the events that are no control's (each with its reason), and nothing else is.
TEST_F(HandlersFreeTheirControl, TheListOfEventsIsTheHeaders)
{
    std::set<std::string> listed;
    for (const EventInfo& e : ControlEvents())
        EXPECT_TRUE(listed.insert(e.Key()).second) << e.Key() << " is listed twice";
    for (const auto& [key, why] : OtherEvents()) {
        EXPECT_FALSE(why.empty()) << key;
        EXPECT_TRUE(listed.insert(key).second) << key << " is listed twice";
    }
    const std::set<std::string> declared = EventsInHeaders();
    EXPECT_GT(declared.size(), 100u);
    for (const std::string& key : declared)
        EXPECT_TRUE(listed.count(key)) << key << " is declared but has no place in the table";
    for (const std::string& key : listed)
        EXPECT_TRUE(declared.count(key)) << key << " is listed but no header declares it";
}

TEST_F(HandlersFreeTheirControl, EveryEventOfEveryKindEndsCleanlyAndTheFormWorksOn)
{
    const char* only = std::getenv("LIFETIME_ROWS");
    const char* from = std::getenv("LIFETIME_FROM");
    bool reached = from == nullptr;
    const bool trace = std::getenv("LIFETIME_TRACE") != nullptr;
    int rows = 0;
    std::vector<std::string> notReached;
    std::set<std::string> reachedRows;   // the rows of NotReachedYetRows the walk met
    for (const Kind& kind : AllKinds()) {
        std::vector<std::pair<std::size_t, const EventInfo*>> events;
        std::set<std::string> keys;
        {
            SCOPED_TRACE(kind.name);
            Subject s = Build(kind);
            events = EventsOf(s);
            s.control->Free();
        }
        for (const auto& [holder, event] : events) {
            const std::string key = event->Key();
            keys.insert(key);
            if (const auto why = kind.notFired.find(key); why != kind.notFired.end()) {
                EXPECT_FALSE(why->second.empty()) << kind.name << ": " << key;
                if (why->second.rfind(notReachedYet, 0) == 0)
                    notReached.push_back(kind.name + ": " + key + " (" + why->second.substr(std::strlen(notReachedYet)) + ")");
                EXPECT_FALSE(kind.ways.count(key)) << kind.name << ": " << key << " has ways and is said not to fire";
                continue;
            }
            const auto own = kind.ways.find(key);
            const auto common = CommonWays().find(key);
            const Ways* ways = own != kind.ways.end() ? &own->second : common != CommonWays().end() ? &common->second : nullptr;
            if (!ways || ways->empty()) {
                ADD_FAILURE() << kind.name << ": " << key << " has no row";
                continue;
            }
            for (const Way& way : *ways) {
                const std::string row = kind.name + ": " + key + " by " + way.how;
                if (only && !Matches(row, only))
                    continue;
                reached = reached || Matches(row, from);
                if (!reached)
                    continue;
                if (const char* skip = std::getenv("LIFETIME_SKIP"); skip && Matches(row, skip))
                    continue;
                if (trace)
                    std::fprintf(stderr, "row: %s\n", row.c_str());
                SCOPED_TRACE(row);
                if (const auto open = NotReachedYetRows().find(row); open != NotReachedYetRows().end()) {
                    notReached.push_back(row + " (" + open->second + ")");
                    reachedRows.insert(row);
                    continue;
                }
                Run(kind, holder, *event, way);
                ++rows;
            }
        }
        // What the kind says of its events is about events it has.
        for (const auto& [key, ways] : kind.ways)
            EXPECT_TRUE(keys.count(key)) << kind.name << ": ways for " << key << ", which it does not have";
        for (const auto& [key, why] : kind.notFired)
            EXPECT_TRUE(keys.count(key)) << kind.name << ": " << key << " is said not to fire, and it does not have it";
    }
    if (!only && !from && !std::getenv("LIFETIME_SKIP")) {
        for (const auto& [row, seen] : NotReachedYetRows())
            EXPECT_TRUE(reachedRows.count(row)) << row << " is listed as not reached yet, and the table has no such row";
    }
    RecordProperty("rows", rows);
    RecordProperty("not_reached_yet", int(notReached.size()));
    if (trace)
        std::fprintf(stderr, "%d rows\n", rows);
    for (const std::string& row : notReached)
        std::fprintf(stderr, "not reached by the table yet: %s\n", row.c_str());
}

} // namespace
