/*
 * Turns one macro list of class and event pairs into constant EventInfo objects, through which a
 * test can attach its own code to an event without knowing the event's type. The list is expanded
 * here to define the constants and again in ControlEvents() to collect their addresses, so a new
 * event needs a single new entry. A call to `hook` casts the holder to the declaring class; for an
 * event member it goes on through OnEvent to Chainer, which keeps the earlier handler, and for a
 * setter event it passes a new handler to the setter.
 */
#pragma once
// Which class declares which event of a control, or of an object a host sets a control's handlers
// on (its properties, styles, menu, rows...): the one list of the table's events. Each is named
// `ev::Class_OnEvent` for the kinds that say how it fires, and ControlEvents() lists them all; a
// test compares the list with what the headers declare.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Menus.h"
#include "toolkit/controls/cxControlsListBox.h"
#include "toolkit/data/cxCustomData.h"
#include "toolkit/data/cxFilter.h"
#include "toolkit/controls/cxScrollBar.h"
#include "toolkit/editors/cxButtons.h"
#include "toolkit/editors/cxGroupBox.h"
#include "toolkit/grid/cxFilterControl.h"
#include "toolkit/grid/cxVGridStyles.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace lifetime {

// Sets a handler on an event that first runs what was set before it (a control's own wiring,
// a host's handler) and then `body`. Whatever the handler may answer stays as the firing code
// set it.
template <class E>
struct Chainer;
// Takes the event's type apart into result and arguments, so one Set serves every signature. The
// general template has no definition, so using it with a type that is no rtl::Event fails to
// compile.
template <class R, class... A>
struct Chainer<rtl::Event<R(A...)>> {
    // Calls add up: after Set with one body and then another, firing runs the original handler,
    // the first body, then the second. There is no way back to the earlier handler here. `body` is
    // copied into the new handler, so a temporary may be passed, but whatever it refers to must
    // live as long as the event can fire. It must not be empty, or firing throws
    // std::bad_function_call.
    static void Set(rtl::Event<R(A...)>& event, const std::function<void()>& body)
    {
        // The copy has to be taken before the assignment below. A handler that looked at `event`
        // itself when fired would find itself there and call itself without end.
        const rtl::Event<R(A...)> before = event;
        event = [before, body](A... args) -> R {
            if constexpr (std::is_void_v<R>) {
                if (before.Assigned())
                    before(std::forward<A>(args)...);
                // Runs after the earlier handler, and not at all if that one throws. The arguments
                // may have been moved from by then, which does no harm because `body` receives
                // none of them.
                body();
            } else {
                // With no earlier handler, the event now answers with the default value of its
                // result type: false for bool, 0 for a number, null for a pointer. The result type
                // must therefore be default constructible.
                R result{};
                if (before.Assigned())
                    result = before(std::forward<A>(args)...);
                // The earlier handler's answer is already stored, so `body` can observe the firing
                // without changing what is returned.
                body();
                return result;
            }
        };
    }
};
// The same for an event a test names itself.
template <class E>
void OnEvent(E& event, const std::function<void()>& body)
{
    // Lets the compiler deduce the event's type from the argument. The work sits in a class
    // template because a function template cannot be partially specialized.
    Chainer<E>::Set(event, body);
}

// An event of a class: the class that declares it, its name, and how a handler is set on an
// object of that class. Constant data: a kind names an event by its address.
struct EventInfo {
    // A function rather than the class object itself: it is called only when the class is asked
    // for, so the constant can be initialized at compile time.
    const rtl::TClassMeta& (*classOf)();
    // The event's name alone, which is not unique: TControl and TMenuItem both have an OnClick.
    // Use Key() to tell them apart.
    const char* name;
    // A plain function pointer, filled from a lambda without captures, which keeps the type usable
    // as a constant. `holder` must not be null and must be of the declaring class or one derived
    // from it; otherwise the cast throws std::bad_cast.
    void (*hook)(rtl::TObject* holder, const std::function<void()>& body);
    // Classes are compared by this address, as EventsOf does along an object's chain of parents.
    const rtl::TClassMeta* DeclaredBy() const { return &classOf(); }
    // "Class.Event", as the rows and the headers' reading name it.
    std::string Key() const { return classOf().ClassName() + "." + name; }
};

