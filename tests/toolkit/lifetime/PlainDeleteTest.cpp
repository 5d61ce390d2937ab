// A windowed control ended by a plain C++ delete instead of Free (a smart pointer, a container, a
// host written in Qt style): it tears down all the same. Its window leaves the window list, its
// widget lets go of it and goes at a resting turn, and what was queued or is posted to it
// afterwards (a posted message, a mouse move, a paint) reaches nothing freed. The delete comes
// from the host's own code, from a handler of another control (a click on a button) and from a
// timer's tick; the form goes on taking keys afterwards. The sanitized tree runs every row.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/vcl/ExtCtrls.h"

#include <QMouseEvent>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

using namespace lifetime;

namespace {

class PlainDelete : public LifetimeTest {
protected:
    // What a kind builds on the form: the control to delete, shown and (where it can) focused, and
    // the controls it parents but does not own, which must outlive it.
    struct Built {
        TWinControl* doomed = nullptr;
        std::vector<TControl*> survivors;
    };
    struct Kind {
        const char* name;
        std::function<Built(PlainDelete&)> build;
    };
    enum class Road { OutsideAnyEvent, InsideAnotherControlsHandler, FromATimer };

    Built PlainWindow()
    {
        auto* w = new TWinControl(form);
        w->SetParent(form);
        w->SetBounds(10, 10, 80, 40);
        w->HandleNeeded();
        return {w, {}};
    }
    Built Button()
    {
        auto* b = new TButton(form);
        b->SetParent(form);
        b->SetBounds(10, 10, 80, 24);
        b->SetFocus();
        return {b, {}};
    }
    Built Edit()
    {
        auto* e = new TEdit(form);
        e->SetParent(form);
        e->SetBounds(10, 10, 120, 24);
        e->SetFocus();
        Spin();
        TypeToFocus(QStringLiteral("ab"));
        EXPECT_EQ(e->Text(), "ab");
        return {e, {}};
    }
    // A panel with a field of its own (owned) and one the form owns (only parented), which stays.
    Built PanelWithChildren()
    {
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 200, 100);
        auto* own = new TEdit(panel);
        own->SetParent(panel);
        own->SetBounds(5, 5, 100, 24);
        auto* lent = new TEdit(form);
        lent->SetParent(panel);
        lent->SetBounds(5, 40, 100, 24);
        own->SetFocus();
        Spin();
        TypeToFocus(QStringLiteral("p"));
        return {panel, {lent}};
    }
    Built ToolkitEditor()
    {
        auto* e = Place(new TcxTextEdit(form), 10);
        TypeInto(e, QStringLiteral("abc"));
        return {e, {}};
    }
    Built VerticalGridEditing()
    {
        TcxVerticalGrid* grid = ShowGrid();
        EditRow(grid, Row(grid, 1));
        return {grid, {}};
    }

    // The button whose click deletes, placed below what the kinds build.
    TButton* Deleter(const std::function<void()>& act)
    {
        auto* b = new TButton(form);
        b->SetParent(form);
        b->SetBounds(10, 250, 80, 24);
        b->OnClick = [act](rtl::TObject*) { act(); };
        return b;
    }

    void Run(const Kind& kind, Road road)
    {
        ASSERT_TRUE(Activate(form));
        const Built built = kind.build(*this);
        ASSERT_FALSE(HasFatalFailure());
        TWinControl* doomed = built.doomed;
        ASSERT_TRUE(doomed->HandleAllocated());
        const HWND handle = doomed->Handle();
        QPointer<QWidget> peer = doomed->Peer();
        ASSERT_FALSE(peer.isNull());
        // Widgets of the control and of what it holds (an inner field, an editor of the grid).
        std::vector<QPointer<QWidget>> widgets;
        for (QWidget* w : peer->findChildren<QWidget*>())
            widgets.emplace_back(w);
        widgets.emplace_back(peer);
        std::vector<vcl::Alive> survivors;
        for (TControl* c : built.survivors)
            survivors.emplace_back(c);

        // Queued before the delete, delivered after it.
        const auto queue = [&] {
            vcl::PostMessage(handle, WM_USER);
            for (const QPointer<QWidget>& w : widgets) {
                if (!w)
                    continue;
                QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)),
                                                               Qt::NoButton, Qt::NoButton, Qt::NoModifier));
                QCoreApplication::postEvent(w, new QEvent(QEvent::Leave));
                w->update();
            }
        };
        const auto del = [&] {
            queue();
            delete doomed;
            // Posted after it: the window is gone, its widget let go of it.
            EXPECT_FALSE(vcl::PostMessage(handle, WM_USER));
            EXPECT_FALSE(vcl::IsWindow(handle));
            if (peer)
                QCoreApplication::postEvent(peer, new QEvent(QEvent::Leave));
        };
        bool deleted = false;
        switch (road) {
        case Road::OutsideAnyEvent:
            del();
            deleted = true;
            break;
        case Road::InsideAnotherControlsHandler: {
            TButton* button = Deleter([&] {
                del();
                deleted = true;
            });
            Spin();
            QTest::mouseClick(button->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            ASSERT_TRUE(SpinUntil([&] { return deleted; }));
            break;
        }
        case Road::FromATimer: {
            auto* timer = new TTimer(form);
            timer->SetInterval(1);
            timer->SetOnTimer([&, timer](rtl::TObject*) {
                timer->SetEnabled(false);
                del();
                deleted = true;
            });
            timer->SetEnabled(true);
            ASSERT_TRUE(SpinUntil([&] { return deleted; }));
            timer->Free();
            break;
        }
        }
        Spin();
        for (const QPointer<QWidget>& w : widgets)
            EXPECT_TRUE(SpinUntil([&] { return w.isNull(); })) << "a widget of the deleted control stays";
        for (std::size_t i = 0; i < survivors.size(); ++i) {
            EXPECT_TRUE(survivors[i]) << "a control it only parented went with it";
            if (survivors[i]) {
                EXPECT_EQ(built.survivors[i]->Parent(), nullptr);
            }
        }
        ExpectTheFormWorks();
    }

    void RunAll()
    {
        const Kind kinds[] = {
            {"plain windowed control", &PlainDelete::PlainWindow},
            {"button, focused", &PlainDelete::Button},
            {"edit, focused and typed into", &PlainDelete::Edit},
            {"panel with an owned field focused and a lent one", &PlainDelete::PanelWithChildren},
            {"toolkit text editor, typed into", &PlainDelete::ToolkitEditor},
            {"vertical grid, editing a row", &PlainDelete::VerticalGridEditing},
        };
        const std::pair<Road, const char*> roads[] = {
            {Road::OutsideAnyEvent, "outside any event"},
            {Road::InsideAnotherControlsHandler, "inside another control's click"},
            {Road::FromATimer, "from a timer"},
        };
        for (const Kind& kind : kinds)
            for (const auto& [road, how] : roads) {
                SCOPED_TRACE(std::string(kind.name) + ", deleted " + how);
                Run(kind, road);
                if (HasFatalFailure())
                    return;
            }
    }
};

TEST_F(PlainDelete, EveryWindowedKindTearsDownAndNothingQueuedReachesIt) { RunAll(); }

} // namespace
