// The popup editor: any control of the application borrowed into the popup while it is open and
// given back afterwards; and the unit's start-up (the combo box and the popup editor in the
// editor registry, the combo box's filter helper).
#include "toolkit/editors/cxDropDownEdit.h"

#include "platform/vcl/Forms.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditRepositoryItems.h"

namespace cx {

// ---- properties ----------------------------------------------------------------------------------

TcxCustomPopupEditProperties::TcxCustomPopupEditProperties(TPersistent* owner)
    : TcxCustomDropDownEditProperties(owner)
{
    popupAutoSize_ = true;
    popupMinHeight_ = 100;
    popupMinWidth_ = 100;
    popupHeight_ = 200;
    popupWidth_ = 250;
    popupSizeable_ = true;
    notificator_ = new TcxFreeNotificator();
    notificator_->OnSenderFreed = [this](TComponent* c) { ControlFreed(c); };
}

TcxCustomPopupEditProperties::~TcxCustomPopupEditProperties()
{
    if (notificator_)
        notificator_->Free();
}

void TcxCustomPopupEditProperties::ControlFreed(TComponent* component)
{
    if (component == popupControl_)
        popupControl_ = nullptr;
}

void TcxCustomPopupEditProperties::SetPopupControl(TControl* value)
{
    if (value == popupControl_)
        return;
    if (popupControl_)
        notificator_->RemoveSender(popupControl_);
    popupControl_ = value;
    if (popupControl_)
        notificator_->AddSender(popupControl_);
    Changed();
}

void TcxCustomPopupEditProperties::Assign(TPersistent* source)
{
    TcxCustomDropDownEditProperties::Assign(source);
    if (auto* s = dynamic_cast<TcxCustomPopupEditProperties*>(source))
        SetPopupControl(s->popupControl_);
}

const TClassMeta* TcxCustomPopupEditProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxPopupEdit>().Meta();
}

TcxCustomEditPopupWindowClass TcxCustomPopupEditProperties::GetPopupWindowClass() const
{
    return TcxCustomEditPopupWindowClass::Of<TcxPopupEditPopupWindow>();
}

TcxPopupEditProperties::TcxPopupEditProperties(TPersistent* owner) : TcxCustomPopupEditProperties(owner)
{
    SetImmediateDropDown(true);
    immediatePopup_ = true;
}

namespace {
// Whether `control` is one of `parent`'s own controls. Asked of the parent's list, not of the
// control: a control freed while it was lent is no longer there to ask.
bool StandsIn(const TWinControl* parent, const TControl* control)
{
    for (int i = 0; parent && i < parent->ControlCount(); ++i)
        if (parent->Controls(i) == control)
            return true;
    return false;
}
} // namespace

// ---- the editor ----------------------------------------------------------------------------------

TcxCustomPopupEdit::TcxCustomPopupEdit(TComponent* owner, bool isInplace)
    : TcxCustomDropDownEdit(owner, isInplace,
                            DropDownClassesWith(TcxCustomEditPropertiesClass::Of<TcxCustomPopupEditProperties>()))
{
}

