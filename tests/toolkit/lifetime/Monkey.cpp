// The monkey's hand, its actions and the handlers that spring.
#include "tests/toolkit/lifetime/Monkey.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/MessageQueue.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/TopWindows.h"
#include "toolkit/editors/cxButtons.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QWheelEvent>

#include <cstdio>

namespace lifetime {

namespace {

// A window's name in the log: the class of the control it is, or of the Qt widget.
std::string NameOf(QWidget* w)
{
    if (!w)
        return "none";
    if (auto* p = dynamic_cast<vcl::TWidgetPeer*>(w); p && p->Control())
        return p->Control()->ClassName();
    return w->metaObject()->className();
}

std::string Where(QWidget* window, QPoint p)
{
    return NameOf(window) + "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
}

std::string ModsOf(Qt::KeyboardModifiers mods)
{
    std::string s;
    if (mods & Qt::ControlModifier)
        s += "C+";
    if (mods & Qt::AltModifier)
        s += "A+";
    if (mods & Qt::ShiftModifier)
        s += "S+";
    return s;
}

const char* EffectName(Effect e)
{
    switch (e) {
    case Effect::FreeControl: return "frees the control";
    case Effect::FreeForm: return "frees its form";
    case Effect::FreeSibling: return "frees a sibling";
    case Effect::FreeGrid: return "frees the grid";
    case Effect::ModalBox: return "shows a modal box";
    }
    return "?";
}

// Runs what is ready now, from the hand's timer (the window system's answers and the paints they
// bring, posted events and messages, queued calls), until a few turns in a row find nothing to do:
// no timer, whose handler would run the hand again inside itself, and no deletion the loop that
// asked for it has not come back to. A modal loop something ready opens runs as it always does.
void SettleFromTheHand()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    for (int idle = 0, turns = 0; idle < 3 && turns < 500; ++turns)
        idle = dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers) ? 0 : idle + 1;
}

// The form shown modally now, if any (the top one).
TCustomForm* ModalForm()
{
    TCustomForm* top = nullptr;
    for (int i = 0; Screen && i < Screen->CustomFormCount(); ++i)
        if (TCustomForm* f = Screen->CustomForms(i); f->FormState.Contains(fsModal) && f->Visible())
            top = f;
    return top;
}

// The open popups, whose are they and whether their owner has the focus, and the active form's
// active control: where an unclosed popup stands.
std::string OpenPopupsText()
{
    std::string text;
    for (int i = 0; i < cx::cxPopupWindowCount(); ++i) {
        TWinControl* owner = cx::cxPopupWindow(i)->OwnerControl();
        TWinControl* focused = FindControl(::GetFocus());
        text += std::string("; popup of ") + (owner ? owner->ClassName() : "none") +
                (owner && focused && (owner == focused || owner->ContainsControl(focused)) ? " (focused)" : " (not focused)");
    }
    TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
    TWinControl* control = active ? active->ActiveControl() : nullptr;
    return text + "; active control " + (control ? control->ClassName() : "none");
}

struct KeyDef {
    Qt::Key key;
    const char* name;
    const char* text;
};

// The keys the hand presses: navigation (with Shift, Ctrl or Alt at times), the special keys, and
// the combinations a user presses.
const std::vector<KeyDef> navigation = {
    {Qt::Key_Left, "Left", ""},   {Qt::Key_Right, "Right", ""}, {Qt::Key_Up, "Up", ""},
    {Qt::Key_Down, "Down", ""},   {Qt::Key_Home, "Home", ""},   {Qt::Key_End, "End", ""},
    {Qt::Key_PageUp, "PgUp", ""}, {Qt::Key_PageDown, "PgDn", ""},
};
const std::vector<KeyDef> special = {
    {Qt::Key_Escape, "Esc", "\x1b"}, {Qt::Key_Return, "Enter", "\r"}, {Qt::Key_Enter, "KpEnter", "\r"},
    {Qt::Key_Tab, "Tab", "\t"},      {Qt::Key_Backspace, "Bksp", "\b"}, {Qt::Key_Delete, "Del", ""},
    {Qt::Key_Insert, "Ins", ""},     {Qt::Key_F2, "F2", ""},          {Qt::Key_F4, "F4", ""},
    {Qt::Key_F10, "F10", ""},        {Qt::Key_Menu, "Menu", ""},      {Qt::Key_Space, "Space", " "},
    {Qt::Key_Plus, "+", "+"},        {Qt::Key_Minus, "-", "-"},       {Qt::Key_Asterisk, "*", "*"},
};
struct Combo {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* name;
};
const std::vector<Combo> combos = {
    {Qt::Key_Down, Qt::AltModifier, "A+Down"},        {Qt::Key_Up, Qt::AltModifier, "A+Up"},
    {Qt::Key_V, Qt::ControlModifier, "C+V"},           {Qt::Key_X, Qt::ControlModifier, "C+X"},
    {Qt::Key_C, Qt::ControlModifier, "C+C"},           {Qt::Key_Z, Qt::ControlModifier, "C+Z"},
    {Qt::Key_A, Qt::ControlModifier, "C+A"},           {Qt::Key_Insert, Qt::ShiftModifier, "S+Ins"},
    {Qt::Key_Delete, Qt::ShiftModifier, "S+Del"},      {Qt::Key_Insert, Qt::ControlModifier, "C+Ins"},
    {Qt::Key_F10, Qt::ShiftModifier, "S+F10"},         {Qt::Key_Return, Qt::ControlModifier, "C+Enter"},
    {Qt::Key_Delete, Qt::ControlModifier, "C+Del"},    {Qt::Key_Backtab, Qt::ShiftModifier, "S+Tab"},
    {Qt::Key_D, Qt::AltModifier, "A+D"},               {Qt::Key_F4, Qt::AltModifier, "A+F4"},
};

} // namespace

