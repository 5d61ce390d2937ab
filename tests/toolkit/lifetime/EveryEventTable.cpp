// The table's fixture: the rows of a kind, found from its events, and each row run.
#include "tests/toolkit/lifetime/EveryEventTable.h"
#include "tests/toolkit/lifetime/WindowPaints.h"

#include "toolkit/editors/cxButtons.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace lifetime {


// Every test starts with the pointer off the form, wherever the last one left it: a move to
// the point the pointer is already at is no move, so a row whose hand travels to where the
// row of another test left it would find its target never hovered.
void EveryEventTable::SetUp()
{
    EveryEvent::SetUp();
    QCursor::setPos(0, 0);
    Spin();
}

// Builds the kind's control on a fresh form, with the table's popup menu, action and label.
Subject EveryEventTable::Build(const Kind& kind)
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

// The rows of the kind in the table's order, found once per program: its control is built to
// learn the classes that carry its events.
const KindRows& EveryEventTable::RowsOf(std::size_t index)
{
    static std::map<std::pair<const void*, std::size_t>, KindRows> walked;
    const std::pair<const void*, std::size_t> key{&Kinds(), index};
    if (const auto it = walked.find(key); it != walked.end())
        return it->second;
    const Kind& kind = Kinds()[index].kind;
    KindRows found;
    std::vector<std::pair<std::size_t, const EventInfo*>> events;
    {
        SCOPED_TRACE(kind.name);
        Subject s = Build(kind);
        events = EventsOf(s);
        s.control->Free();
    }
    for (const auto& [holder, event] : events) {
        const std::string key = event->Key();
        found.events.insert(event);
        if (const auto why = kind.notFired.find(event); why != kind.notFired.end()) {
            if (why->second.empty())
                found.faults.push_back(key + " is said not to fire, with no reason");
            if (kind.ways.count(event))
                found.faults.push_back(key + " has ways and is said not to fire");
            continue;
        }
        const auto own = kind.ways.find(event);
        const auto common = CommonWays().find(event);
        const Ways* ways = own != kind.ways.end() ? &own->second : common != CommonWays().end() ? &common->second : nullptr;
        if (!ways || ways->empty()) {
            found.faults.push_back(key + " has no row");
            continue;
        }
        for (const Way& way : *ways)
            found.rows.push_back(TableRow{kind.name + ": " + key + " by " + way.how, holder, event, &way});
    }
    // What the kind says of its events is about events it has.
    for (const auto& [event, ways] : kind.ways)
        if (!found.events.count(event))
            found.faults.push_back("ways for " + event->Key() + ", which it does not have");
    for (const auto& [event, why] : kind.notFired)
        if (!found.events.count(event))
            found.faults.push_back(event->Key() + " is said not to fire, and it does not have it");
    return walked.emplace(key, std::move(found)).first->second;
}

// Whether LIFETIME_FROM names a row of a kind before this one (the rows from it on run), or
// names none (nothing is left out then).
bool EveryEventTable::FromReachedBefore(std::size_t index, const char* only, const char* from)
{
    for (std::size_t k = 0; k < index; ++k)
        for (const TableRow& row : RowsOf(k).rows)
            if ((!only || Matches(row.name, only)) && Matches(row.name, from))
                return true;
    return false;
}

