// Form streaming of the vertical grid's own values: the options as name and value pairs, only
// those that differ from their defaults (or are assigned), then the layout version.
#include "toolkit/grid/cxVGrid.h"

#include "platform/rtl/Filer.h"

#include <functional>
#include <vector>

namespace cx {

namespace {

using Grid = TcxCustomVerticalGrid;

// One entry of the streaming table. The accessors exchange plain ints whatever the kind, so one
// loop can serve booleans, numbers and enumerations; kind settles just the form in the stream. For
// Ident, the position in idents is the enumerator's number.
struct StreamedValue {
    enum Kind { Boolean, Integer, Ident };
    const char* name;
    Kind kind;
    std::function<int(Grid*)> get;
    std::function<void(Grid*, int)> set;
    std::function<bool(Grid*)> stored;
    std::vector<const char*> idents{};
};

// Adapts bool accessors to the int ones of the table. The default is captured in the stored test,
// so it must equal what a new grid starts with: a value equal to def is left out, and on loading
// the grid keeps its initial value.
StreamedValue BoolValue(const char* name, bool def, std::function<bool(Grid*)> get, std::function<void(Grid*, bool)> set)
{
    // With def true, a getter answering true makes stored false and nothing is written; answering
    // false makes it true and the pair goes out.
    return {name, StreamedValue::Boolean, [get](Grid* g) { return int(get(g)); },
            [set](Grid* g, int v) { set(g, v != 0); }, [get, def](Grid* g) { return get(g) != def; }};
}

// Here the accessors already work on ints and go in unchanged; the default follows the same rule
// as in BoolValue.
StreamedValue IntValue(const char* name, int def, std::function<int(Grid*)> get, std::function<void(Grid*, int)> set)
{
    return {name, StreamedValue::Integer, get, set, [get, def](Grid* g) { return get(g) != def; }};
}

// The names must stand in enumerator order starting at 0 without gaps, because writing uses the
// enumerator as an index into them and reading turns the index back into the enumerator.
StreamedValue IdentValue(const char* name, int def, std::vector<const char*> idents, std::function<int(Grid*)> get,
                         std::function<void(Grid*, int)> set)
{
    return {name, StreamedValue::Ident, get, set, [get, def](Grid* g) { return get(g) != def; }, std::move(idents)};
}

// The table order is the order of writing. Reading finds entries by name, so it accepts another
// order, but the setters then run in the order of the stream.
const std::vector<StreamedValue>& Values()
{
    // Built once, on the first call, and shared by all grids; this works because the accessors
    // receive the grid as an argument and hold no pointer to one.
    static const std::vector<StreamedValue> values = [] {
        std::vector<StreamedValue> v;
        // The two helpers fetch the options object anew at each call. They capture nothing, so the
        // entries can hold copies of them that outlive this builder.
        auto view = [](Grid* g) { return g->OptionsView(); };
        auto behavior = [](Grid* g) { return g->OptionsBehavior(); };
        // Behaviour. AlwaysShowEditor is stored only when assigned: unassigned it follows the
        // paint style.
        v.push_back({"OptionsBehavior.AlwaysShowEditor", StreamedValue::Boolean,
                     [behavior](Grid* g) { return int(behavior(g)->AlwaysShowEditor()); },
                     [behavior](Grid* g, int x) { behavior(g)->SetAlwaysShowEditor(x != 0); },
                     [behavior](Grid* g) { return behavior(g)->IsAlwaysShowEditorAssigned(); }});
        // This option is read and assigned directly, as are HeaderSizing, RowSizing and
        // RowTracking; the other options in the table go through a setter.
        v.push_back(BoolValue("OptionsBehavior.BandSizing", true, [behavior](Grid* g) { return behavior(g)->BandSizing; },
                              [behavior](Grid* g, bool x) { behavior(g)->BandSizing = x; }));
        v.push_back(BoolValue("OptionsBehavior.CellHints", true, [behavior](Grid* g) { return behavior(g)->CellHints(); },
                              [behavior](Grid* g, bool x) { behavior(g)->SetCellHints(x); }));
        v.push_back(BoolValue("OptionsBehavior.HeaderSizing", true,
                              [behavior](Grid* g) { return behavior(g)->HeaderSizing; },
                              [behavior](Grid* g, bool x) { behavior(g)->HeaderSizing = x; }));
        // Off by default, unlike the band and header sizing around it, so it appears in the stream
        // when it is true.
        v.push_back(BoolValue("OptionsBehavior.RowSizing", false, [behavior](Grid* g) { return behavior(g)->RowSizing; },
                              [behavior](Grid* g, bool x) { behavior(g)->RowSizing = x; }));
        v.push_back(BoolValue("OptionsBehavior.RowTracking", true,
                              [behavior](Grid* g) { return behavior(g)->RowTracking; },
                              [behavior](Grid* g, bool x) { behavior(g)->RowTracking = x; }));
        v.push_back(BoolValue("OptionsBehavior.GoToNextCellOnEnter", false,
                              [behavior](Grid* g) { return behavior(g)->GoToNextCellOnEnter(); },
                              [behavior](Grid* g, bool x) { behavior(g)->SetGoToNextCellOnEnter(x); }));
        v.push_back(BoolValue("OptionsBehavior.GoToNextCellOnTab", false,
                              [behavior](Grid* g) { return behavior(g)->GoToNextCellOnTab(); },
                              [behavior](Grid* g, bool x) { behavior(g)->SetGoToNextCellOnTab(x); }));
        // On by default, so the stream mentions it just to turn it off.
        v.push_back(BoolValue("OptionsBehavior.ImmediateEditor", true,
                              [behavior](Grid* g) { return behavior(g)->ImmediateEditor(); },
                              [behavior](Grid* g, bool x) { behavior(g)->SetImmediateEditor(x); }));
        // View.
        v.push_back(BoolValue("OptionsView.CellAutoHeight", false, [view](Grid* g) { return view(g)->CellAutoHeight(); },
                              [view](Grid* g, bool x) { view(g)->SetCellAutoHeight(x); }));
        v.push_back(BoolValue("OptionsView.CellEndEllipsis", false,
                              [view](Grid* g) { return view(g)->CellEndEllipsis(); },
                              [view](Grid* g, bool x) { view(g)->SetCellEndEllipsis(x); }));
        v.push_back(IntValue("OptionsView.CellTextMaxLineCount", 0,
                             [view](Grid* g) { return view(g)->CellTextMaxLineCount(); },
                             [view](Grid* g, int x) { view(g)->SetCellTextMaxLineCount(x); }));
        // Vertical bars alone have the number 2 and are streamed as "ssVertical"; reading finds
        // that name at index 2 and casts it back. ssBoth is the default and is left out.
        v.push_back(IdentValue("OptionsView.ScrollBars", ssBoth, {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"},
                               [view](Grid* g) { return int(view(g)->ScrollBars()); },
                               [view](Grid* g, int x) { view(g)->SetScrollBars(TScrollStyle(x)); }));
        // Reading "ecsbFocused" yields index 1, which is cast to the enumeration, so a new
        // enumerator needs its name at the matching place in this list.
        v.push_back(IdentValue("OptionsView.ShowEditButtons", ecsbNever, {"ecsbAlways", "ecsbFocused", "ecsbNever"},
                               [view](Grid* g) { return int(view(g)->ShowEditButtons()); },
                               [view](Grid* g, int x) { view(g)->SetShowEditButtons(TcxEditingControlEditShowButtons(x)); }));
        v.push_back(BoolValue("OptionsView.AutoScaleBands", true, [view](Grid* g) { return view(g)->AutoScaleBands(); },
                              [view](Grid* g, bool x) { view(g)->SetAutoScaleBands(x); }));
        v.push_back(IntValue("OptionsView.BandsInterval", 2, [view](Grid* g) { return view(g)->BandsInterval(); },
                             [view](Grid* g, int x) { view(g)->SetBandsInterval(x); }));
        v.push_back(BoolValue("OptionsView.CategoryExplorerStyle", false,
                              [view](Grid* g) { return view(g)->CategoryExplorerStyle(); },
                              [view](Grid* g, bool x) { view(g)->SetCategoryExplorerStyle(x); }));
        // Changing the style also changes what an unassigned AlwaysShowEditor answers, which is
        // why that option is tested for assignment and not against a constant.
        v.push_back(IdentValue("OptionsView.PaintStyle", psdotNet, {"psdotNet", "psDelphi"},
                               [view](Grid* g) { return int(view(g)->PaintStyle()); },
                               [view](Grid* g, int x) { view(g)->SetPaintStyle(TcxvgPaintStyle(x)); }));
        // There is no constant default to compare with, so the assigned flag decides: an assigned
        // colour is written whatever its value. It travels as the integer behind TColor, not as a
        // colour name.
        v.push_back({"OptionsView.GridLineColor", StreamedValue::Integer,
                     [view](Grid* g) { return int(view(g)->GridLineColor()); },
                     [view](Grid* g, int x) { view(g)->SetGridLineColor(TColor(x)); },
                     [view](Grid* g) { return view(g)->IsGridLineColorAssigned(); }});
        // Stands before RowHeaderWidth, the same minimum-then-width order as the value pair at the
        // end.
        v.push_back(IntValue("OptionsView.RowHeaderMinWidth", 24, [view](Grid* g) { return view(g)->RowHeaderMinWidth(); },
                             [view](Grid* g, int x) { view(g)->SetRowHeaderMinWidth(x); }));
        v.push_back(IntValue("OptionsView.RowHeaderWidth", 100, [view](Grid* g) { return view(g)->RowHeaderWidth(); },
                             [view](Grid* g, int x) { view(g)->SetRowHeaderWidth(x); }));
        // The default is -1, so a height of 0 counts as a difference and is written.
        v.push_back(IntValue("OptionsView.RowHeight", -1, [view](Grid* g) { return view(g)->RowHeight(); },
                             [view](Grid* g, int x) { view(g)->SetRowHeight(x); }));
        v.push_back(BoolValue("OptionsView.ShowButtons", true, [view](Grid* g) { return view(g)->ShowButtons(); },
                              [view](Grid* g, bool x) { view(g)->SetShowButtons(x); }));
        v.push_back(BoolValue("OptionsView.ShowEmptyRowImage", false,
                              [view](Grid* g) { return view(g)->ShowEmptyRowImage(); },
                              [view](Grid* g, bool x) { view(g)->SetShowEmptyRowImage(x); }));
        v.push_back(BoolValue("OptionsView.ShowHeaders", true, [view](Grid* g) { return view(g)->ShowHeaders(); },
                              [view](Grid* g, bool x) { view(g)->SetShowHeaders(x); }));
        v.push_back(IdentValue("OptionsView.GridLines", vglBoth, {"vglNone", "vglHorizontal", "vglVertical", "vglBoth"},
                               [view](Grid* g) { return int(view(g)->GridLines()); },
                               [view](Grid* g, int x) { view(g)->SetGridLines(TcxvgGridLines(x)); }));
        // The minimum first: a width read before a smaller minimum would be raised to the
        // default minimum and lost.
        v.push_back(IntValue("OptionsView.ValueMinWidth", 40, [view](Grid* g) { return view(g)->ValueMinWidth(); },
                             [view](Grid* g, int x) { view(g)->SetValueMinWidth(x); }));
        // With a minimum of 20 and a width of 30, reading the width first would meet the default
        // minimum of 40 and turn 30 into 40.
        v.push_back(IntValue("OptionsView.ValueWidth", 100, [view](Grid* g) { return view(g)->ValueWidth(); },
                             [view](Grid* g, int x) { view(g)->SetValueWidth(x); }));
        return v;
    }();
    return values;
}

// Turns a name from the stream into its enumerator number; for ScrollBars "ssHorizontal" gives 1.
int IdentIndex(const StreamedValue& value, const std::string& ident)
{
    // The comparison is exact, so a name in different letter case does not match.
    for (std::size_t i = 0; i < value.idents.size(); ++i)
        if (ident == value.idents[i])
            return static_cast<int>(i);
    // Thrown before the setter is called, so the option keeps the value it had.
    throw EReadError("Invalid property value");
}

} // namespace

// Writes a flat run of name and value pairs without a count or an end mark of its own.
// ReadStreamValue has to understand each name written here.
void TcxCustomVerticalGrid::WriteStreamValues(TWriter* writer)
{
    for (const StreamedValue& value : Values()) {
        // The test comes before the name is written, so a skipped option leaves neither half of
        // its pair behind.
        if (!value.stored(this))
            continue;
        writer->WriteString(value.name);
        const int v = value.get(this);
        // Each kind must use the writer call that matches the reader call in ReadStreamValue, or
        // the reader meets a value of another type.
        switch (value.kind) {
        case StreamedValue::Boolean: writer->WriteBoolean(v != 0); break;
        case StreamedValue::Integer: writer->WriteInteger(v); break;
        // A number without a name in the list makes at() throw std::out_of_range instead of
        // reading past the end.
        case StreamedValue::Ident: writer->WriteString(value.idents.at(static_cast<std::size_t>(v))); break;
        }
    }
    // Written unconditionally and after the options, so a stream written here sets the options
    // before the version is read.
    writer->WriteString("Version");
    WriteVersion(writer);
}

// Expects the name to have been read already and takes just the value that follows it, which
// leaves the reader at the next name.
void TcxCustomVerticalGrid::ReadStreamValue(const std::string& name, TReader* reader)
{
    // The version has no entry in the table, so it has to be caught before the search.
    if (name == "Version") {
        ReadVersion(reader);
        return;
    }
    // A linear search is enough for a table this short; the names in it are unique, so the first
    // match ends the work.
    for (const StreamedValue& value : Values()) {
        if (name != value.name)
            continue;
        switch (value.kind) {
        case StreamedValue::Boolean: value.set(this, reader->ReadBoolean() ? 1 : 0); break;
        case StreamedValue::Integer: value.set(this, reader->ReadInteger()); break;
        // The name is resolved first, so the setter receives an index that lies within the list.
        case StreamedValue::Ident: value.set(this, IdentIndex(value, reader->ReadString())); break;
        }
        return;
    }
    // An unknown name is an error and is not skipped. For a grid named Grid1 and the name
    // OptionsView.Foo the text reads "Error reading Grid1.OptionsView.Foo: Property does not
    // exist".
    throw EReadError("Error reading " + Name() + "." + name + ": Property does not exist");
}

} // namespace cx
