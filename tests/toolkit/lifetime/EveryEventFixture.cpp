// The table's fixture: a fresh form per row and the user's actions.
#include "tests/common/Mouse.h"
#include "tests/toolkit/lifetime/EveryEvent.h"
#include "tests/toolkit/lifetime/WindowPaints.h"

#include "platform/vcl/ExtCtrls.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

namespace lifetime {

void EveryEvent::SetUp()
{
    LifetimeTest::SetUp();
    // A popup menu the table gave a control offers its item and the user takes it; other menus
    // (an editor's own) are dismissed.
    oldPresenter_ = SetMenuPresenter([this](TPopupMenu* menu, TPoint) -> TMenuItem* {
        if (choose_)
            return choose_(menu);
        if (menu->Name() != "TableMenu" || menu->Items()->Count() == 0)
            return nullptr;
        return menu->Items()->Items(0);
    });
}

void EveryEvent::TearDown()
{
    if (main_)
        main_->Free();
    main_ = nullptr;
    SetMenuPresenter(oldPresenter_);
    LifetimeTest::TearDown();
}

void EveryEvent::NewForm()
{
    if (form)
        form->Free();
    if (main_)
        main_->Free();
    main_ = nullptr;
    Spin();
    choose_ = nullptr;
    form = new TForm(nullptr);
    form->SetBounds(100, 100, 420, 360);
    other_ = new TEdit(form);
    other_->SetBounds(10, 326, 120, 24);
    other_->SetParent(form);
    ASSERT_TRUE(Activate(form));
}

void EveryEvent::NewDialog()
{
    NewForm();
    main_ = form;
    form = new TForm(nullptr);
    form->SetBounds(140, 120, 420, 360);
    other_ = new TEdit(form);
    other_->SetBounds(10, 326, 120, 24);
    other_->SetParent(form);
}

const std::vector<LayerKind>& TableKinds()
{
    static const std::vector<LayerKind> all = [] {
        std::vector<LayerKind> kinds;
        const std::pair<const char*, std::vector<Kind> (*)()> layers[] = {{"platform", PlatformKinds}, {"controls", ControlLayerKinds},
                                                                          {"editors", EditorKinds},   {"grids", GridKinds},
                                                                          {"grids", InplaceKinds}};
        for (const auto& [layer, build] : layers)
            for (Kind& k : build())
                kinds.push_back(LayerKind{layer, std::move(k)});
        return kinds;
    }();
    return all;
}

TControl* EveryEvent::DragSource()
{
    auto* source = new TPanel(form);
    source->SetBounds(200, 326, 60, 24);
    source->SetParent(form);
    source->DragMode = dmAutomatic;
    Spin();
    return source;
}

void EveryEvent::Arm(TControl* control, int freeOnCall)
{
    target_ = control;
    freeOnCall_ = freeOnCall;
    calls_ = 0;
    alive_ = vcl::Alive(control);
}

std::function<void()> EveryEvent::Handler()
{
    // After freeing, the handler still reads what it captured: the closure must outlive its own
    // call even when the event that holds it went with the control.
    auto after = std::make_shared<int>(0);
    return [this, after] {
        if (++calls_ == freeOnCall_)
            if (TControl* c = std::exchange(target_, nullptr))
                c->Free();
        ++*after;
    };
}

TPoint EveryEvent::PointOf(const Subject& s) const
{
    if (s.point.X >= 0 || Gone())
        return s.point;
    const TControl* c = TargetOf(s);
    return {c->Width() / 2, c->Height() / 2};
}

namespace {

// The widget that takes the pointer at a point of a control, and the point in its pixels (a
// control without a window of its own is its parent's).
std::pair<QWidget*, QPoint> Where(TControl* c, TPoint p)
{
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w || !w->HandleAllocated()) {
        w = c->Parent();
        p = w->ScreenToClient(c->ClientToScreen(p));
    }
    return {w->Peer(), QPoint(p.X, p.Y)};
}

} // namespace

void EveryEvent::ClickAt(Subject& s, Qt::MouseButton button)
{
    if (!Gone())
        ClickAt(TargetOf(s), PointOf(s), button);
}

void EveryEvent::ClickAt(TControl* c, TPoint p, Qt::MouseButton button)
{
    if (Gone())
        return;
    const auto [w, q] = Where(c, p);
    QTest::mouseClick(w, button, Qt::NoModifier, q);
    Spin();
}