TcxCustomPopupEdit::TcxCustomPopupEdit(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomDropDownEdit(owner, isInplace, classes)
{
}

TcxPopupEdit::TcxPopupEdit(TComponent* owner, bool isInplace)
    : TcxCustomPopupEdit(owner, isInplace, DropDownClassesWith(TcxCustomEditPropertiesClass::Of<TcxPopupEditProperties>()))
{
}

TcxCustomPopupEdit::~TcxCustomPopupEdit()
{
    // Closing first gives the borrowed control back while this editor is still whole.
    if (HasPopupWindowObject() && DroppedDown())
        CloseUp(crUnknown);
    RestorePopupControlData();
}

// A Free during a dispatch withdraws the editor at once and destroys it later: its properties and
// its popup window (which would take the borrowed control off the screen with it) go first. So
// the control goes home now, by every road that frees the editor: its own Free, its owner's.
void TcxCustomPopupEdit::Withdraw()
{
    RestorePopupControlData();
    TcxCustomDropDownEdit::Withdraw();
}

void TcxCustomPopupEdit::OwnerGoing()
{
    RestorePopupControlData();
    TcxCustomDropDownEdit::OwnerGoing();
}

void TcxCustomPopupEdit::HidePopup(TObject*, TcxEditCloseUpReason reason)
{
    SetCloseUpReason(reason);
    if (HasPopupWindowObject())
        PopupWindow()->ClosePopup();
}

bool TcxCustomPopupEdit::CanDropDown() { return ActiveProperties()->PopupControl() != nullptr; }

void TcxCustomPopupEdit::DoInitPopup()
{
    TControl* c = ActiveProperties()->PopupControl();
    if (c) {
        bool circular = c == this || (HasPopupWindowObject() && c == PopupWindow());
        for (TWinControl* p = Parent(); p && !circular; p = p->Parent())
            circular = p == c;
        if (circular)
            throw EcxEditError(cxGetResourceString(&cxSEditPopupCircularReferencingError));
    }
    TcxCustomDropDownEdit::DoInitPopup();
}

TWinControl* TcxCustomPopupEdit::GetPopupFocusedControl()
{
    return dynamic_cast<TWinControl*>(ActiveProperties()->PopupControl());
}

TSize TcxCustomPopupEdit::GetPopupWindowClientPreferredSize()
{
    TControl* c = ActiveProperties()->PopupControl();
    return c ? TSize{c->Width(), c->Height()} : TSize{0, 0};
}

void TcxCustomPopupEdit::PositionPopupWindowChilds(const TRect& clientRect)
{
    if (TControl* c = ActiveProperties()->PopupControl(); c && c->Parent() == PopupWindow())
        c->SetBounds(clientRect.Left, clientRect.Top, clientRect.Width(), clientRect.Height());
}

// The record of the lent control is what the popup gives back, by every road of closing or
// freeing: the control it took, to the parent it took it from, whatever PopupControl names by then
// (the program may have lent another in its stead, none, or assigned the properties while the
// popup stood).
void TcxCustomPopupEdit::SavePopupControlData()
{
    TControl* c = ActiveProperties()->PopupControl();
    if (!c || (saved_.Valid && saved_.Control == c && StandsIn(HasPopupWindowObject() ? PopupWindow() : nullptr, c)))
        return;
    // Another control still lent goes home before this one is taken.
    RestorePopupControlData();
    saved_ = {};
    saved_.Valid = true;
    saved_.Control = c;
    saved_.Align = c->Align;
    saved_.Bounds = c->BoundsRect();
    saved_.Parent = c->Parent();
    saved_.ParentAlive = vcl::Alive(c->Parent());
    saved_.Visible = c->Visible();
    if (auto* form = dynamic_cast<TCustomForm*>(c)) {
        saved_.IsForm = true;
        saved_.BorderStyle = form->BorderStyle;
        form->BorderStyle = bsNone;
    }
}

void TcxCustomPopupEdit::RestorePopupControlData()
{
    if (!saved_.Valid)
        return;
    const bool inPopup = HasPopupWindowObject() && StandsIn(PopupWindow(), saved_.Control);
    const Saved lent = saved_;
    saved_ = {};
    if (!inPopup)
        return;   // freed while it was lent (or taken out of the popup by the program)
    TControl* c = lent.Control;
    c->SetVisible(false);
    // The saved parent may have gone while the popup was open: the control stays hidden, unparented.
    if (lent.Parent && !lent.ParentAlive) {
        c->SetParent(nullptr);
        return;
    }
    c->SetParent(lent.Parent);
    c->Align = lent.Align;
    c->SetBoundsRect(lent.Bounds);
    if (lent.IsForm)
        static_cast<TCustomForm*>(c)->BorderStyle = lent.BorderStyle;
    c->SetVisible(lent.Visible);
}

void TcxCustomPopupEdit::SetupPopupWindow()
{
    // An editor that is going (a handler freed it: OnInitPopup, a change of its properties) has
    // given back what it borrowed as it was withdrawn; it borrows nothing more, or the control
    // would stay lent to a popup window about to go.
    TControl* c = Going() ? nullptr : ActiveProperties()->PopupControl();
    if (c) {
        SavePopupControlData();
        c->SetParent(PopupWindow());
        c->SetVisible(true);
    }
    TcxCustomDropDownEdit::SetupPopupWindow();
    if (c)
        c->Align = alClient;
}

// Every end of a popup that leaves it off the screen passes through the finalization: a closed
// popup, a queued show that found the editor hidden or without the focus, one killed as the editing
// ended. A popup still standing, or whose show is still queued, keeps the control for that show.
void TcxCustomPopupEdit::GiveBackBorrowed()
{
    if (!DroppedDown() && !IsShowPopupQueued())
        RestorePopupControlData();
}

// ---- unit start-up -------------------------------------------------------------------------------

namespace cxDropDownEditUnit {
namespace {
// The popup editor has no filter helper of its own: only its properties class is registered.
TcxEditKindUnit<TcxComboBoxProperties, TcxFilterComboBoxHelper, TcxComboBox, TcxPopupEdit> unit;
} // namespace

void Initialize()
{
    unit.Initialize(&scxSEditRepositoryComboBoxItem, TcxNoUnitStep{}, [] {
        GetRegisteredEditProperties()->Register(TcxCustomEditPropertiesClass::Of<TcxPopupEditProperties>().Meta(),
                                                cxGetResourceString(&scxSEditRepositoryPopupItem));
    });
}

void Finalize()
{
    unit.Finalize([] { GetRegisteredEditProperties()->Unregister(&TcxPopupEditProperties::StaticClass()); });
}
} // namespace cxDropDownEditUnit

} // namespace cx
