// Every test starts with no mouse button held in Qt's test library's state, whatever the test
// before it left there (tests/common/Mouse.h says why it matters): a test's result does not
// depend on which tests ran before it in its shard. A test that ends with a button held fails, so
// that its gesture is completed. (Listeners hear a test's end last-added first: this one speaks
// before the printer reports the result.)
//
// Nor with a modifier held in Qt's record of the keyboard: a key the test library sends to a
// widget updates that record on its press only, so Ctrl+Return leaves Ctrl "held" after its
// release, and the next hover (the test library moves the pointer through the window system,
// which stamps the move with that record) comes with Ctrl: an editor's button then does not
// light up and shows no hint. The window system's own key releases put the record right.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

namespace {

class TReleaseHeldButtons : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        ReleaseRecordedModifiers();
        if (QTestPrivate::qtestMouseButtons == Qt::NoButton)
            return;
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                      << " ended with a mouse button held in Qt's test library's state (a press or a double click"
                         " without its release): released for the next test";
    }
    // A release of no key, as the window system sends it: the record takes its modifiers (none),
    // and the focused window, if any, hears a key nobody maps.
    static void ReleaseRecordedModifiers()
    {
        if (!qApp || QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            return;
        qt_handleKeyEvent(nullptr, QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TReleaseHeldButtons);
    return true;
}();

}  // namespace