void EveryEventTable::Run(const Kind& kind, std::size_t holder, const EventInfo& event, const Way& way)
{
    Subject s = Build(kind);
    // Armed after the hook: setting some handlers runs them once at once (a record filter
    // filters anew), which is no user's action.
    Arm(nullptr, way.freeOnCall);
    event.hook(s.holders[holder].object, Handler());
    Arm(s.control, way.freeOnCall);
    if (event.DeclaredBy() == &TBasicAction::StaticClass())
        s.control->SetAction(action_);
    // A popup that the action opened by the way (a typed key may drop one) and that stays open
    // is closed with Esc, as a user would: it may run a loop of its own. It stays open once it
    // has been painted (its items are drawn in its paint, where a handler may free the control)
    // and a few turns of the loop have run after that paint (what the handler set off): never
    // on the clock, which a loaded machine makes a guess.
    TWindowPaints paints;
    QTimer watchdog;
    int openTicks = 0;
    int paintsSeen = 0;
    QElapsedTimer unpainted;   // how long a popup has stood without a paint: a bound, failing loudly
    QObject::connect(&watchdog, &QTimer::timeout, [&openTicks, &paintsSeen, &paints, &unpainted] {
        if (cxPopupWindowCount() == 0) {
            openTicks = 0;
            paintsSeen = 0;
            unpainted.invalidate();
            paints.Forget();   // a popup opened again is painted anew
            return;
        }
        QWidget* popup = cxPopupWindow(cxPopupWindowCount() - 1)->Peer();
        if (!paints.SeenOf(popup)) {
            if (!unpainted.isValid())
                unpainted.start();
            if (unpainted.elapsed() < testwait::kBound.count())
                return;
            ADD_FAILURE() << "a popup stood " << testwait::kBound.count() / 1000 << " s without a paint";
        } else {
            // Turns count once the popup's painting has stopped: a paint since the last turn, or
            // one asked for and not yet done (its list filled and sized after it first showed),
            // starts the count again.
            if (paints.PaintsOf(popup) != paintsSeen || (popup && popup->testAttribute(Qt::WA_PendingUpdate))) {
                paintsSeen = paints.PaintsOf(popup);
                openTicks = 0;
                return;
            }
            if (++openTicks < 3)
                return;
        }
        // The key goes to the focused widget, else to the popup itself (one that took no
        // focus: its control has none to give).
        QWidget* to = FocusWidget();
        if (!to)
            to = cxPopupWindow(cxPopupWindowCount() - 1)->Peer();
        if (to)
            QTest::sendKeyEvent(QTest::Click, to, Qt::Key_Escape, QString(), Qt::NoModifier);
    });
    watchdog.start(20);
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

void EveryEventTable::CheckEveryEventHasARow()
{
    int rows = 0;
    std::set<std::string> names;
    for (std::size_t k = 0; k < Kinds().size(); ++k) {
        const KindRows& kind = RowsOf(k);
        for (const std::string& fault : kind.faults)
            ADD_FAILURE() << Kinds()[k].kind.name << ": " << fault;
        for (const TableRow& row : kind.rows) {
            EXPECT_TRUE(names.insert(row.name).second) << row.name << " is a row twice";
            ++rows;
        }
    }
    RecordProperty("rows", rows);
    if (std::getenv("LIFETIME_TRACE")) {
        for (std::size_t k = 0; k < Kinds().size(); ++k)
            for (const TableRow& row : RowsOf(k).rows)
                std::fprintf(stderr, "row: %s\n", row.name.c_str());
        std::fprintf(stderr, "%d rows in the table\n", rows);
    }
}

void EveryEventTable::RunKind(std::size_t index)
{
    const char* only = std::getenv("LIFETIME_ROWS");
    const char* from = std::getenv("LIFETIME_FROM");
    const char* skip = std::getenv("LIFETIME_SKIP");
    const bool trace = std::getenv("LIFETIME_TRACE") != nullptr;
    const Kind& kind = Kinds()[index].kind;
    const KindRows& table = RowsOf(index);
    bool reached = from == nullptr || FromReachedBefore(index, only, from);
    int rows = 0;
    const int sample = RowSample();
    int candidate = 0;
    for (const TableRow& row : table.rows) {
        if (only && !Matches(row.name, only))
            continue;
        reached = reached || Matches(row.name, from);
        if (!reached || (skip && Matches(row.name, skip)))
            continue;
        if (candidate++ % sample != 0)
            continue;
        if (trace)
            std::fprintf(stderr, "row: %s\n", row.name.c_str());
        SCOPED_TRACE(row.name);
        Run(kind, row.holder, *row.event, *row.way);
        ++rows;
    }
    RecordProperty("rows", rows);
    if (trace)
        std::fprintf(stderr, "%s: %d rows\n", kind.name.c_str(), rows);
}

std::string TableTestName(const std::vector<LayerKind>& kinds, std::size_t index)
{
    return testnames::Of(std::string(kinds[index].layer) + " " + kinds[index].kind.name);
}

} // namespace lifetime
