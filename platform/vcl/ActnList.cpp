// Actions, the action list and the links that tie controls to actions.
#include "platform/vcl/ActnList.h"

#include "platform/vcl/ImgList.h"

#include <algorithm>

// ---- TBasicAction -------------------------------------------------------------------------------

TBasicAction::TBasicAction(rtl::TComponent* owner) : rtl::TComponent(owner) {}

TBasicAction::~TBasicAction()
{
    // Clears the back pointer of each link still registered, because a link's own destructor calls
    // UnRegisterChanges through action_ and would otherwise reach a destroyed action.
    for (TBasicActionLink* link : clients_)
        link->action_ = nullptr;
}

void TBasicAction::BeforeDestruction()
{
    // The linked controls hear of the action's end by free notification and drop their links;
    // a link without such a client just forgets the action.
    rtl::TComponent::BeforeDestruction();
    // The list is tested afresh on each pass and each link is taken out before its pointer is
    // cleared. Writing action_ directly avoids SetAction, which would call back into
    // UnRegisterChanges and edit clients_ during this loop.
    while (!clients_.empty()) {
        TBasicActionLink* link = clients_.back();
        clients_.pop_back();
        link->action_ = nullptr;
    }
}

bool TBasicAction::Execute()
{
    if (!OnExecute.Assigned())
        return false;
    (void)vcl::Fire(this, OnExecute, this);
    // True means a handler was assigned, not that it achieved anything. No member is read after
    // the event, so the answer does not depend on the action surviving its handler.
    return true;
}

bool TBasicAction::Update()
{
    if (!OnUpdate.Assigned())
        return false;
    (void)vcl::Fire(this, OnUpdate, this);
    return true;
}

