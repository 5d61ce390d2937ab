#pragma once
// A test's choice in the menu a right click opens, answered as a user would (a greyed item cannot
// be chosen) by a stand-in for the window system's menu, which stands for the click only: the
// presenter found before it stands again after it (KeptMenuPresenter), whatever the click did.
// And a watch on the next real menu (a QMenu in its own loop), acting on it once it stands.
#include "platform/vcl/Menus.h"
#include "platform/vcl/MessageQueue.h"
#include "tests/common/KeptMenuPresenter.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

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

// What a watch on the next real menu saw: whether it acted on one, whether the item it was to choose
// stood enabled, and how many looks it took.
struct RealMenuAnswer {
    bool acted = false;
    bool enabled = false;
    int tries = 0;
};
inline constexpr int kRealMenuLooks = 400;

// Acts on the next real menu shown once it stands, then ends the watch; the timer looks at most
// `kRealMenuLooks` times, so a road that shows no menu ends it too. The answer is shared with the
// timer, which may outlive the caller's step.
inline std::shared_ptr<RealMenuAnswer> WatchNextRealMenu(std::function<void(QMenu*, RealMenuAnswer&)> act)
{
    auto answer = std::make_shared<RealMenuAnswer>();
    auto* timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, act = std::move(act)] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer->acted = true;
            act(menu, *answer);
            return;
        }
        if (++answer->tries > kRealMenuLooks) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return answer;
}

// `act` done on the next real menu (Esc on it, a click outside it...).
inline std::shared_ptr<RealMenuAnswer> OnNextRealMenu(std::function<void(QMenu*)> act)
{
    return WatchNextRealMenu([act = std::move(act)](QMenu* menu, RealMenuAnswer&) { act(menu); });
}

// The item with this caption in the next real menu, made the active one and taken by Enter, as a
// user chooses with the keyboard; a greyed item, or none of that caption (an empty caption), closes
// the menu by Esc instead. The answer tells whether the item stood enabled.
inline std::shared_ptr<RealMenuAnswer> ChooseInNextRealMenu(const QString& caption)
{
    return WatchNextRealMenu([caption](QMenu* menu, RealMenuAnswer& answer) {
        for (QAction* a : menu->actions()) {
            if (!caption.isEmpty() && a->text() == caption) {
                answer.enabled = a->isEnabled();
                menu->setActiveAction(a);
                break;
            }
        }
        QTest::keyClick(menu, answer.enabled ? Qt::Key_Return : Qt::Key_Escape);
    });
}

} // namespace testmenus
