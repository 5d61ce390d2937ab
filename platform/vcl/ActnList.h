#pragma once
// Actions: a command named once (caption, enabled, checked, hint, image, what it does) and the
// controls that show and run it. A control linked to an action takes the action's properties
// through its link, follows their changes while it still shows them, and runs the action when it
// is clicked. An action list lends its actions an image list.
#include "platform/vcl/Controls.h"

#include <vector>

class TCustomImageList;
class TBasicActionLink;
class TActionList;
class TCustomAction;

class TBasicAction : public rtl::TComponent {
    RTL_CLASS(TBasicAction, rtl::TComponent)
    explicit TBasicAction(rtl::TComponent* owner);
    ~TBasicAction() override;
    // The links forget the action before it goes.
    void BeforeDestruction() override;

    // Runs OnExecute; false when nothing handled the action.
    virtual bool Execute();
    // Runs OnUpdate; false when nothing handled it.
    virtual bool Update();
    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

    void RegisterChanges(TBasicActionLink* link);
    void UnRegisterChanges(TBasicActionLink* link);
    int ClientCount() const { return int(clients_.size()); }
    TBasicActionLink* Client(int index) const { return clients_.at(std::size_t(index)); }

protected:
    // Every link hears that the action changed as a whole (its clients take it again).
    void Change();

private:
    std::vector<TBasicActionLink*> clients_;
};

// The actions' owner in a form: it lends them its images.
class TActionList : public rtl::TComponent {
    RTL_CLASS(TActionList, rtl::TComponent)
    explicit TActionList(rtl::TComponent* owner);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* value);

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    friend class TCustomAction;
    // Its actions' clients show pictures of its list: a list given, replaced or freed is offered
    // to each action's links.
    void ImagesChanged();
    TCustomImageList* images_ = nullptr;
    // The actions that name it as their list (each is also its free-notification partner, so an
    // action that goes leaves this list).
    std::vector<TCustomAction*> actions_;
};

class TCustomAction : public TBasicAction {
    RTL_CLASS(TCustomAction, TBasicAction)
    explicit TCustomAction(rtl::TComponent* owner);
    ~TCustomAction() override;

    TActionList* ActionList() const { return actionList_; }
    void SetActionList(TActionList* value);
    // The images of the action's list (none without one).
    TCustomImageList* Images() const;

    // Each setter offers the new value to the links (a link passes it on to a client that still
    // shows the old one, so a client's own value stays), then stores it.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    // Executing checks or unchecks the action.
    bool AutoCheck = false;

    // A disabled action does nothing; AutoCheck toggles Checked first.
    bool Execute() override;

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    friend class TActionList;
    // Offers the images of its list, which changed, to the links.
    void ImagesChanged();
    TActionList* actionList_ = nullptr;
    std::string caption_;
    bool checked_ = false;
    bool enabled_ = true;
    std::string hint_;
    int imageIndex_ = -1;
    bool visible_ = true;
};

class TAction : public TCustomAction {
    RTL_CLASS(TAction, TCustomAction)
    using TCustomAction::TCustomAction;
};

// ---- links ------------------------------------------------------------------------------------

class TBasicActionLink : public rtl::TObject {
    RTL_CLASS(TBasicActionLink, rtl::TObject)
    TBasicActionLink() = default;
    ~TBasicActionLink() override;
    TBasicAction* Action() const { return action_; }
    virtual void SetAction(TBasicAction* value);
    virtual bool Execute();
    virtual bool Update();
    // Called with the action when the action changed.
    TNotifyEvent OnChange;

protected:
    friend class TBasicAction;
    virtual void Change();

private:
    TBasicAction* action_ = nullptr;
};

// What the client follows: a property is linked while the client still shows the action's value.
class TActionLink : public TBasicActionLink {
    RTL_CLASS(TActionLink, TBasicActionLink)
    using TBasicActionLink::TBasicActionLink;
    TCustomAction* CustomAction() const { return dynamic_cast<TCustomAction*>(Action()); }

    virtual bool IsCaptionLinked() const { return CustomAction() != nullptr; }
    virtual bool IsCheckedLinked() const { return CustomAction() != nullptr; }
    virtual bool IsEnabledLinked() const { return CustomAction() != nullptr; }
    virtual bool IsHintLinked() const { return CustomAction() != nullptr; }
    virtual bool IsImageIndexLinked() const { return CustomAction() != nullptr; }
    virtual bool IsVisibleLinked() const { return CustomAction() != nullptr; }
    virtual bool IsOnExecuteLinked() const { return Action() != nullptr; }
    virtual void SetCaption(const std::string&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetHint(const std::string&) {}
    virtual void SetImageIndex(int) {}
    // The action's list now lends it these images (another list, or none).
    virtual void SetImages(TCustomImageList*) {}
    virtual void SetVisible(bool) {}
};

class TControlActionLink : public TActionLink {
    RTL_CLASS(TControlActionLink, TActionLink)
    explicit TControlActionLink(TControl* client);
    TControl* Client() const { return client_; }
    // A click of the client runs the action with the client as the sender.
    bool Execute() override;

    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsHintLinked() const override;
    bool IsVisibleLinked() const override;
    bool IsOnExecuteLinked() const override;
    void SetCaption(const std::string& value) override;
    void SetEnabled(bool value) override;
    void SetHint(const std::string& value) override;
    void SetVisible(bool value) override;

protected:
    // Whether the client is still alive (the link may outlive it during teardown).
    bool ClientAlive() const { return bool(clientAlive_); }

private:
    TControl* client_;
    vcl::Alive clientAlive_;
};

class TWinControlActionLink : public TControlActionLink {
    RTL_CLASS(TWinControlActionLink, TControlActionLink)
    using TControlActionLink::TControlActionLink;
};

// A push button's link.
class TButtonActionLink : public TWinControlActionLink {
    RTL_CLASS(TButtonActionLink, TWinControlActionLink)
    using TWinControlActionLink::TWinControlActionLink;
};

using TControlActionLinkClass = rtl::TClassRef<TControlActionLink, TControl*>;
