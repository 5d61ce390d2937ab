// A control ended by a plain C++ delete instead of Free (a smart pointer, a container, a host
// written in Qt style): it tears down all the same. It leaves its parent; a windowed one's window
// leaves the window list, its widget lets go of it and goes at a resting turn; what was queued or
// is posted to it or over its place afterwards (a posted message, a mouse move, a paint) reaches
// nothing freed. The delete comes from the host's own code, from a handler of another control (a
// click on a button), from a timer's tick and, for what takes clicks, from its own OnClick through
// the sender it is handed; the form goes on taking keys afterwards. The sanitized tree runs every
// row.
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
        TControl* doomed = nullptr;
        std::vector<TControl*> survivors;
    };
    struct Kind {
        const char* name;
        std::function<Built(PlainDelete&)> build;
        // A click on it reaches its OnClick.
        bool clickable = false;
    };
    enum class Road { OutsideAnyEvent, InsideAnotherControlsHandler, FromATimer, InItsOwnClick };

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
    // A caption without a window of its own: its parent paints it and hands it the mouse.
    Built Label()
    {
        auto* l = new TLabel(form);
        l->SetParent(form);
        l->SetCaption("电表地址");
        l->SetBounds(10, 10, 80, 20);
        return {l, {}};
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
        TControl* doomed = built.doomed;
        TWinControl* parent = doomed->Parent();
        ASSERT_NE(parent, nullptr);
        // Its place, in its parent's client area.
        const QPoint place(doomed->Left() + 3, doomed->Top() + 3);
        auto* windowed = dynamic_cast<TWinControl*>(doomed);
        HWND handle = nullptr;
        QPointer<QWidget> peer;
        // Widgets of the control and of what it holds (an inner field, an editor of the grid).
        std::vector<QPointer<QWidget>> widgets;
        if (windowed) {
            ASSERT_TRUE(windowed->HandleAllocated());
            handle = windowed->Handle();
            peer = windowed->Peer();
            ASSERT_FALSE(peer.isNull());
            for (QWidget* w : peer->findChildren<QWidget*>())
                widgets.emplace_back(w);
            widgets.emplace_back(peer);
        }
        QPointer<QWidget> parentWidget = parent->Peer();
        const auto overItsPlace = [&] {
            if (parentWidget)
                QCoreApplication::postEvent(parentWidget,
                                            new QMouseEvent(QEvent::MouseMove, QPointF(place), parentWidget->mapToGlobal(QPointF(place)),
                                                            Qt::NoButton, Qt::NoButton, Qt::NoModifier));
        };
        std::vector<vcl::Alive> survivors;
        for (TControl* c : built.survivors)
            survivors.emplace_back(c);

        // Queued before the delete, delivered after it.
        const auto queue = [&] {
            if (handle)
                vcl::PostMessage(handle, WM_USER);
            overItsPlace();
            if (parentWidget)
                parentWidget->update();
            for (const QPointer<QWidget>& w : widgets) {
                if (!w)
                    continue;
                QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)),
                                                               Qt::NoButton, Qt::NoButton, Qt::NoModifier));
                QCoreApplication::postEvent(w, new QEvent(QEvent::Leave));
                w->update();
            }
        };
        const auto gone = [&] {
            for (int i = 0; i < parent->ControlCount(); ++i)
                EXPECT_NE(parent->Controls(i), doomed) << "its parent still holds it";
            // Posted after it: the window is gone, its widget let go of it.
            if (handle) {
                EXPECT_FALSE(vcl::PostMessage(handle, WM_USER));
                EXPECT_FALSE(vcl::IsWindow(handle));
            }
            if (peer)
                QCoreApplication::postEvent(peer, new QEvent(QEvent::Leave));
            overItsPlace();
        };
        const auto del = [&] {
            queue();
            delete doomed;
            gone();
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
        case Road::InItsOwnClick: {
            // The handler deletes what it is handed, as a program's handler shared by many
            // controls would.
            doomed->OnClick = [&](rtl::TObject* sender) {
                queue();
                delete sender;
                gone();
                deleted = true;
            };
            Spin();
            QTest::mouseClick(windowed ? static_cast<QWidget*>(peer) : parentWidget.data(), Qt::LeftButton,
                              Qt::NoModifier, windowed ? QPoint(5, 5) : place);
            ASSERT_TRUE(SpinUntil([&] { return deleted; })) << "the click reached no OnClick";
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
            {"label, without a window", &PlainDelete::Label, true},
            {"button, focused", &PlainDelete::Button, true},
            {"edit, focused and typed into", &PlainDelete::Edit},
            {"panel with an owned field focused and a lent one", &PlainDelete::PanelWithChildren},
            {"toolkit text editor, typed into", &PlainDelete::ToolkitEditor},
            {"vertical grid, editing a row", &PlainDelete::VerticalGridEditing},
        };
        const std::pair<Road, const char*> roads[] = {
            {Road::OutsideAnyEvent, "outside any event"},
            {Road::InsideAnotherControlsHandler, "inside another control's click"},
            {Road::FromATimer, "from a timer"},
            {Road::InItsOwnClick, "from its own OnClick"},
        };
        for (const Kind& kind : kinds)
            for (const auto& [road, how] : roads) {
                if (road == Road::InItsOwnClick && !kind.clickable)
                    continue;
                SCOPED_TRACE(std::string(kind.name) + ", deleted " + how);
                Run(kind, road);
                if (HasFatalFailure())
                    return;
            }
    }
};

TEST_F(PlainDelete, EveryKindTearsDownAndNothingQueuedReachesIt) { RunAll(); }

} // namespace
