// A popup menu a control shows for itself remembers the control (its popup component) until that
// control goes, whatever the program does with the control's menu link in between.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/vcl/Menus.h"
#include "tests/common/MenuChoice.h"
#include "toolkit/editors/cxButtons.h"
#include "toolkit/editors/cxRadioGroup.h"

#include <functional>
#include <string>

using namespace cx;

namespace menutakenfromitscontrol {

class AMenuTakenFromItsControl : public lifetime::LifetimeTest {};

// A control's own menu, shown for it by the user's right click, that the program then takes from
// the control or replaces by another before the control goes: the menu was shown for the control
// and names it, so it must still hear when the control goes, whichever kind of control holds it.
TEST_F(AMenuTakenFromItsControl, NamesNoControlThatWent)
{
    class PlainCxControl : public TcxControl {
    public:
        using TcxControl::TcxControl;
    };
    const struct Kind {
        const char* name;
        std::function<TWinControl*(TForm*)> make;
        std::function<void(TWinControl*, TPopupMenu*)> setMenu;
    } kinds[] = {
        {"a control of the platform", [](TForm* f) -> TWinControl* { return new TCustomControl(f); },
         [](TWinControl* c, TPopupMenu* m) { c->SetPopupMenu(m); }},
        {"the toolkit's base control", [](TForm* f) -> TWinControl* { return new PlainCxControl(f); },
         [](TWinControl* c, TPopupMenu* m) { static_cast<TcxControl*>(c)->SetPopupMenu(m); }},
        {"the toolkit's button", [](TForm* f) -> TWinControl* { return new TcxButton(f); },
         [](TWinControl* c, TPopupMenu* m) { static_cast<TcxButton*>(c)->SetPopupMenu(m); }},
        {"the toolkit's radio button", [](TForm* f) -> TWinControl* { return new TcxRadioButton(f); },
         [](TWinControl* c, TPopupMenu* m) { static_cast<TcxRadioButton*>(c)->SetPopupMenu(m); }},
    };
    for (const Kind& kind : kinds)
        for (const bool replaced : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (replaced ? ", its menu replaced" : ", its menu taken away"));
            auto* menu = new TPopupMenu(form);
            auto* other = new TPopupMenu(form);
            auto* item = new TMenuItem(menu);
            item->Caption = "删除";
            menu->Items()->Add(item);
            bool clicked = false;
            item->OnClick = [&](rtl::TObject*) { clicked = true; };
            TWinControl* c = kind.make(form);
            c->SetBounds(10, 10, 100, 60);
            c->SetParent(form);
            kind.setMenu(c, menu);
            Settle();
            ASSERT_NE(c->Peer(), nullptr);
            EXPECT_TRUE(testmenus::ChooseInMenuWhere(c->Peer(), QPoint(20, 20),
                                                     [item](const TMenuItem* i) { return i == item; }));
            EXPECT_TRUE(clicked) << "the right click ran no item of the control's menu";
            EXPECT_EQ(menu->PopupComponent(), c);
            kind.setMenu(c, replaced ? other : nullptr);
            c->Free();
            Settle();
            EXPECT_EQ(menu->PopupComponent(), nullptr) << "the menu names a control that went";
            menu->Free();
            other->Free();
            Settle();
        }
}

} // namespace menutakenfromitscontrol
