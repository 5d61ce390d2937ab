#pragma once
// Shared pieces of the control-layer tests: one QApplication on the offscreen platform, a fixed
// system facade, and a recorder of the messages that reach the controls, so that a test states
// the expected order as an array of (control, message).
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Peer.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/TestPictures.h"
#include "tests/common/Waits.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

inline void EnsureVclApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

struct Recorded {
    std::string who;
    UINT msg;
    friend bool operator==(const Recorded&, const Recorded&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Recorded& r)
{
    return os << r.who << ":0x" << std::hex << r.msg << std::dec;
}

// The messages worth comparing; the rest (WM_GETDLGCODE, CM_ notices of property changes...) is
// noise for these tests.
inline const std::set<UINT>& Interesting()
{
    static const std::set<UINT> s = {
        WM_CREATE, WM_DESTROY, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_CLOSE,
        WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE,
        WM_CONTEXTMENU, WM_CANCELMODE, WM_CAPTURECHANGED, WM_KEYDOWN, WM_KEYUP, WM_CHAR,
        WM_SYSKEYDOWN, WM_SYSCHAR, WM_TIMER, WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3,
        CM_ENTER, CM_EXIT, CM_MOUSEENTER, CM_MOUSELEAVE, CM_ACTIVATE, CM_DEACTIVATE, CM_DIALOGKEY,
        CN_KEYDOWN, CN_CHAR, CN_KEYUP};
    return s;
}

struct Recorder {
    std::vector<Recorded> log;
    bool enabled = true;
    void Add(const std::string& who, const TMessage& m)
    {
        // Enter and leave notices forwarded to parents carry the child in lParam: not recorded.
        if ((m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE) && m.LParam != 0)
            return;
        if (enabled && Interesting().count(m.Msg))
            log.push_back({who, m.Msg});
    }
    std::vector<Recorded> Take()
    {
        auto r = std::move(log);
        log.clear();
        return r;
    }
};

inline Recorder& TheRecorder()
{
    static Recorder r;
    return r;
}

// The window that takes the first key down of what `type` sends (what was recorded before is
// dropped); empty when none does.
inline std::string FirstKeyDownTo(const std::function<void()>& type)
{
    TheRecorder().Take();
    type();
    for (const Recorded& r : TheRecorder().Take())
        if (r.msg == WM_KEYDOWN)
            return r.who;
    return {};
}

// Records every message at the entry of its window procedure, then handles it as usual.
template <class Base>
class Probe : public Base {
public:
    explicit Probe(rtl::TComponent* owner, std::string who) : Base(owner), who_(std::move(who)) {}
    void WndProc(TMessage& m) override
    {
        TheRecorder().Add(who_, m);
        if (OnMessage)
            OnMessage(m);
        Base::WndProc(m);
    }
    std::function<void(TMessage&)> OnMessage;
    std::string who_;
};

using ProbeForm = Probe<TForm>;
using ProbeControl = Probe<TCustomControl>;

// Installs the fixed facade for the test's lifetime and resets the input state.
class VclFixture {
public:
    VclFixture()
    {
        EnsureVclApp();
        old_ = vcl::SetSystemFacade(std::make_unique<vcl::FixedSystemFacade>());
        Fixed().ClearKeys();
        vcl::input::ResetClickCount();
        TheRecorder().Take();
        oldNotifier_ = Application->SetMessageNotifier([this](const std::string& text, const std::string&) {
            shown.push_back(text);
        });
    }
    ~VclFixture()
    {
        Application->SetMessageNotifier(oldNotifier_);
        Application->OnException = nullptr;
        ReleaseCapture();
        vcl::SetSystemFacade(std::move(old_));
        Settle();
    }
    vcl::FixedSystemFacade& Fixed() { return static_cast<vcl::FixedSystemFacade&>(vcl::System()); }
    std::vector<std::string> shown;

private:
    std::unique_ptr<vcl::SystemFacade> old_;
    TMessageNotifier oldNotifier_;
};

// Input that comes from the window system while a loop reads the queue ahead: Post queues `act`
// as Qt queues the window system's events, and a look at the queue (PeekMessage) delivers it there.
struct Arrival : QObject {
    void Post(std::function<void()> what)
    {
        act = std::move(what);
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        act();
        return true;
    }
    std::function<void()> act;
};

// What a look into the queue lets Qt deliver runs `run` (a box the program opens, standing until
// it closes): the program's work posts it, runs `meanwhile`, then looks into the queue until `run`
// has returned. False, with a failure at the caller's line, when it has not within the bound.
inline bool RunInsideALook(const std::function<void()>& run, const std::function<void()>& meanwhile = {},
                           const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    bool returned = false;
    Arrival arrives;
    arrives.Post([&] {
        run();
        returned = true;
    });
    if (meanwhile)
        meanwhile();
    QElapsedTimer clock;
    clock.start();
    MSG m;
    while (!returned && clock.elapsed() < testwait::kBound.count())
        (void)vcl::PeekMessage(m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    if (!returned)
        ADD_FAILURE_AT(file, line) << "what opened inside the look never returned";
    return returned;
}

// How long a box stands waiting for what it should see before it closes and fails its case.
inline constexpr std::chrono::milliseconds kBoxBound{8000};

// The box's timer, every 5 ms: runs the box's own work (`work`), then closes the box, with mrOk
// once `seen` holds, or with mrCancel once it has stood kBoxBound since its first tick without.
inline TTimer* CloseOnceSeen(TForm* box, std::function<void()> work, std::function<bool()> seen)
{
    auto* timer = new TTimer(box);
    timer->SetInterval(5);
    auto clock = std::make_shared<QElapsedTimer>();
    timer->SetOnTimer([box, work = std::move(work), seen = std::move(seen), clock](rtl::TObject*) {
        if (!clock->isValid())
            clock->start();
        work();
        if (seen())
            box->SetModalResult(mrOk);
        else if (clock->elapsed() > kBoxBound.count())
            box->SetModalResult(mrCancel);
    });
    return timer;
}

// A form shown and activated with one child control at (10, 10, 60, 40).
inline TPoint ScreenOf(TControl* c, int x, int y) { return c->ClientToScreen({x, y}); }

inline bool Activate(TCustomForm* form)
{
    form->Show();
    QWidget* w = form->Peer();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    if (QGuiApplication::platformName() == "offscreen")
        return SpinUntil([&] { return form->Active(); });
    // A window manager answers in its own time, and may answer a window shown just before (it
    // focuses the windows it maps) after this request: asked again until its focus stays here.
    const auto held = [&] { return form->Active() && QGuiApplication::focusWindow() == w->windowHandle(); };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (testwait::SpinAtMost(held, testwait::kWindowManagerAnswer)) {
            Settle();
            if (held())
                return true;
        }
        w->activateWindow();
    }
    return form->Active();
}

// Moves the pointer over `w` at `pos`, as QTest::mouseMove does (it sets the pointer's place), and
// waits until the program has seen it there: a window system's display tells the move in its
// own time, the offscreen platform at once. A test moves the pointer only through it where it
// looks at what the move did.
inline bool PointerTo(QWidget* w, QPoint pos, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    struct Watch : QObject {
        QPoint at;
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(e)->globalPosition().toPoint() == at)
                seen = true;
            return false;
        }
    } watch;
    watch.at = w->mapToGlobal(pos);
    qApp->installEventFilter(&watch);
    // A pointer set where it rests already tells no move: it comes from the pixel beside.
    if (QCursor::pos() == watch.at)
        QTest::mouseMove(w, pos + QPoint(pos.x() > 0 ? -1 : 1, 0));
    QTest::mouseMove(w, pos);
    const bool seen = SpinUntil([&] { return watch.seen; }, file, line);
    qApp->removeEventFilter(&watch);
    return seen;
}