void EveryEvent::DoubleClickAt(Subject& s)
{
    if (Gone())
        return;
    const auto [w, q] = Where(TargetOf(s), PointOf(s));
    testmouse::DoubleClick(w, q, Qt::LeftButton, Qt::NoModifier, [&] { return !Gone(); });
    Spin();
}

void EveryEvent::PressAt(TControl* c, TPoint p, Qt::MouseButton button)
{
    if (Gone())
        return;
    const auto [w, q] = Where(c, p);
    QTest::mousePress(w, button, Qt::NoModifier, q);
    Spin();
}

void EveryEvent::ReleaseAt(TControl* c, TPoint p, Qt::MouseButton button)
{
    if (Gone()) {
        // The button still goes up, over the form.
        QTest::mouseRelease(form->Peer(), button, Qt::NoModifier, QPoint(5, 5));
        Spin();
        return;
    }
    const auto [w, q] = Where(c, p);
    QTest::mouseRelease(w, button, Qt::NoModifier, q);
    Spin();
}

void EveryEvent::MoveTo(TControl* c, TPoint p, Qt::MouseButtons)
{
    if (Gone())
        return;
    const auto [w, q] = Where(c, p);
    QTest::mouseMove(w, q);
    Spin();
}

void EveryEvent::MoveOutside()
{
    QTest::mouseMove(form->Peer(), QPoint(form->ClientWidth() - 4, form->ClientHeight() - 4));
    Spin();
}

void EveryEvent::WheelAt(Subject& s, int delta) { WheelAt(TargetOf(s), PointOf(s), delta); }

void EveryEvent::WheelAt(TControl* c, TPoint p, int delta)
{
    if (Gone())
        return;
    const auto [w, q] = Where(c, p);
    // The window system gives the wheel to the window under the pointer: the innermost peer.
    QWidget* under = w;
    for (QWidget* x = w->childAt(q); x && x != w; x = x->parentWidget())
        if (dynamic_cast<vcl::TWidgetPeer*>(x)) {
            under = x;
            break;
        }
    const QPoint local = under->mapFrom(w, q);
    QWheelEvent wheel(QPointF(local), QPointF(under->mapToGlobal(local)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(under, &wheel);
    Spin();
}

void EveryEvent::HoldAt(TControl* c, TPoint p, const char* file, int line)
{
    if (Gone())
        return;
    const auto [w, q] = Where(c, p);
    QPointer<QWidget> widget = w;
    // The hand stays on the button while it is held (a bar's repeat goes on only while the
    // pointer is over the arrow that was pressed), and goes back where it was afterwards.
    const TPoint before = Fixed().GetCursorPos();
    Fixed().SetCursorPos(c->ClientToScreen(p));
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, q);
    // Held until the repeat has called the handler as often as the row frees on: counting the
    // repeat's ticks within a fixed time would count the machine's load.
    WaitFor([] { return false; }, file, line);
    QTest::mouseRelease(widget && !Gone() ? widget.data() : form->Peer(), Qt::LeftButton, Qt::NoModifier,
                        widget && !Gone() ? q : QPoint(5, 5));
    Fixed().SetCursorPos(before);
    Spin();
}

void EveryEvent::DragFromTo(TControl* from, TPoint a, TControl* to, TPoint b)
{
    if (Gone())
        return;
    const auto [w, q] = Where(from, a);
    // The points are taken before the press: the control may go meanwhile.
    const TPoint screenA = from->ClientToScreen(a);
    const TPoint screenB = to->ClientToScreen(b);
    // The hand moves on in steps, each an event of its own, and lets the button go at the end. A
    // control that waits inside the press for the pointer to leave its drag square runs a loop of
    // its own: it must see one move come and end its wait before the next move (and the release)
    // arrive, as it does with a real hand; steps taken all at once would reach that loop together
    // with the release, which reads as a click.
    QTimer steps;
    int step = 0;
    QObject::connect(&steps, &QTimer::timeout, [this, screenA, screenB, &step, &steps] {
        if (++step <= 4) {
            const TPoint at{screenA.X + (screenB.X - screenA.X) * step / 4, screenA.Y + (screenB.Y - screenA.Y) * step / 4};
            const TPoint local = form->ScreenToClient(at);
            QTest::mouseMove(form->Peer(), QPoint(local.X, local.Y));
            return;
        }
        steps.stop();
        const TPoint end = form->ScreenToClient(screenB);
        QTest::mouseRelease(form->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(std::max(end.X, 1), std::max(end.Y, 1)));
    });
    steps.start(40);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, q);
    SpinUntil([&step] { return step > 4; });
    steps.stop();
    Spin();
}

