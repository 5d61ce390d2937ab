// A form shown inside a panel of another form (a host that embeds it) and then taken out of it by
// the program (Parent nullptr) while it is visible stands on the screen as a window of its own,
// whichever way it got there and wherever it is taken out: its controls answer the user's clicks
// and it can be closed. A form not visible stays hidden; a form that goes with its owner never
// shows on its own on the way out.
#include "tests/platform/vcl/VclTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/common/Waits.h"
#include "tests/common/XSession.h"

#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace form_out_of_its_panel {

constexpr char kTitle[] = "嵌入的窗体";

// A way a visible form comes out of the panel it was shown in (shown on a shown host or not).
struct Road {
    const char* name;
    bool hostShown;
    std::function<void(TForm* embedded, TPanel* panel, TButton* button)> out;
};

class FormOutOfItsPanelTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override { MakeHost(); }
    void MakeHost()
    {
        host = new TForm(nullptr);
        host->SetBounds(100, 100, 400, 300);
        panel = new TPanel(host);
        panel->SetParent(host);
        panel->SetBounds(10, 10, 360, 260);
    }
    void TearDown() override
    {
        if (embedded)
            embedded->Free();
        if (host)
            host->Free();
        Settle();
    }
    // The form to embed, owned by `owner`, with one button that counts its clicks; not shown.
    TForm* NewEmbedded(rtl::TComponent* owner)
    {
        auto* f = new TForm(owner);
        f->SetText(kTitle);
        f->SetBounds(20, 20, 200, 150);
        button = new TButton(f);
        button->SetParent(f);
        button->SetBounds(30, 40, 90, 30);
        button->OnClick = [this](rtl::TObject*) { ++clicks; };
        return f;
    }
    // The form stands as a shown window of its own, on the screen where the user sees it.
    static bool StandsAlone(TForm* f)
    {
        return f->HandleAllocated() && f->Parent() == nullptr && f->Peer() && f->Peer()->isWindow() &&
               f->Peer()->isVisible() && f->Peer()->windowTitle() == QString::fromUtf8(kTitle);
    }
    // A click at the pixels of the button, given to the form's window as the window system gives it.
    void ClickTheButton()
    {
        QWidget* window = embedded->Peer();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          button->Peer()->mapTo(window, QPoint(button->Width() / 2, button->Height() / 2)));
        Settle();
    }

    // The road played on a new form shown in the panel: then it stands alone, its button answers
    // a click at its pixels, and `close` (the user's close) hides it.
    void Play(const Road& road, const std::function<void(TForm*)>& close, const std::function<bool(TForm*)>& waitShown)
    {
        embedded = NewEmbedded(nullptr);
        embedded->SetParent(panel);
        embedded->SetVisible(true);
        if (road.hostShown) {
            host->Show();
            ASSERT_TRUE(waitShown(host));
        } else {
            host->Hide();
        }
        Settle();
        ASSERT_FALSE(embedded->Peer() && embedded->Peer()->isWindow()) << "not inside the panel to begin with";
        road.out(embedded, panel, button);
        Settle();
        ASSERT_TRUE(waitShown(embedded)) << "no window on the screen";
        EXPECT_TRUE(StandsAlone(embedded));
        const int before = clicks;
        ClickTheButton();
        EXPECT_EQ(clicks, before + 1) << "its button did not answer a click at its pixels";
        close(embedded);
        EXPECT_TRUE(SpinUntil([this] { return !embedded->Visible() && !embedded->Peer()->isVisible(); }))
            << "not closed";
        embedded->Free();
        embedded = nullptr;
    }

    TForm* host = nullptr;
    TPanel* panel = nullptr;
    TForm* embedded = nullptr;
    TButton* button = nullptr;
    int clicks = 0;
};