// A picture for a look by eye (SaveTestPicture: only where AMMERLIN_TEST_PICTURES points),
// enlarged `scale` times without smoothing.
inline void SavePicture(const QImage& image, const char* name, int scale = 3)
{
    if (!image.isNull())
        SaveTestPicture(image.scaled(image.width() * scale, image.height() * scale), name);
}

// The same for a control's surface as its window shows it (the top byte of a pixel is data).
inline void SaveSurface(TWinControl* c, const char* name, int scale = 3)
{
    c->Perform(WM_PAINT);
    const QImage& s = c->Surface().Image();
    SavePicture(QImage(s.constBits(), s.width(), s.height(), s.bytesPerLine(), QImage::Format_RGB32).copy(), name, scale);
}

// How many pixels of a widget's picture are painted in the selection's highlight colour.
inline int HighlightedPixels(QWidget* w)
{
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += QColor(image.pixel(x, y)) == highlight;
    return n;
}

// A tool window owned by another window (as a grid's customization window stands beside its
// form): tied to the owner's window only, not to the owner as a component.
class OwnedToolForm : public TForm {
public:
    explicit OwnedToolForm(rtl::TComponent* by) : TForm(nullptr), by_(dynamic_cast<TWinControl*>(by)) {}
    void CreateParams(TCreateParams& params) override
    {
        TForm::CreateParams(params);
        params.ExStyle |= WS_EX_TOOLWINDOW;
        params.WndParent = by_->Handle();
    }

private:
    TWinControl* by_;
};

// A form of its own at (left, top), width by height, with one text field of the kind given at its
// top left, `fieldWidth` wide; not shown yet.
template <class Field = TEdit>
TForm* NewFormWithAField(Field*& field, int left, int top, int width, int height, int fieldWidth = 100)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(left, top, width, height);
    field = new Field(form);
    field->SetParent(form);
    field->SetBounds(10, 10, fieldWidth, 24);
    return form;
}

// Another form beside the test's, shown, with one text field.
inline TForm* ShowAnotherFormWithAField(TEdit*& field)
{
    TForm* second = NewFormWithAField(field, 500, 100, 200, 100);
    second->Show();
    return second;
}

// What typing leaves in a field that should have the keys: its text emptied, then `text` typed
// into whatever has the focus.
inline std::string TypedInto(TEdit* field, const char* text = "k")
{
    field->SetText("");
    testkeys::TypeToTarget(text);
    return field->Text();
}

#include <dlfcn.h>

// The program becomes active or inactive as the window system reports it (the entry the
// platform plugins call; offscreen has no other way to deactivate the application).
inline void ApplicationStateFromWindowSystem(bool active)
{
    using Fn = void (*)(Qt::ApplicationState, bool);
    static const auto fn = reinterpret_cast<Fn>(dlsym(
        RTLD_DEFAULT, "_ZN22QWindowSystemInterface29handleApplicationStateChangedINS_19SynchronousDeliveryEEEvN2Qt16ApplicationStateEb"));
    if (fn)
        fn(active ? Qt::ApplicationActive : Qt::ApplicationInactive, false);
}
