#pragma once
// The table of handlers that free their own control (EveryEvent.h), as a fixture a test program
// derives for its own kinds: for every event of every kind, a handler that frees the control, fired
// by a user's action; the action ends cleanly, nothing touches the freed control, no popup stays
// behind, a label that named the control forgets it, and the form goes on taking keys.
//
// LIFETIME_ROWS=<text> runs only the rows whose description holds the text (texts separated by
// '|'), LIFETIME_SKIP=<text> all others, LIFETIME_FROM=<text> the rows from the first that holds
// the text on (in the table's order, across the kinds); LIFETIME_TRACE=1 prints each row before it
// runs and the number of rows each kind ran (and CheckEveryEventHasARow lists every row).
// LIFETIME_SAMPLE=<n> runs every n-th row of each kind only (the first, the n+1-th...): CI's
// Release stage samples the table that its sanitized stage runs whole. Every row runs: an event
// that no user action fires on a kind is in the kind's notFired, with the reason.
#include "tests/toolkit/lifetime/EveryEvent.h"

#include <set>
#include <string>
#include <vector>

namespace lifetime {

// One row: an event of the kind and a user action that fires it.
struct TableRow {
    std::string name;   // "kind: Class.Event by how"
    std::size_t holder;
    const EventInfo* event;
    const Way* way;
};

// What the walk of a kind finds: its rows and the events it has.
struct KindRows {
    std::vector<TableRow> rows;
    std::set<const EventInfo*> events;
    std::vector<std::string> faults;   // what the kind says wrongly of its events
};

class EveryEventTable : public EveryEvent {
protected:
    // Every test starts with the pointer off the form.
    void SetUp() override;
    // The kinds of this program's table.
    virtual const std::vector<LayerKind>& Kinds() const = 0;

    // Every event of every kind has a row or a reason, what a kind says of its events is about
    // events it has, and no two rows share a description (LIFETIME_ROWS names them). No row runs;
    // the number of rows is the test's property "rows".
    void CheckEveryEventHasARow();
    // The rows of one kind, as the environment chooses them; the test's property "rows" is their
    // number.
    void RunKind(std::size_t index);

private:
    // Builds the kind's control on a fresh form, with the table's popup menu, action and label.
    Subject Build(const Kind& kind);
    // The rows of the kind in the table's order, found once per program.
    const KindRows& RowsOf(std::size_t index);
    // Whether LIFETIME_FROM names a row of a kind before this one, or names none.
    bool FromReachedBefore(std::size_t index, const char* only, const char* from);
    void Run(const Kind& kind, std::size_t holder, const EventInfo& event, const Way& way);

    TAction* action_ = nullptr;
    TLabel* label_ = nullptr;
};

// A kind's layer and name as a test's name ("editors", "memo" -> editors_memo: a platform control
// and a toolkit editor may share a name).
std::string TableTestName(const std::vector<LayerKind>& kinds, std::size_t index);

} // namespace lifetime
