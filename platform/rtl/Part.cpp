/*
 * Follows a component for its holder: an ownerless Watcher registers for the part's free
 * notification, and when the part goes the pointer is cleared before OnGone is called.
 */
#include "platform/rtl/Part.h"

namespace rtl {

class TPartWatch::Watcher : public TComponent {
    RTL_CLASS(Watcher, TComponent)
    explicit Watcher(TPartWatch* watch) : TComponent(nullptr), watch_(watch) {}
    TPartWatch* watch_;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove && watch_)
            watch_->Gone(component);
    }
};

TPartWatch::TPartWatch() : watcher_(new Watcher(this)) {}

TPartWatch::~TPartWatch()
{
    Release();
    // Cut the link before Free, so no late notification calls into this dying object.
    watcher_->watch_ = nullptr;
    watcher_->Free();
}

void TPartWatch::Set(TComponent* part)
{
    if (part == part_)
        return;
    Release();
    part_ = part;
    if (part_)
        part_->FreeNotification(watcher_);
}

TComponent* TPartWatch::Release()
{
    TComponent* part = part_;
    part_ = nullptr;
    if (part)
        part->RemoveFreeNotification(watcher_);
    return part;
}

void TPartWatch::Gone(TComponent* component)
{
    if (!component || component != part_)
        return;
    // Forgotten before the event, so a handler's Set is not overwritten afterwards.
    part_ = nullptr;
    CallEvent(OnGone);
}

} // namespace rtl