// The events, as FIELD(Class, Event) for an event member and SETTER(Class, Event) for an event
// the class sets through a setter of its own (SetOnX).
#define LIFETIME_CONTROL_EVENTS(FIELD, SETTER) \
    /* platform/vcl */                                              \
    FIELD(TControl, OnDragOver)                                     \
    FIELD(TControl, OnDragDrop)                                     \
    FIELD(TControl, OnStartDrag)                                    \
    FIELD(TControl, OnEndDrag)                                      \
    FIELD(TControl, OnClick)                                        \
    FIELD(TControl, OnDblClick)                                     \
    FIELD(TControl, OnResize)                                       \
    FIELD(TControl, OnMouseEnter)                                   \
    FIELD(TControl, OnMouseLeave)                                   \
    FIELD(TControl, OnMouseDown)                                    \
    FIELD(TControl, OnMouseUp)                                      \
    FIELD(TControl, OnMouseMove)                                    \
    FIELD(TControl, OnContextPopup)                                 \
    FIELD(TControl, OnMouseWheel)                                   \
    FIELD(TWinControl, OnEnter)                                     \
    FIELD(TWinControl, OnExit)                                      \
    FIELD(TWinControl, OnKeyDown)                                   \
    FIELD(TWinControl, OnKeyUp)                                     \
    FIELD(TWinControl, OnKeyPress)                                  \
    FIELD(TCustomControl, OnPaint)                                  \
    FIELD(TCustomForm, OnShow)                                      \
    FIELD(TCustomForm, OnHide)                                      \
    FIELD(TCustomForm, OnActivate)                                  \
    FIELD(TCustomForm, OnDeactivate)                                \
    FIELD(TCustomForm, OnDestroy)                                   \
    FIELD(TCustomForm, OnClose)                                     \
    FIELD(TCustomForm, OnCloseQuery)                                \
    FIELD(TCustomListBox, OnDrawItem)                               \
    FIELD(TCustomListBox, OnMeasureItem)                            \
    FIELD(TCustomListBox, OnDataFind)                               \
    FIELD(TCustomListBox, OnScrolled)                               \
    FIELD(TCustomEdit, OnChange)                                    \
    FIELD(TMenuItem, OnClick)                                       \
    FIELD(TPopupMenu, OnPopup)                                      \
    FIELD(TBasicAction, OnExecute)                                  \
    /* toolkit/data */                                              \
    FIELD(TcxCustomDataController, OnAfterCancel)                   \
    FIELD(TcxCustomDataController, OnAfterDelete)                   \
    FIELD(TcxCustomDataController, OnAfterInsert)                   \
    FIELD(TcxCustomDataController, OnAfterPost)                     \
    FIELD(TcxCustomDataController, OnBeforeCancel)                  \
    FIELD(TcxCustomDataController, OnBeforeDelete)                  \
    FIELD(TcxCustomDataController, OnBeforeInsert)                  \
    FIELD(TcxCustomDataController, OnBeforePost)                    \
    FIELD(TcxCustomDataController, OnNewRecord)                     \
    FIELD(TcxCustomDataController, OnCompare)                       \
    FIELD(TcxCustomDataController, OnDataChanged)                   \
    FIELD(TcxCustomDataController, OnGroupingChanged)               \
    FIELD(TcxCustomDataController, OnRecordChanged)                 \
    FIELD(TcxCustomDataController, OnSortingChanged)                \
    FIELD(TcxCustomDataController, OnUpdateControl)                 \
    FIELD(TcxCustomDataController, OnDetailExpanding)               \
    FIELD(TcxCustomDataController, OnDetailCollapsing)              \
    FIELD(TcxCustomDataController, OnDetailExpanded)                \
    FIELD(TcxCustomDataController, OnDetailCollapsed)               \
    SETTER(TcxCustomDataController, OnFilterRecord)                 \
    FIELD(TcxFilterCriteria, OnChanged)                             \
    /* toolkit/controls */                                          \
    FIELD(TcxControl, OnFocusChanged)                               \
    FIELD(TcxScrollBar, OnChange)                                   \
    FIELD(TcxScrollBar, OnScroll)                                   \
    /* toolkit/editors */                                           \
    FIELD(TcxCustomEditProperties, OnButtonClick)                   \
    FIELD(TcxCustomEditProperties, OnChange)                        \
    FIELD(TcxCustomEditProperties, OnPopupClosed)                   \
    FIELD(TcxCustomEditProperties, OnEditValueChanged)              \
    FIELD(TcxCustomEditProperties, OnValidate)                      \
    FIELD(TcxCustomEdit, OnAfterKeyDown)                            \
    FIELD(TcxCustomEdit, OnEditing)                                 \
    FIELD(TcxCustomEdit, OnPostEditValue)                           \
    FIELD(TcxCustomTextEditProperties, OnNewLookupDisplayText)      \
    FIELD(TcxCustomSpinEditProperties, OnGetValue)                  \
    FIELD(TcxCustomDropDownEditProperties, OnCloseQuery)            \
    FIELD(TcxCustomDropDownEditProperties, OnCloseUp)               \
    FIELD(TcxCustomDropDownEditProperties, OnInitPopup)             \
    FIELD(TcxCustomDropDownEditProperties, OnPopup)                 \
    FIELD(TcxCustomDropDownEditProperties, OnPopupFinalized)        \
    FIELD(TcxCustomDropDownEdit, OnClosePopup)                      \
    FIELD(TcxCustomComboBoxProperties, OnDrawItem)                  \
    FIELD(TcxCustomComboBoxProperties, OnMeasureItem)               \
    FIELD(TcxCustomMRUEditProperties, OnButtonClick)                \
    FIELD(TcxCustomMRUEditProperties, OnDeleteLookupItem)           \
    FIELD(TcxCustomBlobEditProperties, OnAssignPicture)             \
    FIELD(TcxCustomBlobEditProperties, OnGetGraphicClass)           \
    FIELD(TcxCustomBlobEdit, OnGetGraphicClass)                     \
    FIELD(TcxCustomImageProperties, OnAssignPicture)                \
    FIELD(TcxCustomImageProperties, OnCustomClick)                  \
    FIELD(TcxCustomImageProperties, OnGetGraphicClass)              \
    FIELD(TcxCustomImage, OnGetGraphicClass)                        \
    FIELD(TcxCustomHyperLinkEditProperties, OnStartClick)           \
    FIELD(TcxCustomHyperLinkEdit, OnOpenFailed)                     \
    FIELD(TcxCustomGroupBox, OnCustomDraw)                          \
    FIELD(TcxCustomButton, OnDropDownMenuPopup)                     \
    FIELD(TcxCustomButton, OnGetDrawParams)                         \
    SETTER(TcxNavigatorButton, OnClick)                             \
    SETTER(TcxCustomNavigatorButtons, OnButtonClick)                \
    /* toolkit/grid */                                              \
    FIELD(TcxEditingControl, OnInitEdit)                            \
    FIELD(TcxEditingControl, OnEditChanged)                         \
    FIELD(TcxEditingControl, OnItemEdited)                          \
    FIELD(TcxEditingControl, OnItemEditing)                         \
    FIELD(TcxEditingControl, OnItemEditValueChanged)                \
    FIELD(TcxEditingControl, OnCustomDrawCell)                      \
    FIELD(TcxCustomInplaceEditContainer, OnGetEditProperties)       \
    FIELD(TcxCustomInplaceEditContainer, OnGetEditingProperties)    \
    FIELD(TcxCustomEditorRowProperties, OnGetDisplayText)           \
    FIELD(TcxCustomVerticalGrid, OnCustomizationFormVisibleChanged) \
    FIELD(TcxCustomVerticalGrid, OnLayoutChanged)                   \
    FIELD(TcxCustomVerticalGrid, OnTopRowIndexChanged)              \
    FIELD(TcxCustomVerticalGrid, OnLeftVisibleBandIndexChanged)     \
    FIELD(TcxCustomVerticalGrid, OnItemChanged)                     \
    FIELD(TcxCustomVerticalGrid, OnEdited)                          \
    FIELD(TcxCustomVerticalGrid, OnEditing)                         \
    FIELD(TcxCustomVerticalGrid, OnEditValueChanged)                \
    FIELD(TcxCustomVerticalGrid, OnDrawBackground)                  \
    FIELD(TcxCustomVerticalGrid, OnDrawRowHeader)                   \
    FIELD(TcxCustomVerticalGrid, OnDrawValue)                       \
    FIELD(TcxVerticalGridStyles, OnGetCategoryStyle)                \
    FIELD(TcxVerticalGridStyles, OnGetHeaderStyle)                  \
    FIELD(TcxVerticalGridStyles, OnGetContentStyle)                 \
    FIELD(TcxVirtualVerticalGrid, OnFilterControlDialogShow)        \
    FIELD(TcxVirtualVerticalGrid, OnFocusedRecordChanged)           \
    FIELD(TcxVirtualVerticalGrid, OnLeftVisibleRecordIndexChanged)  \
    SETTER(TcxVirtualVerticalGrid, OnFilterRecord)                  \
    FIELD(TcxCustomFilterControl, OnApplyFilter)                    \

