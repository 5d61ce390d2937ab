// The first key after a window change: the window system gives the keyboard to another window and
// the key press comes right behind its notice, read in the same batch, before Qt has told its
// windows of the change. Qt hands the press to the input method of its focus window as it reads
// it, so the window the keyboard went to must be active by then, its field Qt's focus object. The
// two notices are given to the program's filter of the display's events as Qt reads them; no
// event is delivered between them.
#include "QtApp.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <string>

namespace {

bool ReadAsQtReadsIt(const void* event)
{
    qintptr result = 0;
    return QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"),
                                                                  const_cast<void*>(event), &result);
}

TEST(KeyAfterAWindowChange, FindsTheWindowTheKeyboardWentToActiveUnlessAModalOneBlocksIt)
{
    EnsureQtApp();
    QWidget first, second;
    auto* firstField = new QLineEdit(&first);
    auto* secondField = new QLineEdit(&second);
    first.setGeometry(10, 10, 200, 60);
    second.setGeometry(300, 10, 200, 60);
    first.show();
    second.show();
    secondField->setFocus();
    QWidget modal;
    modal.setWindowModality(Qt::ApplicationModal);

    struct TCase {
        const char* Name;
        std::uint8_t Detail;     // of the focus-in
        bool FocusOutAfter;      // the window lost the keyboard again before the key
        bool Modal;              // a modal window stands
        bool Activated;
    };
    const TCase cases[] = {
        {"the keyboard given to the window", XCB_NOTIFY_DETAIL_NONLINEAR, false, false, true},
        {"a notice only because the pointer is over it", XCB_NOTIFY_DETAIL_POINTER, false, false, false},
        {"the keyboard taken away again", XCB_NOTIFY_DETAIL_NONLINEAR, true, false, false},
        {"a modal window blocks it", XCB_NOTIFY_DETAIL_NONLINEAR, false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Modal) {
            modal.show();
            ASSERT_TRUE(testwait::SpinAtMost([&] { return QGuiApplication::modalWindow() == modal.windowHandle(); },
                                             testwait::kBound));
        }
        QWindow* was = c.Modal ? modal.windowHandle() : first.windowHandle();
        was->requestActivate();
        firstField->setFocus();
        ASSERT_TRUE(testwait::SpinAtMost([&] { return QGuiApplication::focusWindow() == was; }, testwait::kBound))
            << "the first window never became active";

        xcb_focus_in_event_t focus{};
        focus.response_type = XCB_FOCUS_IN;
        focus.detail = c.Detail;
        focus.mode = XCB_NOTIFY_MODE_NORMAL;
        focus.event = static_cast<xcb_window_t>(second.winId());
        EXPECT_FALSE(ReadAsQtReadsIt(&focus));
        if (c.FocusOutAfter) {
            xcb_focus_out_event_t out = focus;
            out.response_type = XCB_FOCUS_OUT;
            EXPECT_FALSE(ReadAsQtReadsIt(&out));
        }
        xcb_key_press_event_t press{};
        press.response_type = XCB_KEY_PRESS;
        press.event = focus.event;
        EXPECT_FALSE(ReadAsQtReadsIt(&press));
        if (c.Activated) {
            EXPECT_EQ(QGuiApplication::focusWindow(), second.windowHandle());
            EXPECT_EQ(QGuiApplication::focusObject(), secondField);
        } else {
            EXPECT_EQ(QGuiApplication::focusWindow(), was);
        }
        if (c.Modal)
            modal.hide();
    }
}

} // namespace
