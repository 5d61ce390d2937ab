#include "tree/FakeTree.h"
#include "tree/KeyTargets.h"

#include <gtest/gtest.h>

#include <string>
#include "tests/common/TestPaths.h"

namespace {

tree::fs::path ProjectRoot() { return tree::fs::path(testpaths::TestsDir()).parent_path(); }

} // namespace

TEST(KeyTargets, NoTestTypesAtAnUncheckedFocus)
{
    std::string text;
    for (const std::string& p : tree::RawKeyTargets(ProjectRoot()))
        text += p + "\n";
    EXPECT_TRUE(text.empty()) << "a key sent to whatever has the focus, unchecked (no focus stops the program on "
                                 "Qt's assertion): type with testkeys::Key, Keys, Send or Target "
                                 "(tests/common/FocusKeys.h), or at a widget the test names:\n"
                              << text;
}

// Which calls of a small file the check finds.
TEST(KeyTargets, FindsAKeySentToTheFocusOfTheMoment)
{
    struct Case {
        const char* code;
        bool found;
    } cases[] = {
        {"QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);", true},
        {"QTest::keyClicks(qApp->focusWidget(), \"ab\");", true},
        {"QTest::keyClick(\n    QApplication::focusWidget() ? QApplication::focusWidget() : &d,\n    Qt::Key_Return);", true},
        {"QTest::sendKeyEvent(QTest::Click, dialog->focusWidget(), Qt::Key_A, QString(), Qt::NoModifier);", true},
        {"QTest::keyEvent(QTest::Press, QApplication::focusWidget(), Qt::Key_A);", true},
        // A widget the test names, a checked helper, the focus only looked at.
        {"QTest::keyClick(edit->Peer(), Qt::Key_A);", false},
        {"QTest::keyClick(testkeys::Focus(), Qt::Key_A);", false},
        {"QTest::sendKeyEvent(QTest::Click, w, Qt::Key_A, QString(), Qt::NoModifier);", false},
        {"EXPECT_EQ(QApplication::focusWidget(), box); QTest::keyClick(box, Qt::Key_A);", false},
        {"QTest::mouseClick(QApplication::focusWidget(), Qt::LeftButton);", false},
        {"QTest::keyClick(myfocusWidget(), Qt::Key_A);", false},
        // In a comment, a text or left out by #if 0.
        {"// QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);\n", false},
        {"const char* s = \"QTest::keyClick(QApplication::focusWidget(), Qt::Key_A)\";", false},
        {"#if 0\nQTest::keyClick(QApplication::focusWidget(), Qt::Key_A);\n#endif\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree::RawKeyTargetsIn({"tests/toolkit/ATest.cpp", c.code}).size(), c.found ? 1u : 0u) << c.code;

    // On a tree: the message names the file, the line and the call; the checking helper is left out.
    FakeTree t;
    t.Write("tests/console/BoxTest.cpp", "void F()\n{\n    QTest::keyClick(QApplication::focusWidget(),\n"
                                         "                    Qt::Key_Return);\n}\n");
    t.Write("tests/common/FocusKeys.h", "QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);\n");
    const auto found = tree::RawKeyTargets(t.Root());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], "tests/console/BoxTest.cpp:3: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return)");
}

// Other spellings of a key at the focus of the moment, unchecked, each stopping the program on
// Qt's assertion when nothing has the focus: the focus kept in a variable and typed into
// unchecked, the focused window (Qt's window overload looks for none either), and a null widget,
// which Qt's test library takes as "the focus widget".
TEST(KeyTargets, FindsTheFocusOfTheMomentByEverySpelling)
{
    const char* cases[] = {
        "QWidget* f = QApplication::focusWidget();\nQTest::keyClick(f, Qt::Key_A);",
        "QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_A);",
        "QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);",
    };
    for (const char* code : cases)
        EXPECT_EQ(tree::RawKeyTargetsIn({"tests/toolkit/ATest.cpp", code}).size(), 1u) << code;
}