namespace ev {
// FIELD(TControl, OnClick) defines `ev::TControl_OnClick` with the name "OnClick". `inline` gives
// the constant one address in the whole program, which is what makes the address usable as the
// event's identity. `e` has to be a reference, or the handler would be set on a copy. Name the
// class that declares the event: an inherited member would compile under a derived class too, but
// its key would not be the one read from the headers.
#define LIFETIME_FIELD_EVENT(C, E)                                                                  \
    inline constexpr EventInfo C##_##E{&C::StaticClass, #E, [](rtl::TObject* o, const std::function<void()>& body) { \
        auto& e = dynamic_cast<C&>(*o).E;                                                           \
        ::lifetime::OnEvent(e, body);                                                               \
    }};
// For OnFilterRecord the pasted name is SetOnFilterRecord. The handler set before is neither read
// nor called on from here, unlike with an event member. The lambda takes any number and kind of
// arguments and returns nothing, so it suits setters of events without a result.
#define LIFETIME_SETTER_EVENT(C, E)                                                                 \
    inline constexpr EventInfo C##_##E{&C::StaticClass, #E, [](rtl::TObject* o, const std::function<void()>& body) { \
        dynamic_cast<C&>(*o).Set##E([body](auto&&...) { body(); });                                 \
    }};
// An entry written twice would define the same constant twice and fail to compile. In the list
// above, notes must be block comments, since a line comment would swallow the entries joined to it
// by the backslashes. Its last entry ends in a backslash as well, so the blank line after it
// belongs to the macro and must stay, or the next line of code would become part of the list. The
// list's macro remains defined, because ControlEvents() expands it again.
LIFETIME_CONTROL_EVENTS(LIFETIME_FIELD_EVENT, LIFETIME_SETTER_EVENT)
#undef LIFETIME_FIELD_EVENT
#undef LIFETIME_SETTER_EVENT
} // namespace ev

// The events of the controls and of the objects they carry a host's handlers on, in the list's
// order.
const std::vector<const EventInfo*>& ControlEvents();

} // namespace lifetime