void TBasicAction::RegisterChanges(TBasicActionLink* link)
{
    // Null and repeated registrations are ignored, so a link appears at most once and hears each
    // change once.
    if (link && std::find(clients_.begin(), clients_.end(), link) == clients_.end())
        clients_.push_back(link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* link) { std::erase(clients_, link); }

void TBasicAction::Change()
{
    // A link's change may relink or free another client: walk a copy and skip the departed.
    const std::vector<TBasicActionLink*> links = clients_;
    // A pointer from the copy is only compared until it is found in clients_, so a link freed
    // earlier in the walk is not dereferenced. Links added meanwhile are not visited.
    for (TBasicActionLink* link : links)
        if (std::find(clients_.begin(), clients_.end(), link) != clients_.end())
            link->Change();
}

// ---- TActionList --------------------------------------------------------------------------------

TActionList::TActionList(rtl::TComponent* owner) : rtl::TComponent(owner) {}

void TActionList::SetImages(TCustomImageList* value)
{
    if (images_ == value)
        return;
    if (images_)
        images_->RemoveFreeNotification(this);
    images_ = value;
    if (images_)
        images_->FreeNotification(this);
    // Must follow the assignment: each action reads the list back through Images() when it offers
    // it to its links.
    ImagesChanged();
}

void TActionList::ImagesChanged()
{
    // A client's change may free or move another action: walk a copy and skip the departed.
    const std::vector<TCustomAction*> actions = actions_;
    for (TCustomAction* action : actions)
        if (std::find(actions_.begin(), actions_.end(), action) != actions_.end())
            action->ImagesChanged();
}

void TActionList::Notification(rtl::TComponent* component, rtl::TOperation operation)
{
    rtl::TComponent::Notification(component, operation);
    if (operation != rtl::opRemove)
        return;
    // Matches by address, so it does nothing when the departing component is not one of the
    // actions.
    std::erase(actions_, component);
    if (component == images_) {
        // Cleared before the broadcast, so the links are offered no images rather than the list
        // being destroyed.
        images_ = nullptr;
        ImagesChanged();
    }
}

// ---- TCustomAction ------------------------------------------------------------------------------

TCustomAction::TCustomAction(rtl::TComponent* owner) : TBasicAction(owner) {}

TCustomAction::~TCustomAction() = default;

void TCustomAction::SetActionList(TActionList* value)
{
    if (actionList_ == value)
        return;
    // Leaves the old list completely before joining the new one, so the action is in the actions_
    // of one list at most. Null just detaches it.
    if (actionList_) {
        std::erase(actionList_->actions_, this);
        actionList_->RemoveFreeNotification(this);
    }
    actionList_ = value;
    if (actionList_) {
        actionList_->actions_.push_back(this);
        actionList_->FreeNotification(this);
    }
    // Goes through every link's OnChange instead of offering the images alone, so clients take the
    // whole action again.
    Change();
}

void TCustomAction::Notification(rtl::TComponent* component, rtl::TOperation operation)
{
    TBasicAction::Notification(component, operation);
    if (operation == rtl::opRemove && component == actionList_) {
        actionList_ = nullptr;
        ImagesChanged();
    }
}

TCustomImageList* TCustomAction::Images() const { return actionList_ ? actionList_->Images() : nullptr; }

namespace {
// Offers a new value to every link of an action, each deciding for its client.
template <class F>
void ForEachLink(TBasicAction* action, F f)
{
    // A callback may shrink the client list, hence the second bounds test; without it Client(i)
    // would throw. With three links, if handling index 2 leaves only one, index 1 is skipped and
    // index 0 is still visited. Links that are not TActionLink are passed over.
    for (int i = action->ClientCount() - 1; i >= 0; --i)
        if (i < action->ClientCount())
            if (auto* link = dynamic_cast<TActionLink*>(action->Client(i)))
                f(link);
}
} // namespace

void TCustomAction::SetCaption(const std::string& value)
{
    if (caption_ == value)
        return;
    // The offer must come before the store, because a control's link compares its client with the
    // action's old caption. Going from "Open" to "Load", a client showing "Open" follows and one
    // showing "Go" keeps its text; with the store first, neither would match. The other property
    // setters keep the same order.
    ForEachLink(this, [&](TActionLink* l) { l->SetCaption(value); });
    caption_ = value;
}

void TCustomAction::SetChecked(bool value)
{
    if (checked_ == value)
        return;
    // TActionLink ignores this offer and TControlActionLink does not override it, so it takes a
    // further derived link to pass the checked state on.
    ForEachLink(this, [&](TActionLink* l) { l->SetChecked(value); });
    checked_ = value;
}

void TCustomAction::SetEnabled(bool value)
{
    if (enabled_ == value)
        return;
    ForEachLink(this, [&](TActionLink* l) { l->SetEnabled(value); });
    enabled_ = value;
}

void TCustomAction::SetHint(const std::string& value)
{
    if (hint_ == value)
        return;
    ForEachLink(this, [&](TActionLink* l) { l->SetHint(value); });
    hint_ = value;
}

void TCustomAction::SetImageIndex(int value)
{
    if (imageIndex_ == value)
        return;
    ForEachLink(this, [&](TActionLink* l) { l->SetImageIndex(value); });
    imageIndex_ = value;
}

void TCustomAction::ImagesChanged()
{
    // An action on its way out has no client left to show its picture.
    if (ComponentState().Contains(rtl::csDestroying))
        return;
    TCustomImageList* images = Images();
    // Unlike the property setters there is nothing to store afterwards: the action holds no image
    // list of its own. The pointer may be null, which tells links that no images are available.
    ForEachLink(this, [&](TActionLink* l) { l->SetImages(images); });
}

void TCustomAction::SetVisible(bool value)
{
    if (visible_ == value)
        return;
    ForEachLink(this, [&](TActionLink* l) { l->SetVisible(value); });
    visible_ = value;
}

bool TCustomAction::Execute()
{
    if (!enabled_)
        return false;
    // Toggled before the event, so an OnExecute handler reads the new state. With no handler
    // assigned, Checked still flips although the result is false.
    if (AutoCheck)
        SetChecked(!checked_);
    return TBasicAction::Execute();
}

// ---- links --------------------------------------------------------------------------------------

TBasicActionLink::~TBasicActionLink()
{
    // The pointer is already null when the action went first; otherwise the link must leave
    // clients_, which holds raw pointers.
    if (action_)
        action_->UnRegisterChanges(this);
}

// Moves the registration from the old action to the new one; null only unregisters. It neither
// copies properties to a client nor fires OnChange.
void TBasicActionLink::SetAction(TBasicAction* value)
{
    if (action_ == value)
        return;
    if (action_)
        action_->UnRegisterChanges(this);
    action_ = value;
    if (action_)
        action_->RegisterChanges(this);
}

bool TBasicActionLink::Execute() { return action_ && action_->Execute(); }

bool TBasicActionLink::Update() { return action_ && action_->Update(); }

// With no action, Fire returns before calling the handler, so OnChange always receives a non-null
// sender.
void TBasicActionLink::Change() { (void)vcl::Fire(action_, OnChange, action_); }

// The raw pointer gives access to the client, while clientAlive_ tells whether it may still be
// used. A null client counts as not alive.
TControlActionLink::TControlActionLink(TControl* client) : client_(client), clientAlive_(client) {}

bool TControlActionLink::Execute() { return ClientAlive() && TActionLink::Execute(); }

bool TControlActionLink::IsCaptionLinked() const
{
    // The base test comes first because it establishes that CustomAction() is not null. The client
    // is read unchecked, so callers must know it is alive; the same holds for the other linked
    // tests below.
    return TActionLink::IsCaptionLinked() && client_->Caption() == CustomAction()->Caption();
}

bool TControlActionLink::IsEnabledLinked() const
{
    return TActionLink::IsEnabledLinked() && client_->Enabled() == CustomAction()->Enabled();
}

bool TControlActionLink::IsHintLinked() const
{
    return TActionLink::IsHintLinked() && client_->Hint == CustomAction()->Hint();
}

bool TControlActionLink::IsVisibleLinked() const
{
    return TActionLink::IsVisibleLinked() && client_->Visible() == CustomAction()->Visible();
}

bool TControlActionLink::IsOnExecuteLinked() const
{
    // Compares the handlers themselves: the click stays linked while the client's OnClick equals
    // the action's OnExecute. Action() suffices here, so any TBasicAction qualifies.
    return TActionLink::IsOnExecuteLinked() && client_->OnClick == Action()->OnExecute;
}

void TControlActionLink::SetCaption(const std::string& value)
{
    // The life test must stay on the left, since IsCaptionLinked dereferences the client. A client
    // whose caption differs from the action's current one is left alone.
    if (ClientAlive() && IsCaptionLinked())
        client_->SetCaption(value);
}

void TControlActionLink::SetEnabled(bool value)
{
    if (ClientAlive() && IsEnabledLinked())
        client_->SetEnabled(value);
}

void TControlActionLink::SetHint(const std::string& value)
{
    if (ClientAlive() && IsHintLinked())
        client_->Hint = value;
}

void TControlActionLink::SetVisible(bool value)
{
    if (ClientAlive() && IsVisibleLinked())
        client_->SetVisible(value);
}