Monkey::Monkey(EveryEvent& t, std::uint64_t seed, int actions, int deadlineMs, walk::Log& log)
    : t_(t), rng_(seed), actions_(actions), deadlineMs_(deadlineMs), self_(std::make_shared<Monkey*>(this)), log_(log)
{
    // A menu that opens offers its items, and the hand takes one of them, or none.
    oldPresenter_ = SetMenuPresenter([this](TPopupMenu* menu, TPoint) -> TMenuItem* {
        std::vector<TMenuItem*> items;
        for (int i = 0; menu && i < menu->Items()->Count(); ++i)
            if (TMenuItem* item = menu->Items()->Items(i); item->Enabled && item->Visible && item->Caption != "-")
                items.push_back(item);
        if (items.empty() || Chance(25)) {
            Note("   menu " + (menu ? menu->Name() : std::string()) + ": dismissed");
            return nullptr;
        }
        TMenuItem* item = OneOf(items);
        Note("   menu " + menu->Name() + ": " + item->Caption);
        return item;
    });
    hand_.setSingleShot(false);
    QObject::connect(&hand_, &QTimer::timeout, [this] { Tick(); });
    QObject::connect(&watch_, &QTimer::timeout, [this] { Watch(); });
}

Monkey::~Monkey()
{
    hand_.stop();
    watch_.stop();
    *self_ = nullptr;
    SetMenuPresenter(oldPresenter_);
    if (elsewhere_)
        elsewhere_->Free();
}

// ---- the hand ----------------------------------------------------------------------------------

void Monkey::Begin(Subject& s, std::function<void()> freeForm)
{
    s_ = &s;
    control_ = vcl::Alive(s.control);
    freeForm_ = std::move(freeForm);
    events_ = EventsOf(s);
    calls_.assign(events_.size(), 0);
    const std::weak_ptr<Monkey*> self = self_;
    for (std::size_t i = 0; i < events_.size(); ++i)
        events_[i].second->hook(s.holders[events_[i].first].object, [self, i] {
            if (const auto m = self.lock(); m && *m)
                (*m)->Called(i);
        });
    // Up to three handlers spring, each on one of its first calls.
    const int traps = Below(4);
    for (int i = 0; i < traps && !events_.empty(); ++i) {
        const int r = Below(100);
        const Effect effect = r < 30   ? Effect::FreeControl
                              : r < 45 ? Effect::FreeForm
                              : r < 62 ? Effect::FreeSibling
                              : r < 72 ? Effect::FreeGrid
                                       : Effect::ModalBox;
        traps_.push_back(Trap{std::size_t(Below(int(events_.size()))), 1 + Below(3), effect});
        const Trap& trap = traps_.back();
        Note("handler " + events_[trap.event].second->Key() + " #" + std::to_string(trap.nth) + " " + EffectName(effect));
    }
    QApplication::clipboard()->setText(QStringLiteral("12"));
    clock_.start();
    hand_.start(1);
    watch_.start(200);
}