void EveryEvent::FocusSubject(Subject& s)
{
    if (Gone())
        return;
    if (s.focus)
        s.focus(*this, s);
    else
        ClickAt(s);
}

void EveryEvent::FocusOther()
{
    const auto [w, q] = Where(other_, {10, 10});
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, q);
    Spin();
}

void EveryEvent::Key(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text)
{
    if (!Gone() && FocusWidget())
        KeyToFocus(key, mods, text);
}

void EveryEvent::Type(const QString& text)
{
    if (!Gone() && FocusWidget())
        TypeToFocus(text);
}

void EveryEvent::Commit(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    if (!w || Gone())
        return;
    QInputMethodEvent start(QStringLiteral("x"), {});
    QCoreApplication::sendEvent(w, &start);
    Spin();
    if (!(w = QApplication::focusWidget()))
        return;
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(w, &commit);
    Spin();
}

void EveryEvent::DropDown(TControl* edit, const std::function<void(EveryEvent&)>& then)
{
    if (Gone())
        return;
    auto* e = dynamic_cast<cx::TcxCustomDropDownEdit*>(edit);
    const vcl::Alive alive(edit);
    DropDownBy([this] { Key(Qt::Key_F4); }, then, [e, alive] { return e && alive && e->DroppedDown(); });
}

void EveryEvent::DropDownBy(const std::function<void()>& open, const std::function<void(EveryEvent&)>& then,
                            const std::function<bool()>& stillOpen)
{
    if (Gone())
        return;
    const auto done = std::make_shared<bool>(false);
    const auto isOpen = [stillOpen] { return stillOpen ? stillOpen() : cxPopupWindowCount() > 0; };
    // The user acts once the popup stands and has been drawn (in its own loop, or after the
    // opening returned), or once the control went; an opening that opened nothing is acted on all
    // the same.
    bool opened = false;
    const TWindowPaints paints;
    const auto drawn = [&paints] {
        return cxPopupWindowCount() == 0 || paints.SeenOf(cxPopupWindow(cxPopupWindowCount() - 1)->Peer());
    };
    testmodal::TModalAnswer answer("the drop-down's popup");
    answer.Loop([this, isOpen, drawn, &opened] { return Gone() || (isOpen() ? drawn() : opened); },
                [] { KeyToFocus(Qt::Key_Escape); })
        .Then([this, then, isOpen, done] {
            if (then && !Gone())
                then(*this);
            if (!Gone() && isOpen())
                KeyToFocus(Qt::Key_Escape);
            *done = true;
        });
    open();
    opened = true;
    SpinUntil([done] { return *done; });
}

void PictureOnClipboard()
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
}

void EveryEvent::Expose()
{
    // Each window of the form gets its paint, as after the form was uncovered.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : form->Peer()->findChildren<QWidget*>())
        windows.push_back(w);
    form->Peer()->repaint();
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isVisible())
            w->repaint();
    Spin();
}

void EveryEvent::ResizeForm()
{
    QWidget* w = form->Peer();
    w->resize(w->width() + 24, w->height() + 16);
    Spin();
}

void EveryEvent::WaitFor(const std::function<bool()>& done, const char* file, int line)
{
    SpinUntil([&] { return Gone() || done(); }, file, line);
}

int RowSample()
{
    const char* v = std::getenv("LIFETIME_SAMPLE");
    return v && std::atoi(v) > 1 ? std::atoi(v) : 1;
}

void EveryEvent::ExpectTheFormWorks()
{
    EXPECT_EQ(cxPopupWindowCount(), 0);
    ASSERT_TRUE(Activate(form));
    other_->SetText("");
    FocusOther();
    EXPECT_TRUE(other_->Focused());
    TypeToFocus(QStringLiteral("ok"));
    EXPECT_EQ(other_->Text(), "ok");
}

} // namespace lifetime
