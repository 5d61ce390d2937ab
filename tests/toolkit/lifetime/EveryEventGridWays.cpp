// The named user actions on a vertical grid and on the editors in place in its rows.
#include "tests/toolkit/lifetime/EveryEventGridWays.h"

namespace lifetime {

using namespace cx;

// The cast is unchecked, so the subject's control must be a vertical grid. Gone is asked before
// the control is used, because a handler may have freed the grid in an earlier step.
TcxCustomVerticalGrid* GridOf(EveryEvent& t, Subject& s)
{
    return t.Gone() ? nullptr : static_cast<TcxCustomVerticalGrid*>(s.control);
}

TcxCustomEdit* InplaceEditor(EveryEvent& t, Subject& s) { return t.Gone() ? nullptr : GridOf(t, s)->GetInplaceEditor(); }

// Scans the values the row shows for the one whose record index matches. A row without view info,
// or a record that is not shown, gives an empty rectangle, which ClickValue's width assertion
// turns into a test failure.
TRect ValueRect(TcxCustomVerticalGrid* grid, TcxCustomRow* row, int record)
{
    TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(row);
    if (!info)
        return {};
    for (int i = 0; i < info->ValueCount(); ++i)
        if (info->ValuesInfo(i)->RecordIndex == record)
            return info->ValuesInfo(i)->Bounds;
    // Only record 0 falls back to the first value: a single value indexed 5 still answers for
    // record 0, while record 2 without a match stays empty.
    return record == 0 && info->ValueCount() > 0 ? info->ValuesInfo(0)->Bounds : TRect{};
}

void ClickValue(EveryEvent& t, TcxCustomVerticalGrid* grid, TcxCustomRow* row, int record)
{
    // Must come first: once the grid went, GridOf hands over null, and ValueRect would dereference
    // it.
    if (t.Gone())
        return;
    const TRect r = ValueRect(grid, row, record);
    ASSERT_GT(r.Right - r.Left, 0);
    t.ClickAt(grid, Centre(r));
}

void OpenEditor(EveryEvent& t, TcxCustomVerticalGrid* grid, TcxCustomRow* row)
{
    ClickValue(t, grid, row);
    // The click may already have opened the editor, so F2 is sent only while the grid is not
    // editing. Gone is asked first, since the click itself can run the handler that frees the
    // grid.
    if (!t.Gone() && !grid->GetIsEditing())
        t.Key(Qt::Key_F2);
}

void OpenEdited(EveryEvent& t, Subject& s) { OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited")); }

Way InplaceTyped(const QString& text, const char* then, void (*leave)(EveryEvent&))
{
    // `then` is both label and selector: "the focus leaving" matches neither key, so without
    // `leave` it ends in FocusOther. The lambda keeps the bare pointer, so the string must outlive
    // the way, as a literal does.
    return Act(std::string("typed text in its editor") + (then ? std::string(", then ") + then : std::string()),
               [text, then, leave](EveryEvent& t, Subject& s) {
                   OpenEdited(t, s);
                   t.Type(text);
                   if (then && std::string(then) == "Enter")
                       t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                   else if (then && std::string(then) == "Ctrl+Enter")
                       t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
                   else if (then && leave)
                       leave(t);
                   else if (then)
                       t.FocusOther();
               });
}

Way InplaceDropped(const char* how, std::function<void(EveryEvent&)> close)
{
    // Opening the editor can already free the grid; InplaceEditor would then give DropDown a null
    // editor, hence the check between the two steps.
    return Act(how, [close](EveryEvent& t, Subject& s) {
        OpenEdited(t, s);
        if (!t.Gone())
            t.DropDown(InplaceEditor(t, s), close);
    });
}

Way InplaceOpenedDropped(const char* how, std::function<void(EveryEvent&)> close)
{
    // The opening is passed as a callable because the popup comes up during it, so `close` has to
    // be known beforehand. The callable refers to t and s and must run within this action.
    return Act(how, [close](EveryEvent& t, Subject& s) { t.DropDownBy([&t, &s] { OpenEdited(t, s); }, close); });
}

EventWays InplaceTextWays(const QString& text, const char* post)
{
    // Any `post` other than "Enter" means Ctrl is held.
    const Qt::KeyboardModifiers mods = std::string(post) == "Enter" ? Qt::NoModifier : Qt::ControlModifier;
    return {
        {&ev::TcxCustomEditProperties_OnChange, {InplaceTyped(text)}},
        {&ev::TcxCustomEditProperties_OnEditValueChanged, {InplaceTyped(text, post), InplaceTyped(text, "the focus leaving")}},
        {&ev::TcxCustomEditProperties_OnValidate, {InplaceTyped(text, post)}},
        {&ev::TcxCustomTextEditProperties_OnNewLookupDisplayText,
         {Act(std::string("a new text typed where lookup items are, then ") + post, [text, mods](EveryEvent& t, Subject& s) {
             // The list is set on the row's properties before the editor opens, since the editor
             // works on a copy of them. It holds only 甲乙, so a typed "ab" counts as a new text.
             for (const Holder& h : s.holders)
                 if (auto* p = dynamic_cast<TcxCustomTextEditProperties*>(h.object))
                     p->SetLookupItems({"甲乙"});
             OpenEdited(t, s);
             t.Type(text);
             t.Key(Qt::Key_Return, mods, QStringLiteral("\r"));
         })}},
    };
}

EventWays InplacePopupWays(bool opening)
{
    const auto esc = [](EveryEvent& t) { t.Key(Qt::Key_Escape); };
    const auto f4 = [](EveryEvent& t) { t.Key(Qt::Key_F4); };
    // Builds the label and picks the way of dropping together: with `opening` false, ", Esc
    // closing it" gives "F4 dropping its popup, Esc closing it". A null `close` adds no step once
    // the popup is open.
    const auto dropped = [opening](const std::string& then, std::function<void(EveryEvent&)> close) {
        const std::string how = (opening ? "its editor opened, dropping its popup" : "F4 dropping its popup") + then;
        return opening ? InplaceOpenedDropped(how.c_str(), std::move(close)) : InplaceDropped(how.c_str(), std::move(close));
    };
    return {
        {&ev::TcxCustomDropDownEditProperties_OnInitPopup, {dropped("", nullptr)}},
        {&ev::TcxCustomDropDownEditProperties_OnPopup, {dropped("", nullptr)}},
        {&ev::TcxCustomDropDownEditProperties_OnCloseQuery, {dropped(", the window system closing it", [](EveryEvent& t) {
             // Closes the last popup in the list through its window peer instead of a key; the
             // count check keeps the index from becoming -1.
             if (cxPopupWindowCount() > 0)
                 cxPopupWindow(cxPopupWindowCount() - 1)->Peer()->close();
             t.Spin();
         })}},
        {&ev::TcxCustomDropDownEditProperties_OnCloseUp, {dropped(", Esc closing it", esc), dropped(", F4 closing it", f4)}},
        {&ev::TcxCustomDropDownEditProperties_OnPopupFinalized, {dropped(", Esc closing it", esc)}},
    };
}

} // namespace lifetime