void Monkey::Tick()
{
    if (done_)
        return;
    // Qt never fires a timer again while its own handler runs, so the hand is started anew, as a
    // new timer, before anything of this tick can open a loop of its own: a box that opens
    // anywhere in it, the settling below included (a drawing's handler showing one), has the
    // hand's ticks inside its loop and is answered as any other.
    hand_.start(1);
    ++depth_;
    // What the last step set going (the window system's exposes and the paints they bring, posted
    // messages, queued calls, and the handlers all these fire) runs before the hand does anything
    // more: its next choice reads a program that has answered its last step, never one caught
    // half way where the window system's timing has it, so a seed plays the same steps on every
    // run. A loop this opens (a box a paint handler shows) has the hand act inside it as ever.
    SettleFromTheHand();
    if (done_) {
        --depth_;
        return;
    }
    if (steps_.empty() && !finishing_) {
        if (reading_ && !reading_->closing && played_ >= reading_->until)
            CloseTheBox();
        else if (played_ >= actions_)
            Finish();
        else
            NextAction();
    }
    if (!steps_.empty()) {
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step();
    }
    // What opened and closed on the way, for the log.
    const int popups = cx::cxPopupWindowCount();
    if (popups != popups_) {
        Note("   " + std::to_string(popups) + (popups == 1 ? " popup open" : " popups open"));
        popups_ = popups;
    }
    if (TCustomForm* modal = ModalForm(); modal != modal_) {
        Note(std::string("   modal: ") + (modal ? modal->ClassName() : "none"));
        modal_ = modal;
        if (modal)
            qtModalOnTop_ = false;
    }
    if (QWidget* qtModal = QApplication::activeModalWidget(); qtModal != qtModal_) {
        Note(std::string("   Qt modal: ") + (qtModal ? qtModal->metaObject()->className() : "none"));
        qtModal_ = qtModal;
        if (qtModal)
            qtModalOnTop_ = true;
    }
    --depth_;
}

// A modal dialog of Qt (a file dialog a form opened) that stands above every modal form: the one
// a user closes first. Our modal forms are not Qt's, so which is on top is which opened last.
QDialog* Monkey::TopQtDialog() const
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return dialog && (!ModalForm() || qtModalOnTop_) ? dialog : nullptr;
}

void Monkey::Wait(int ms)
{
    Add([this, ms] { hand_.setInterval(ms); });
}

void Monkey::NextAction()
{
    ++played_;
    // Deep inside loops of their own (a box over a popup over a drag...), the hand unwinds.
    const int r = Below(100);
    if (depth_ > 4) {
        UnwindAction();
        return;
    }
    if (r < 30)
        KeyAction();
    else if (r < 37)
        TextAction();
    else if (r < 43)
        InputMethodAction();
    else if (r < 66)
        MouseAction();
    else if (r < 72)
        DragAction();
    else if (r < 77)
        WheelAction();
    else if (r < 81)
        HoverAction();
    else if (r < 84)
        FocusElsewhereAction();
    else if (r < 86)
        ClipboardAction();
    else if (r < 89)
        WindowSystemAction();
    else if (r < 95) {
        const int ms = 10 + Below(400);
        Act("#" + std::to_string(played_) + " wait " + std::to_string(ms));
        Wait(ms);
    } else
        UnwindAction();
}

// The last actions close what is left open: a held button goes up, popups, boxes and dialogs
// close as a user closes them.
void Monkey::Finish()
{
    finishing_ = true;
    Note("finish");
    steps_.clear();
    Add([this] {
        if (held_ != Qt::NoButton) {
            QWidget* w = pressed_ ? pressed_.data() : QApplication::activeWindow();
            if (w)
                QTest::mouseRelease(w, held_, Qt::NoModifier, QPoint(1, 1));
            held_ = Qt::NoButton;
        }
        ApplicationStateFromWindowSystem(true);
    });
    Add([this] { CloseWhatStaysOpen(1); });
}

