#pragma once
// A test's choice in the menu a right click opens, answered as a user would (a greyed item cannot
// be chosen) by a stand-in for the window system's menu, which stands for the click only: the
// presenter found before it stands again after it (KeptMenuPresenter), whatever the click did.
#include "platform/vcl/Menus.h"
#include "platform/vcl/MessageQueue.h"
#include "tests/common/KeptMenuPresenter.h"

#include <QPoint>
#include <QTest>
#include <QWidget>

#include <functional>

namespace testmenus {

// Chooses the first enabled item that `which` picks of the menu a right click at `at` on `w`
// opens; `settle` then lets what the click posted run (the platform's posted messages by default).
// Answers whether such an item was there to choose.
inline bool ChooseInMenuWhere(QWidget* w, QPoint at, const std::function<bool(const TMenuItem*)>& which,
                              const std::function<void()>& settle = [] { vcl::DrainPostedMessages(); })
{
    bool chosen = false;
    const testsupport::KeptMenuPresenter standIn([&](TPopupMenu* menu, TPoint) -> TMenuItem* {
        for (int i = 0; i < menu->Items()->Count(); ++i) {
            TMenuItem* item = menu->Items()->Items(i);
            if (which(item) && item->Enabled) {
                chosen = true;
                return item;
            }
        }
        return nullptr;
    });
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, at);
    settle();
    return chosen;
}

// The same, for the item with this tag (a menu whose items the program tells by their tags).
inline bool ChooseTaggedInMenuAt(QWidget* w, QPoint at, int tag,
                                 const std::function<void()>& settle = [] { vcl::DrainPostedMessages(); })
{
    return ChooseInMenuWhere(w, at, [tag](const TMenuItem* item) { return item->Tag == tag; }, settle);
}

} // namespace testmenus
