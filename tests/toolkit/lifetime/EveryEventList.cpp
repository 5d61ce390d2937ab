// The list of the table's events, the events that are no control's, and the reading of the
// headers that both are checked against.
#include "tests/toolkit/lifetime/EveryEvent.h"
#include "tests/common/SourceClasses.h"

#include <cctype>
#include <filesystem>
#include "tests/common/TestPaths.h"

namespace lifetime {

// Built once, on the first call, and then shared by reference. Both macro arguments are the same
// here, since an event member and an event behind a setter are listed alike, by the address of
// their constant in `ev`.
const std::vector<const EventInfo*>& ControlEvents()
{
// For TControl and OnClick this gives `&ev::TControl_OnClick,` with its comma. The comma after the
// last entry is allowed in a braced list, so no entry needs special treatment.
#define LIFETIME_LISTED(C, E) &ev::C##_##E,
    static const std::vector<const EventInfo*> events = {LIFETIME_CONTROL_EVENTS(LIFETIME_LISTED, LIFETIME_LISTED)};
#undef LIFETIME_LISTED
    return events;
}

// Pairs each event with the index of the holder it was found on, so a caller can hand that
// holder's object to the event's hook. The hook's cast fits, because an event is picked only when
// its class is in the object's own chain of classes. Two holders may both yield the same event,
// under different indexes.
std::vector<std::pair<std::size_t, const EventInfo*>> EventsOf(const Subject& s)
{
    std::vector<std::pair<std::size_t, const EventInfo*>> events;
    // The walk goes from the object's actual class towards the root and stops before `upTo`, whose
    // own events are left out: with TControl's class there, OnClick of TControl is not listed. A
    // null `upTo`, or one that is no ancestor, lets the walk run to the root. The order is by
    // holder, then derived class before base, then the list's order.
    for (std::size_t i = 0; i < s.holders.size(); ++i)
        for (const rtl::TClassMeta* meta = &s.holders[i].object->ClassType(); meta && meta != s.holders[i].upTo;
             meta = meta->ClassParent())
            for (const EventInfo* e : ControlEvents())
                if (e->DeclaredBy() == meta)
                    events.emplace_back(i, e);
    return events;
}

// True when the row contains at least one of the texts, which are separated by '|'. It is a plain,
// case-sensitive substring search, so "OnChange" also finds a row with "OnChanged". With
// "OnClick||OnExit" and the row "TWinControl.OnExit", the first piece fails, the empty one at
// position 8 is skipped, and the piece from position 9 matches.
bool Matches(const std::string& row, const std::string& texts)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = texts.find('|', start);
        // After a trailing '|', `start` equals the length of `texts`; substr allows that and gives
        // an empty piece, so "OnExit|" ends the loop normally.
        const std::string text = texts.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty text is found in any string, so without this check an empty `texts` or a
        // doubled '|' would match every row.
        if (!text.empty() && row.find(text) != std::string::npos)
            return true;
        // Tested only after the piece was searched, since the last piece has no separator behind
        // it.
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// The key is "Class.Event", in the form EventInfo::Key() and EventsDeclaredBy() give, and the
// value is the reason the event is not in the table. The class matters as much as the name:
// TcxRect.OnChange stands here, while TcxScrollBar.OnChange is in the table.
const std::map<std::string, std::string>& OtherEvents()
{
    static const std::string application = "the application's, not a control's";
    static const std::string own =
        "the control's own wiring: the control sets this handler on a part of its own, a host "
        "never does (setting it would cut the control off from its part)";
    static const std::string viewInfo =
        "a view info's painting hook, set by the editor on a view info it makes anew at every "
        "calculation; a host has no hold on that object";
    static const std::string part =
        "a notice of a part to the object that owns it (a size, a rectangle, a bitmap, a collection, "
        "a look and feel, a free notificator): its owner sets it, a host never does";
    static const std::string data =
        "the data controller's own wiring between its parts (its storage, its selection, its sorting "
        "list, its filter): the controller sets it, a host never does";
    static const std::string summary =
        "summaries are computed for controls that show them, and no control of the project shows a summary";
    static const std::string storage = "asked while code stores or restores settings, not by a user's action";
    static const std::string system = "the system's notice (a palette or a theme changed), not a control's";
    // The reasons are copied into the map when it is first built, so they have to be declared
    // before it. If a key is written twice, the map keeps the first entry and drops the other
    // without notice.
    static const std::map<std::string, std::string> events = {
        {"TApplication.OnActivate", application},
        {"TApplication.OnDeactivate", application},
        {"TApplication.OnException", application},
        {"TApplication.OnIdle", application},
        {"TApplication.OnShowHint", application},
        {"TBasicAction.OnUpdate", "nothing in the project asks an action to update (no idle updating)"},
        {"TBasicActionLink.OnChange", own},
        {"TChangeLink.OnChange", own},
        {"TCustomImageList.OnChange", "an image list is a component of its own, changed by code, not by a user"},
        {"TGraphicsObject.OnChange", own},
        {"TPicture.OnChange", own},
        {"TTimer.OnTimer", "a timer is a component of its own, not a control"},
        {"TcxTimer.OnTimer", "a timer is a component of its own, not a control"},
        {"TcxDesignController.OnDesignerModified", "design time only"},
        {"TcxStyleController.OnStyleChanged", "a style controller is a component of its own, changed by code"},
        {"TcxDefaultEditStyleController.OnStyleChanged", "the editors' shared default style controller, changed by code"},
        {"TcxContainerStyle.OnChanged", own},
        {"TcxContainerStyles.OnChanged", own},
        {"TcxCustomPopupWindow.OnClosed", own},
        {"TcxCustomPopupWindow.OnClosing", own},
        {"TcxCustomPopupWindow.OnShowed", own},
        {"TcxCustomPopupWindow.OnShowing", own},
        {"TcxButtonGlyph.OnChange", own},
        {"TcxEditButtons.OnChange", own},
        {"TcxEditAlignment.OnChanged", own},
        {"TcxCustomEditProperties.OnPropertiesChanged", own},
        {"TcxCustomCalculator.OnButtonClick", own + " (the calculator editor's popup calculator)"},
        {"TcxCustomCalculator.OnDisplayChange", own + " (the calculator editor's popup calculator)"},
        {"TcxCustomCalculator.OnHidePopup", own + " (the calculator editor's popup calculator)"},
        {"TcxCustomCalculator.OnResult", own + " (the calculator editor's popup calculator)"},
        {"TcxCustomCalendar.OnDateTimeChanged", own + " (the date editor's popup calendar)"},
        {"TcxPopupCalendar.OnHidePopup", own + " (the date editor's popup calendar)"},
        {"TcxCustomEditListBox.OnSelectItem", own + " (a drop-down editor's list)"},
        {"TcxCustomTextEditLookupData.OnCurrentKeyChanged", own + " (a text editor's lookup data)"},
        {"TcxCustomTextEditLookupData.OnSelectItem", own + " (a text editor's lookup data)"},
        {"TcxCustomInnerTextEdit.OnSelChange", own + " (a text editor's inner field)"},
        {"TcxCustomInnerMemo.OnSelChange", own + " (a memo's inner field)"},
        {"TcxInnerTextEditAdapter.OnChange", own + " (a text editor's inner field)"},
        {"TcxInnerTextEditAdapter.OnSelChange", own + " (a text editor's inner field)"},
        {"IcxCustomInnerEdit.OnChange", own + " (the inner field's interface)"},
        {"IcxInnerTextEdit.OnSelChange", own + " (the inner field's interface)"},
        {"TcxRegExpr.OnSymbolDelete", own + " (the mask editor's expression)"},
        {"TcxRegExpr.OnSymbolUpdate", own + " (the mask editor's expression)"},
        {"TcxCustomEditPopupWindowViewInfo.OnCustomDrawBorder", viewInfo},
        {"TcxCustomEditViewData.OnGetDefaultButtonWidth", viewInfo},
        {"TcxCustomEditViewData.OnGetDisplayText", viewInfo},
        {"TcxCustomEditViewInfo.OnDrawBackground", viewInfo},
        {"TcxCustomEditViewInfo.OnDrawButton", viewInfo},
        {"TcxCustomEditViewInfo.OnDrawButtonBackground", viewInfo},
        {"TcxCustomEditViewInfo.OnDrawButtonBorder", viewInfo},
        {"TcxCustomEditViewInfo.OnGetButtonState", viewInfo},
        {"TcxCustomEditViewInfo.OnPaint", viewInfo},
        // toolkit/core
        {"TcxAlignment.OnChange", part},
        {"TcxBitmap.OnChange", part},
        {"TcxComponentCollection.OnChange", part},
        {"TcxComponentList.OnItemNotify", part},
        {"TcxComponentList.OnListChanged", part},
        {"TcxOwnedInterfacedCollection.OnCompareItems", part},
        {"TcxOwnedInterfacedCollection.OnItemsChanged", part},
        {"TcxRect.OnChange", part},
        {"TcxSize.OnChange", part},
        {"TcxFreeNotificator.OnSenderFreed", part},
        {"TcxLookAndFeel.OnChanged", part},
        {"TcxStringList.OnCompare", "a string list's sort order, asked when code sorts it"},
        {"TcxFormatController.OnBroadcastException", application},
        {"TdxResourceStringsRepository.OnTranslateString", application},
        {"TcxStorage.OnGetComponentByName", storage},
        {"TcxStorage.OnGetStorageModes", storage},
        {"TcxStorage.OnGetUseInterfaceOnly", storage},
        {"TcxStorage.OnTestClassProperty", storage},
        {"TcxSystemPaletteChangedNotifier.OnSystemPaletteChanged", system},
        {"TdxThemeChangedNotificator.OnThemeChanged", system},
        // toolkit/data
        {"TcxCustomDataBinding.OnDataChange", "a binding to a data set, and the project's controls are bound to none"},
        {"TcxCustomDataBinding.OnDataSetChange", "a binding to a data set, and the project's controls are bound to none"},
        {"TcxCustomDataBinding.OnUpdateData", "a binding to a data set, and the project's controls are bound to none"},
        {"TcxDataSelection.OnChanged", data},
        {"TcxDataStorage.OnClearInternalRecords", data},
        {"TcxSortingFieldList.OnChanged", data},
        {"TcxDataFilterCriteria.OnGetValueList", "the filter's list of values, filled for a filter drop-down that no control of the project shows"},
        {"TcxDataSummary.OnAfterSummary", summary},
        {"TcxDataSummaryItem.OnGetText", summary},
        {"TcxDataSummaryItems.OnSummary", summary},
    };
    return events;
}

// An event is found in one of two ways, as a data member or through its setter, and both give the
// same "Class.Event" text. The set keeps a single entry when a class has both.
std::set<std::string> EventsDeclaredBy(const std::vector<sourceclasses::ClassBody>& classes)
{
    // A member of a plain type named like an event is none (a flag "OnChangeEvent"), nor is a
    // name ending in "_", a class's private store behind an event's getter and setter.
    static const std::set<std::string> plain = {"bool", "int", "unsigned", "char", "long", "short", "double", "float", "auto"};
    // Accepts "OnClick", but not "On" (too short), "Only" (no capital third letter) or "OnClick_".
    // The length is tested first, which makes the indexing and back() valid for an empty name too.
    // The cast is needed because isupper is undefined for negative char values.
    const auto isEvent = [](const std::string& w) {
        return w.size() > 2 && w[0] == 'O' && w[1] == 'n' && std::isupper(static_cast<unsigned char>(w[2])) && w.back() != '_';
    };
    std::set<std::string> found;
    for (const sourceclasses::ClassBody& c : classes)
        for (const std::vector<std::string>& member : c.members) {
            const std::vector<std::string> names = sourceclasses::DataMembers(member);
            // The check for no names must come first, as front() needs an element. One declaration
            // may name several members; the type is read for the first and applies to them all.
            if (!names.empty() && !plain.count(sourceclasses::DataType(member, names.front())))
                for (const std::string& name : names)
                    if (isEvent(name))
                        found.insert(c.name + "." + name);
            // The plain types are not consulted here: a setter counts by its event name alone. A
            // member for which SetterOf gives an empty name is turned down by isEvent.
            if (const std::string set = sourceclasses::SetterOf(member); isEvent(set))
                found.insert(c.name + "." + set);
        }
    return found;
}

// The result is put together anew on each call, unlike the two static lists above, so a caller
// that needs it repeatedly should keep it.
std::set<std::string> EventsInHeaders()
{
    const std::filesystem::path root = std::filesystem::path(testpaths::TestsDir()).parent_path();
    std::set<std::string> found;
    // The folders are named one by one, relative to the parent of the tests directory; a header
    // folder that is not named here is not looked at. Keys carry no folder, so classes of the same
    // name in two folders share their entries.
    for (const char* folder : {"platform/vcl", "toolkit/core", "toolkit/data", "toolkit/controls", "toolkit/editors", "toolkit/grid"})
        found.merge(EventsDeclaredBy(sourceclasses::Classes(root / folder)));
    return found;
}

} // namespace lifetime