// One look at what the hand left open, the `tries`th: it closes the top thing and comes back.
void Monkey::CloseWhatStaysOpen(int tries)
{
    if (tries > 60) {
        QWidget* focus = QApplication::focusWidget();
        TWinControl* focused = FindControl(::GetFocus());
        Note(std::string("finish: something stays open (") + std::to_string(cx::cxPopupWindowCount()) + " popups; Qt focus " +
             (focus ? focus->metaObject()->className() : "none") + "; focus " + (focused ? focused->ClassName() : "none") +
             "; active window " + NameOf(QApplication::activeWindow()) + "; modal " + (ModalForm() ? ModalForm()->ClassName() : "none") +
             "; capture " + (FindControl(::GetCapture()) ? FindControl(::GetCapture())->ClassName() : "none") + OpenPopupsText() +
             "; queued " + std::to_string(vcl::PendingMessageCount()) + (depth_ > 1 ? "; inside an earlier step's handling" : "") + ")");
        hung_ = true;
        done_ = true;
        // The modal windows end all the same, so that the test returns from their loops and
        // reports what stayed open instead of standing in them until the watch gives up.
        for (int i = 0; Screen && i < Screen->CustomFormCount(); ++i)
            if (TCustomForm* f = Screen->CustomForms(i); f->FormState.Contains(fsModal))
                f->SetModalResult(mrCancel);
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        return;
    }
    // The next look is queued before this one acts: closing one thing may open another that
    // runs a loop of its own (a handler's box as the popup closes), and the hand goes on
    // closing from inside it, as a user answers the box that stands.
    Wait(30);
    Add([this, tries] { CloseWhatStaysOpen(tries + 1); });
    if (cx::cxPopupWindowCount() > 0) {
        QWidget* to = KeyWidget();
        if (!to)
            to = cx::cxPopupWindow(cx::cxPopupWindowCount() - 1)->Peer();
        QTest::sendKeyEvent(QTest::Click, to, Qt::Key_Escape, QString(), Qt::NoModifier);
    } else if (QDialog* dialog = TopQtDialog()) {
        dialog->reject();
    } else if (TCustomForm* modal = ModalForm()) {
        // A form whose focused editor holds text that does not validate refuses to close; a
        // user presses Esc in it first to have the old value back.
        if (tries % 2 == 0) {
            if (QWidget* to = KeyWidget())
                QTest::sendKeyEvent(QTest::Click, to, Qt::Key_Escape, QStringLiteral("\x1b"), Qt::NoModifier);
        } else {
            modal->SetModalResult(mrCancel);
        }
    } else if (HWND capture = ::GetCapture()) {
        // A mode a control runs in a loop of its own while it holds the mouse (panning after
        // a middle click) lasts until the next click or Esc; a user presses Esc. A capture
        // that Esc does not end stays, and is told as something left open.
        QWidget* to = KeyWidget();
        if (TWinControl* c = FindControl(capture); !to && c)
            to = c->Peer();
        if (to)
            QTest::sendKeyEvent(QTest::Click, to, Qt::Key_Escape, QStringLiteral("\x1b"), Qt::NoModifier);
    } else if (depth_ > 1 || vcl::LookingAhead() || vcl::PendingMessageCount() > 0) {
        // The program has not finished with the hand's last input: this look runs inside its
        // handling (a tick of the hand fired while a handler read the queue ahead), or the
        // queue still holds some of it (the characters of a key). A character typed into the
        // grid, handled after this look, opens the editor and drops its list; so nothing is over
        // until the input is, and the next look closes what it opened.
    } else {
        done_ = true;
        hand_.stop();
        steps_.clear();
    }
}

// A sequence past its time stops acting and closes what it left open; one that cannot is a hang.
void Monkey::Watch()
{
    const qint64 ms = clock_.elapsed();
    if (!finishing_ && ms > deadlineMs_) {
        Note("deadline passed after " + std::to_string(played_) + " actions");
        played_ = actions_;
        steps_.clear();
        Finish();
    }
    if (!done_ && ms > deadlineMs_ + 20000) {
        Note("hung: still not closed 20 s after the deadline");
        hung_ = true;
        done_ = true;
        hand_.stop();
    }
}

// ---- what the hand acts on ---------------------------------------------------------------------

QWidget* Monkey::KeyWidget()
{
    if (QWidget* w = FocusedWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return nullptr;
}

QWidget* Monkey::PickWindow()
{
    std::vector<QWidget*> windows;
    for (QWidget* w : testwindows::TopLevelsInOrder())
        if (w->isVisible() && w->width() > 1 && w->height() > 1)
            windows.push_back(w);
    const int r = Below(100);
    if (windows.empty())
        return nullptr;
    if (cx::cxPopupWindowCount() > 0 && r < 35) {
        QWidget* popup = cx::cxPopupWindow(cx::cxPopupWindowCount() - 1)->Peer();
        if (popup && popup->isVisible())
            return popup;
    }
    if (QWidget* active = QApplication::activeWindow(); active && r < 80)
        return active;
    return OneOf(windows);
}

QPoint Monkey::PickPoint(QWidget* window)
{
    const int r = Below(100);
    const QRect all = window->rect();
    // On one of the editor's buttons (its own, or the one open in its grid).
    if (r < 15 && control_) {
        auto* edit = dynamic_cast<cx::TcxCustomEdit*>(s_->control);
        if (auto* grid = dynamic_cast<cx::TcxCustomVerticalGrid*>(s_->control))
            edit = grid->GetInplaceEditor();
        if (edit && edit->HandleAllocated() && edit->EditViewInfo() && !edit->EditViewInfo()->ButtonsInfo.empty()) {
            const auto& buttons = edit->EditViewInfo()->ButtonsInfo;
            const TRect b = buttons[std::size_t(Below(int(buttons.size())))]->Bounds;
            const TPoint screen = edit->ClientToScreen({b.Left + Below(std::max(1, b.Right - b.Left)), b.Top + Below(std::max(1, b.Bottom - b.Top))});
            const QPoint p = window->mapFromGlobal(QPoint(screen.X, screen.Y));
            if (all.contains(p))
                return p;
        }
    }
    // In one of the window's widgets (the controls, their parts, a dialog's fields).
    if (r < 60) {
        std::vector<QWidget*> parts;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->width() > 0 && w->height() > 0)
                parts.push_back(w);
        if (!parts.empty()) {
            QWidget* w = OneOf(parts);
            // One draw a statement: a call's arguments are evaluated in no set order.
            const int x = Below(w->width());
            const int y = Below(w->height());
            const QPoint p = w->mapTo(window, QPoint(x, y));
            if (all.contains(p))
                return p;
        }
    }
    return {Below(std::max(1, all.width())), Below(std::max(1, all.height()))};
}

