// The guard of tests/platform/MenuLeftOpen.h. It watches, from an event filter on the application,
// every QMenu shown as a window; while any stands, a timer of its own looks at them. The timer
// ticks inside the menu's own loop (QMenu::exec runs one), so a test stuck there is reached.
#include "tests/platform/MenuLeftOpen.h"

#include "tests/common/Waits.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace testmenus {
namespace {

std::chrono::milliseconds& Bound()
{
    static std::chrono::milliseconds bound = testwait::kBound;
    return bound;
}

std::string RunningTest()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("no test");
}

// The titles of the menu's items as the user reads them, a submenu by its own title.
std::string Titles(const QMenu* menu)
{
    std::string titles;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (!titles.empty())
            titles += ", ";
        titles += a->text().toStdString();
    }
    return titles.empty() ? std::string("(no items)") : titles;
}

class MenuGuard : public QObject {
public:
    explicit MenuGuard(QObject* app) : QObject(app)
    {
        app->installEventFilter(this);
        connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* menu = qobject_cast<QMenu*>(watched); menu && menu->isWindow())
                Track(menu);
        return false;
    }

private:
    struct Shown {
        QPointer<QMenu> menu;
        QElapsedTimer since;
        std::string test;
    };

    void Track(QMenu* menu)
    {
        std::erase_if(shown_, [menu](const Shown& s) { return s.menu == menu; });
        Shown s{menu, {}, RunningTest()};
        s.since.start();
        shown_.push_back(std::move(s));
        if (!timer_.isActive())
            timer_.start(20);
    }

    // A submenu left open with its menu is told with that menu, once.
    bool InsideAnotherShown(const QMenu* menu) const
    {
        return std::any_of(shown_.begin(), shown_.end(), [menu](const Shown& s) {
            return s.menu && s.menu != menu && s.menu->isVisible() && s.menu->isAncestorOf(menu);
        });
    }

    void Look()
    {
        std::erase_if(shown_, [](const Shown& s) { return !s.menu || !s.menu->isVisible(); });
        std::vector<QPointer<QMenu>> overdue;
        for (const Shown& s : shown_) {
            if (s.since.elapsed() <= Bound().count() || InsideAnotherShown(s.menu))
                continue;
            const std::string now = RunningTest();
            ADD_FAILURE() << now << ": a real menu was left open: " << Titles(s.menu)
                          << (s.test == now ? std::string() : " (opened in " + s.test + ")") << "; nothing answered it within "
                          << Bound().count() << " ms, so it was closed";
            overdue.push_back(s.menu);
        }
        // Closed after the look: closing ends the menu's loop, and the test goes on from there.
        for (const QPointer<QMenu>& menu : overdue) {
            std::erase_if(shown_, [&menu](const Shown& s) { return s.menu == menu; });
            if (menu)
                menu->close();
        }
        if (shown_.empty())
            timer_.stop();
    }

    std::vector<Shown> shown_;
    QTimer timer_;
};

void InstallMenuGuard()
{
    new MenuGuard(QCoreApplication::instance());
}

} // namespace

ShorterMenuBound::ShorterMenuBound(std::chrono::milliseconds bound) : kept_(Bound())
{
    Bound() = bound;
}

ShorterMenuBound::~ShorterMenuBound()
{
    Bound() = kept_;
}

// With every application the program makes, whichever test makes it.
Q_COREAPP_STARTUP_FUNCTION(InstallMenuGuard)

} // namespace testmenus
