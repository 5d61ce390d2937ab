#include "platform/vcl/Menus.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/MessageQueue.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <memory>

TShortCut ShortCut(std::uint16_t key, TShiftState shift)
{
    TShortCut s = TShortCut(key & 0xFF);
    if (shift.Contains(ssShift))
        s |= scShift;
    if (shift.Contains(ssCtrl))
        s |= scCtrl;
    if (shift.Contains(ssAlt))
        s |= scAlt;
    return s;
}

TMenuItem::TMenuItem(rtl::TComponent* owner) : rtl::TComponent(owner) {}
TMenuItem::~TMenuItem() = default;

void TMenuItem::BeforeDestruction()
{
    if (parent_)
        parent_->Remove(this);
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        Remove(child);
        if (!child->Owner())
            child->Free();
    }
    rtl::TComponent::BeforeDestruction();
}

void TMenuItem::Withdraw()
{
    if (parent_)
        parent_->Remove(this);
    rtl::TComponent::Withdraw();
}

void TMenuItem::Click() { (void)vcl::Fire(this, OnClick, this); }

void TMenuItem::Add(TMenuItem* item)
{
    if (item->parent_)
        item->parent_->Remove(item);
    items_.push_back(item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parent_ = nullptr;
}

TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut)
{
    if (!Enabled || !Visible)
        return nullptr;
    if (ShortCut != scNone && ShortCut == shortCut)
        return this;
    for (TMenuItem* child : items_)
        if (TMenuItem* found = child->FindShortCut(shortCut))
            return found;
    return nullptr;
}

TMenu::TMenu(rtl::TComponent* owner) : rtl::TComponent(owner), items_(new TMenuItem(this)) {}
TMenu::~TMenu() = default;

bool TMenu::IsShortCut(TMessage& keyMessage)
{
    // The control the user types in is asked first: what it takes as its own key (Esc or Enter
    // closing its open list, Esc giving a changed cell its value back) runs no menu item, whichever
    // menu (the control's own, a parent's, the form's) holds the short cut.
    if (FocusClaimsKey(std::uint16_t(keyMessage.WParam)))
        return false;
    const TShortCut sc = ShortCut(std::uint16_t(keyMessage.WParam), KeyDataToShiftState(keyMessage.LParam));
    TMenuItem* item = items_->FindShortCut(sc);
    if (!item || item == items_)
        return false;
    item->Click();
    return true;
}

namespace {
void Fill(QMenu* menu, TMenuItem* item, std::vector<TMenuItem*>& chosen)
{
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (!child->Visible)
            continue;
        if (child->Caption == "-") {
            menu->addSeparator();
            continue;
        }
        const QString text = QString::fromStdString(child->Caption);
        if (child->Count() > 0) {
            Fill(menu->addMenu(text), child, chosen);
            continue;
        }
        QAction* a = menu->addAction(text);
        a->setEnabled(child->Enabled);
        a->setCheckable(child->Checked);
        a->setChecked(child->Checked);
        a->setData(int(chosen.size()));
        chosen.push_back(child);
    }
}

TMenuItem* QtPresenter(TPopupMenu* menu, TPoint screen)
{
    QMenu qmenu;
    std::vector<TMenuItem*> items;
    Fill(&qmenu, menu->Items(), items);
    QAction* a = nullptr;
    {
        const rtl::DispatchScope shown;   // the menu's loop
        a = qmenu.exec(QPoint(screen.X, screen.Y));
    }
    if (!a)
        return nullptr;
    const int index = a->data().toInt();
    return index >= 0 && index < int(items.size()) ? items[std::size_t(index)] : nullptr;
}

int PopupMenuHeightOf(TPopupMenu* menu)
{
    QMenu qmenu;
    std::vector<TMenuItem*> items;
    Fill(&qmenu, menu->Items(), items);
    qmenu.ensurePolished();
    return qmenu.sizeHint().height();
}

// The field a chosen item is to act in when the menu's loop left nothing focused: the one that had
// the focus before the menu, if it still stands to take it again (its window not going, it and
// every parent up to its form shown and enabled, the form itself not being freed). Anything else
// the loop left as it is: the item acts with no field focused, as after a click elsewhere.
TWinControl* FocusBackAfterMenu(HWND before)
{
    if (!before || ::GetFocus() || !vcl::IsWindow(before) || vcl::IsWindowGoing(before))
        return nullptr;
    TWinControl* field = FindControl(before);
    if (!field || !field->CanFocus())
        return nullptr;
    for (const TControl* c = field; c; c = c->Parent())
        if (c->ComponentState().Contains(rtl::csDestroying))
            return nullptr;
    return field;
}

TMenuPresenter& Presenter()
{
    static TMenuPresenter presenter = QtPresenter;
    return presenter;
}
} // namespace

TMenuPresenter SetMenuPresenter(TMenuPresenter presenter)
{
    std::swap(Presenter(), presenter);
    return presenter;
}

int PopupMenuHeight(TPopupMenu* menu)
{
    if (!menu || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return -1;
    return PopupMenuHeightOf(menu);
}

void TPopupMenu::SetPopupComponent(rtl::TComponent* component)
{
    // The link to the former component stays: it may be the one the component holds to this menu
    // (its PopupMenu), which must still tell it when the menu goes; a word of a component the
    // menu no longer names is ignored.
    popupComponent_ = component;
    if (popupComponent_)
        popupComponent_->FreeNotification(this);
}

void TPopupMenu::Notification(rtl::TComponent* component, rtl::TOperation operation)
{
    TMenu::Notification(component, operation);
    if (operation == rtl::opRemove && component == popupComponent_)
        popupComponent_ = nullptr;
}

void TPopupMenu::Popup(int x, int y)
{
    // A menu takes the mouse: whoever held it is told, as the system does. The cancelled press's
    // handlers may free the control that owns this menu, and the menu with it.
    auto* ownerControl = dynamic_cast<TControl*>(Owner());
    const vcl::Alive ownerAlive(ownerControl);
    const auto ownerGone = [ownerControl, &ownerAlive] { return ownerControl && !ownerAlive; };
    if (HWND cap = GetCapture()) {
        vcl::input::CancelMouseMode();
        // A holder that went with its release took its menu along (a menu of its own has no owner).
        if (ownerGone() || !vcl::IsWindow(cap))
            return;
    }
    // A menu freed meanwhile (by its OnPopup, or by a timer while it was shown) waits for the end
    // of the dispatch: it shows and clicks nothing.
    const auto going = [](const rtl::TComponent* c) { return c->ComponentState().Contains(rtl::csDestroying); };
    DoPopup();
    if (ownerGone() || going(this))
        return;
    // The menu's own loop may take the activation, and with it the focus, from the window it
    // stands over (the window system's menu keeps both with that window). The item chosen acts
    // where the user was: a field that lost the focus to our own menu is given it back first, so
    // the choice acts in it as in the field the user left it in (a paste is the focused field's
    // change, not a text given from outside), and no handler sees the menu as a leaving.
    const HWND focusBefore = ::GetFocus();
    const auto chosen = Presenter()(this, {x, y});
    if (!chosen || !chosen->Enabled || going(this) || going(chosen))
        return;
    if (TWinControl* field = FocusBackAfterMenu(focusBefore)) {
        ::SetFocus(field->Handle());
        if (going(this) || going(chosen))
            return;
    }
    chosen->Click();
}