std::pair<QWidget*, QPoint> Monkey::Under(QWidget* window, QPoint p)
{
    QWidget* w = window->childAt(p);
    if (!w)
        w = window;
    return {w, w->mapFrom(window, p)};
}

// ---- actions -----------------------------------------------------------------------------------

void Monkey::SendKey(Qt::Key key, Qt::KeyboardModifiers mods, const QString& text)
{
    if (QWidget* w = KeyWidget())
        QTest::sendKeyEvent(QTest::Click, w, key, text, mods);
}

void Monkey::KeyAction()
{
    const int r = Below(100);
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text;
    std::string name;
    if (r < 25) {
        const char c = char('a' + Below(26));
        const bool upper = Chance(20);
        key = Qt::Key(Qt::Key_A + (c - 'a'));
        mods = upper ? Qt::ShiftModifier : Qt::NoModifier;
        text = QString(QChar(upper ? c - 'a' + 'A' : c));
        name = text.toStdString();
    } else if (r < 35) {
        const int d = Below(10);
        key = Qt::Key(Qt::Key_0 + d);
        text = QString::number(d);
        name = text.toStdString();
    } else if (r < 60) {
        const KeyDef& k = OneOf(navigation);
        key = k.key;
        const int m = Below(10);
        mods = m < 6 ? Qt::NoModifier : m < 8 ? Qt::ShiftModifier : m < 9 ? Qt::ControlModifier : Qt::AltModifier;
        name = ModsOf(mods) + k.name;
    } else if (r < 82) {
        const KeyDef& k = OneOf(special);
        key = k.key;
        text = QString::fromLatin1(k.text);
        name = k.name;
    } else {
        const Combo& c = OneOf(combos);
        key = c.key;
        mods = c.mods;
        name = c.name;
    }
    Act("#" + std::to_string(played_) + " key " + name);
    Add([this, key, mods, text] { SendKey(key, mods, text); });
}

void Monkey::TextAction()
{
    static const std::vector<QString> texts = {QStringLiteral("12"), QStringLiteral("ab"), QStringLiteral("-"),
                                               QStringLiteral("5s"), QStringLiteral("0"),  QStringLiteral("http://a.example"),
                                               QStringLiteral("99999999"), QStringLiteral("电表"), QStringLiteral("a b")};
    const QString text = OneOf(texts);
    Act("#" + std::to_string(played_) + " type '" + text.toStdString() + "'");
    for (QChar c : text)
        Add([this, c] { SendKey(Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)); });
}