const std::vector<Road>& RoadsOut()
{
    static const std::vector<Road> roads = {
        {"taken out of a panel of a shown form", true,
         [](TForm* f, TPanel*, TButton*) { f->SetParent(nullptr); }},
        {"taken out of a panel of a hidden form", false,
         [](TForm* f, TPanel*, TButton*) { f->SetParent(nullptr); }},
        {"taken out by a click on its own button", true,
         [](TForm* f, TPanel*, TButton* b) {
             const auto counted = b->OnClick;
             b->OnClick = [f, counted](rtl::TObject* sender) {
                 f->SetParent(nullptr);
                 counted(sender);
             };
             QTest::mouseClick(b->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
             Settle();
             b->OnClick = counted;
         }},
        {"shown alone, put into the panel and taken out again", true,
         [](TForm* f, TPanel* p, TButton*) {
             f->SetParent(nullptr);
             f->SetParent(p);
             f->SetParent(nullptr);
         }},
    };
    return roads;
}

TEST_F(FormOutOfItsPanelTest, AVisibleFormTakenOutStandsAloneByEveryRoad)
{
    for (const Road& road : RoadsOut()) {
        SCOPED_TRACE(road.name);
        Play(
            road, [](TForm* f) { f->Peer()->close(); },
            [](TForm* f) { return SpinUntil([f] { return f->Peer() && f->Peer()->isVisible(); }); });
    }
}

TEST_F(FormOutOfItsPanelTest, AHiddenFormTakenOutStaysHidden)
{
    embedded = NewEmbedded(nullptr);
    embedded->SetParent(panel);
    host->Show();
    Settle();
    embedded->SetParent(nullptr);
    Settle();
    EXPECT_FALSE(embedded->Visible());
    EXPECT_FALSE(embedded->Peer() && embedded->Peer()->isVisible()) << "a hidden form came up on its own";
    embedded->Show();
    EXPECT_TRUE(StandsAlone(embedded)) << "shown later, it stands as any form";
}

// A form whose owner goes (the host freed at once or released, or the panel that owns it going
// with the host) leaves with it and never shows as a window of its own on the way out.
TEST_F(FormOutOfItsPanelTest, AFormThePanelOwnsGoesWithItUnshown)
{
    struct Case {
        const char* name;
        bool ownedByPanel;
        std::function<void(TForm* host, TPanel* panel)> end;
        bool hostGoes;
    };
    const auto freeHost = [](TForm* h, TPanel*) { h->Free(); };
    const auto releaseHost = [](TForm* h, TPanel*) { h->Release(); };
    const Case cases[] = {
        {"owned by the host form, the host freed", false, freeHost, true},
        {"owned by the host form, the host released", false, releaseHost, true},
        {"owned by the panel, the host freed", true, freeHost, true},
        {"owned by the panel, the host released", true, releaseHost, true},
        {"owned by the panel, the panel freed", true, [](TForm*, TPanel* p) { p->Free(); }, false},
    };
    struct ShowWatch : QObject {
        int shownAlone = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && w->windowTitle() == QString::fromUtf8(kTitle))
                    ++shownAlone;
            return false;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!host) {
            MakeHost();
        }
        embedded = NewEmbedded(c.ownedByPanel ? static_cast<rtl::TComponent*>(panel) : host);
        embedded->SetParent(panel);
        embedded->SetVisible(true);
        host->Show();
        Settle();
        const vcl::Alive embeddedAlive(embedded);
        ShowWatch watch;
        qApp->installEventFilter(&watch);
        c.end(host, panel);
        SpinUntil([&] { return !embeddedAlive; });
        Settle();
        qApp->removeEventFilter(&watch);
        EXPECT_FALSE(embeddedAlive) << "the embedded form outlived its owner";
        EXPECT_EQ(watch.shownAlone, 0) << "the embedded form flashed on the screen as a window of its own";
        for (QWidget* w : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(w->isVisible() && w->windowTitle() == QString::fromUtf8(kTitle)) << "its window stayed";
        }
        if (!c.hostGoes) {
            host->Free();
        }
        host = nullptr;
        panel = nullptr;
        embedded = nullptr;
    }
}

// The same roads on X with a window manager, which closes the form as its close button does.
// Run there from the offscreen run, as a program of its own.
TEST_F(FormOutOfItsPanelTest, StandsAloneByEveryRoadOnX)
{
    if (QGuiApplication::platformName() == "offscreen") {
        RunTestOnX("FormOutOfItsPanelTest.StandsAloneByEveryRoadOnX", true);
        return;
    }
    for (const Road& road : RoadsOut()) {
        SCOPED_TRACE(road.name);
        Play(road, [](TForm* f) {
            TXSession x;
            x.Close(static_cast<xcb_window_t>(f->Peer()->winId()));
        },
        [](TForm* f) {
            // Mapped by the window manager and in its list: a close it is asked for then reaches it.
            TXSession x;
            return SpinUntil([&] {
                if (!f->Peer() || !f->Peer()->isVisible())
                    return false;
                const auto id = static_cast<xcb_window_t>(f->Peer()->winId());
                const auto managed = x.Windows("_NET_CLIENT_LIST");
                return x.Viewable(id) && std::find(managed.begin(), managed.end(), id) != managed.end();
            }) && Exposed(f->Peer());
        });
    }
}

} // namespace form_out_of_its_panel
