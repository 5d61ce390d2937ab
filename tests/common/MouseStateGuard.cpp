// Every test starts with no mouse button held in Qt's test library's state, whatever the test
// before it left there (tests/common/Mouse.h says why it matters): a test's result does not
// depend on which tests ran before it in its shard. A test that ends with a button held fails, so
// that its gesture is completed. (Listeners hear a test's end last-added first: this one speaks
// before the printer reports the result.)
#include <gtest/gtest.h>

#include <QTest>

namespace {

class TReleaseHeldButtons : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (QTestPrivate::qtestMouseButtons == Qt::NoButton)
            return;
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                      << " ended with a mouse button held in Qt's test library's state (a press or a double click"
                         " without its release): released for the next test";
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TReleaseHeldButtons);
    return true;
}();

}  // namespace