void Monkey::InputMethodAction()
{
    const auto preedit = [this](const QString& text) {
        Add([text] {
            if (QWidget* w = QApplication::focusWidget()) {
                QInputMethodEvent e(text, {});
                QCoreApplication::sendEvent(w, &e);
            }
        });
    };
    const auto commit = [this](const QString& text) {
        Add([text] {
            if (QWidget* w = QApplication::focusWidget()) {
                QInputMethodEvent e;
                e.setCommitString(text);
                QCoreApplication::sendEvent(w, &e);
            }
        });
    };
    const int r = Below(5);
    std::string how;
    switch (r) {
    case 0:
        how = "preedit 'd', change 'di', commit '电'";
        preedit(QStringLiteral("d"));
        preedit(QStringLiteral("di"));
        commit(QStringLiteral("电"));
        break;
    case 1:
        how = "preedit 'b', cancel";
        preedit(QStringLiteral("b"));
        preedit(QString());
        break;
    case 2:
        how = "lone Shift, commit '表'";
        Add([] {
            if (QWidget* w = KeyWidget()) {
                QTest::sendKeyEvent(QTest::Press, w, Qt::Key_Shift, QString(), Qt::ShiftModifier);
                if (QWidget* again = KeyWidget())
                    QTest::sendKeyEvent(QTest::Release, again, Qt::Key_Shift, QString(), Qt::NoModifier);
            }
        });
        commit(QStringLiteral("表"));
        break;
    case 3:
        how = "commit '电表'";
        commit(QStringLiteral("电表"));
        break;
    default:
        how = "preedit 'x', Esc, commit '12'";
        preedit(QStringLiteral("x"));
        Add([this] { SendKey(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")); });
        commit(QStringLiteral("12"));
        break;
    }
    Act("#" + std::to_string(played_) + " ime " + how);
}

void Monkey::SendMouse(QEvent::Type type, QPointer<QWidget> window, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    if (!window || !window->isVisible())
        window = QApplication::activeWindow();
    if (!window)
        for (QWidget* w : testwindows::TopLevelsInOrder())
            if (w->isVisible())
                window = w;
    if (!window)
        return;
    const QPoint global = window->mapToGlobal(p);
    // A held button's moves and release go where it went down, as the window system grabs the
    // mouse for the window pressed.
    QWidget* target = (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) && held_ != Qt::NoButton && pressed_
                          ? pressed_.data()
                          : Under(window, p).first;

    const QPoint local = target->mapFromGlobal(global);
    switch (type) {
    case QEvent::MouseButtonPress:
        pressed_ = target;
        held_ = button;
        QTest::mousePress(target, button, mods, local);
        break;
    case QEvent::MouseButtonRelease:
        held_ = Qt::NoButton;
        pressed_ = nullptr;
        QTest::mouseRelease(target, button, mods, local);
        break;
    case QEvent::MouseButtonDblClick:
        pressed_ = target;
        held_ = button;
        QTest::mouseDClick(target, button, mods, local);
        break;
    default:
        QTest::mouseMove(target, local);
        break;
    }
}

void Monkey::MouseAction()
{
    QPointer<QWidget> window = PickWindow();
    if (!window)
        return;
    const QPoint p = PickPoint(window);
    const int b = Below(100);
    const Qt::MouseButton button = b < 65 ? Qt::LeftButton : b < 85 ? Qt::RightButton : Qt::MiddleButton;
    const int m = Below(20);
    const Qt::KeyboardModifiers mods = m < 17 ? Qt::NoModifier : m == 17 ? Qt::ShiftModifier : m == 18 ? Qt::ControlModifier : Qt::AltModifier;
    const int kind = Below(100);
    const char* const buttonName = button == Qt::LeftButton ? "L" : button == Qt::RightButton ? "R" : "M";
    if (kind < 70) {
        Act("#" + std::to_string(played_) + " click " + ModsOf(mods) + buttonName + " " + Where(window, p));
        Add([this, window, p, button, mods] { SendMouse(QEvent::MouseButtonPress, window, p, button, mods); });
        Add([this, window, p, button, mods] { SendMouse(QEvent::MouseButtonRelease, window, p, button, mods); });
    } else if (kind < 88) {
        // As the window system gives it: a press and a release, then the second press (the
        // double click) and its release.
        Act("#" + std::to_string(played_) + " double click " + ModsOf(mods) + buttonName + " " + Where(window, p));
        Add([this, window, p, button, mods] { SendMouse(QEvent::MouseButtonPress, window, p, button, mods); });
        Add([this, window, p, button, mods] { SendMouse(QEvent::MouseButtonRelease, window, p, button, mods); });
        Add([this, window, p, button, mods] { SendMouse(QEvent::MouseButtonDblClick, window, p, button, mods); });
        Add([this, window, p, button, mods] { SendMouse(QEvent::MouseButtonRelease, window, p, button, mods); });
    } else {
        const int ms = 50 + Below(700);
        Act("#" + std::to_string(played_) + " hold " + buttonName + " " + Where(window, p) + " " + std::to_string(ms) + " ms");
        Add([this, window, p, button, mods] { SendMouse(QEvent::MouseButtonPress, window, p, button, mods); });
        Wait(ms);
        Add([this, window, p, button, mods] { SendMouse(QEvent::MouseButtonRelease, window, p, button, mods); });
    }
}

void Monkey::DragAction()
{
    QPointer<QWidget> window = PickWindow();
    if (!window)
        return;
    const QPoint a = PickPoint(window);
    // The hand may end past the window's edge.
    QPoint b = PickPoint(window);
    if (Chance(25)) {
        const int dx = Below(120) - 60;
        const int dy = Below(120) - 60;
        b += QPoint(dx, dy);
    }
    const int moves = 2 + Below(5);
    const Qt::MouseButton button = Chance(85) ? Qt::LeftButton : Qt::RightButton;
    Act("#" + std::to_string(played_) + " drag " + (button == Qt::LeftButton ? "L " : "R ") + Where(window, a) + " -> (" +
         std::to_string(b.x()) + "," + std::to_string(b.y()) + ") in " + std::to_string(moves) + " moves");
    Add([this, window, a, button] { SendMouse(QEvent::MouseButtonPress, window, a, button, Qt::NoModifier); });
    for (int i = 1; i <= moves; ++i) {
        const QPoint at = a + (b - a) * i / moves;
        // Each move an event of its own, as a hand's: a control waiting in a loop of its own for
        // the pointer to leave its drag square sees one at a time.
        Wait(20 + Below(40));
        Add([this, window, at] { SendMouse(QEvent::MouseMove, window, at, Qt::NoButton, Qt::NoModifier); });
    }
    Add([this, window, b, button] { SendMouse(QEvent::MouseButtonRelease, window, b, button, Qt::NoModifier); });
}

void Monkey::WheelAction()
{
    QPointer<QWidget> window = PickWindow();
    if (!window)
        return;
    const QPoint p = PickPoint(window);
    static const std::vector<int> deltas = {30, 120, 240, -30, -120, -240};
    const int delta = OneOf(deltas);
    const Qt::KeyboardModifiers mods = Chance(15) ? (Chance(50) ? Qt::ControlModifier : Qt::ShiftModifier) : Qt::NoModifier;
    Act("#" + std::to_string(played_) + " wheel " + ModsOf(mods) + std::to_string(delta) + " " + Where(window, p));
    Add([window, p, delta, mods] {
        if (!window || !window->isVisible())
            return;
        const auto [w, local] = Under(window, p);
        QWheelEvent wheel(QPointF(local), QPointF(w->mapToGlobal(local)), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(w, &wheel);
    });
}

void Monkey::HoverAction()
{
    QPointer<QWidget> window = PickWindow();
    if (!window)
        return;
    const int moves = 1 + Below(4);
    Act("#" + std::to_string(played_) + " hover " + NameOf(window) + " " + std::to_string(moves) + " moves");
    for (int i = 0; i < moves; ++i) {
        const QPoint p = PickPoint(window);
        Add([this, window, p] { SendMouse(QEvent::MouseMove, window, p, Qt::NoButton, Qt::NoModifier); });
        Wait(5 + Below(30));
    }
}

void Monkey::FocusElsewhereAction()
{
    const int ms = 10 + Below(200);
    // Under a modal window no other of the program's windows takes the activation: the program
    // loses it to another program's.
    if (ModalForm() || QApplication::activeModalWidget() || Chance(40)) {
        Act("#" + std::to_string(played_) + " another program active for " + std::to_string(ms) + " ms");
        Add([] { ApplicationStateFromWindowSystem(false); });
        Wait(ms);
        Add([] { ApplicationStateFromWindowSystem(true); });
        return;
    }
    Act("#" + std::to_string(played_) + " another window active for " + std::to_string(ms) + " ms");
    auto back = std::make_shared<QPointer<QWidget>>();
    Add([this, back] {
        *back = QApplication::activeWindow();
        if (!elsewhere_) {
            elsewhere_ = new TForm(nullptr);
            elsewhere_->SetBounds(600, 400, 200, 120);
            elsewhere_->SetCaption("别处");
        }
        elsewhere_->Show();
        elsewhere_->Peer()->activateWindow();
        QApplication::setActiveWindow(elsewhere_->Peer());
    });
    Wait(ms);
    Add([back] {
        if (QWidget* w = back->data(); w && w->isVisible()) {
            w->activateWindow();
            QApplication::setActiveWindow(w);
        }
    });
}

void Monkey::ClipboardAction()
{
    static const std::vector<QString> texts = {QStringLiteral("12"), QStringLiteral("电表"), QStringLiteral("ab\r\ncd"), QString(),
                                               QStringLiteral("-5"), QString(300, QChar('x'))};
    if (Chance(20)) {
        Act("#" + std::to_string(played_) + " clipboard: a picture");
        Add([] { PictureOnClipboard(); });
        return;
    }
    const QString text = OneOf(texts);
    Act("#" + std::to_string(played_) + " clipboard: '" + text.left(12).toStdString() + "'");
    Add([text] { QApplication::clipboard()->setText(text); });
}

void Monkey::WindowSystemAction()
{
    const bool resize = Chance(50);
    const int dw = Below(61) - 30, dh = Below(61) - 30;
    Act("#" + std::to_string(played_) + (resize ? " window resized by " + std::to_string(dw) + "," + std::to_string(dh) : " windows repainted"));
    Add([resize, dw, dh] {
        QWidget* w = QApplication::activeWindow();
        if (!w)
            return;
        if (resize) {
            w->resize(std::max(40, w->width() + dw), std::max(40, w->height() + dh));
            return;
        }
        QList<QPointer<QWidget>> all;
        for (QWidget* c : w->findChildren<QWidget*>())
            all.push_back(c);
        w->repaint();
        for (const QPointer<QWidget>& c : all)
            if (c && c->isVisible())
                c->repaint();
    });
}

void Monkey::UnwindAction()
{
    const int r = Below(3);
    Act("#" + std::to_string(played_) + (r == 0 ? " key Esc (unwinding)" : r == 1 ? " key Enter (unwinding)" : " close the top modal window"));
    if (r == 0)
        Add([this] { SendKey(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")); });
    else if (r == 1)
        Add([this] { SendKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); });
    else
        Add([this] {
            if (QDialog* dialog = TopQtDialog())
                dialog->reject();
            else if (TCustomForm* modal = ModalForm())
                modal->SetModalResult(mrCancel);
        });
}

// ---- the handlers ------------------------------------------------------------------------------

void Monkey::Called(std::size_t event)
{
    ++calls_[event];
    if (done_)
        return;
    for (Trap& trap : traps_)
        if (!trap.sprung && trap.event == event && calls_[event] == trap.nth) {
            trap.sprung = true;
            ++sprung_;
            Spring(trap);
            return;
        }
}

TControl* Monkey::Grid()
{
    if (!control_)
        return nullptr;
    for (TControl* c = s_->control; c; c = c->Parent())
        if (dynamic_cast<cx::TcxCustomVerticalGrid*>(c))
            return c;
    return nullptr;
}

TControl* Monkey::Sibling()
{
    if (!control_)
        return nullptr;
    TCustomForm* form = GetParentForm(s_->control);
    if (!form)
        return nullptr;
    std::vector<TControl*> siblings;
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl* c = form->Controls(i);
        bool holds = false;
        for (TControl* up = s_->control; up && !holds; up = up->Parent())
            holds = up == c;
        if (!holds)
            siblings.push_back(c);
    }
    return siblings.empty() ? nullptr : OneOf(siblings);
}

void Monkey::Spring(const Trap& trap)
{
    std::string what = EffectName(trap.effect);
    TControl* victim = nullptr;
    switch (trap.effect) {
    case Effect::FreeControl: victim = control_ ? s_->control : nullptr; break;
    case Effect::FreeGrid: victim = Grid(); break;
    case Effect::FreeSibling: victim = Sibling(); break;
    case Effect::FreeForm:
        if (freeForm_) {
            Note("   " + events_[trap.event].second->Key() + " " + what);
            freeForm_();
            return;
        }
        victim = control_ ? GetParentForm(s_->control) : nullptr;
        break;
    case Effect::ModalBox:
        Note("   " + events_[trap.event].second->Key() + " " + what);
        ShowModalBox();
        return;
    }
    Note("   " + events_[trap.event].second->Key() + " " + what + (victim ? " (" + victim->ClassName() + ")" : " (none left)"));
    if (victim)
        victim->Free();
}

void Monkey::ShowModalBox()
{
    // A handler that shows boxes inside its own box's loop would stack them for ever.
    if (reading_)
        return;
    TForm* box = CreateMessageDialog("电表已断开", mtInformation, TMsgDlgButtons{mbOK, mbCancel});
    const vcl::Alive alive(box);
    // The user reads it while the hand plays a few actions, then closes it as the hand's next
    // action (CloseTheBox). Counted in actions, never in time: the box stands over the same steps
    // on every run, however fast the machine plays them.
    const int actions = Below(6);
    const bool byKey = Chance(70);
    const Qt::Key key = Chance(50) ? Qt::Key_Return : Qt::Key_Escape;
    reading_ = Reading{alive, box, played_ + actions, byKey, key};
    // The hand answers the box; this only stands watch over the run (and ends it, failing, when
    // the hand never does).
    testmodal::TModalAnswer answer("the hand's message box");
    answer.WhenShown().Then([] {}, [alive, box] { return !alive || box->ModalResult() != mrNone; }).MayEndFirst();
    ShowMessageDialog(box);
    reading_.reset();
}

// The user closes the box they read: a key, else a click on its close button (its modal result),
// as the window system's close does; a key the box did not take, the close button.
void Monkey::CloseTheBox()
{
    Reading& r = *reading_;
    r.closing = true;
    Act("#" + std::to_string(played_) + " the box read: " + (r.byKey ? (r.key == Qt::Key_Return ? "Enter" : "Esc") : "its close button"));
    Add([alive = r.alive, box = r.box, byKey = r.byKey, key = r.key] {
        if (!alive)
            return;
        QWidget* w = QApplication::focusWidget();
        if (byKey && w && box->Peer()->isAncestorOf(w))
            QTest::sendKeyEvent(QTest::Click, w, key, key == Qt::Key_Return ? QStringLiteral("\r") : QStringLiteral("\x1b"), Qt::NoModifier);
        else
            box->SetModalResult(mrCancel);
    });
    Add([alive = r.alive, box = r.box] {
        if (alive && box->Visible() && box->ModalResult() == mrNone)
            box->SetModalResult(mrCancel);
    });
}

} // namespace lifetime
