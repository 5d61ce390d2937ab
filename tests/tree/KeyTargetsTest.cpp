#include "tree/FakeTree.h"
#include "tree/KeyTargets.h"
#include "tree/ProjectTree.h"

#include <gtest/gtest.h>

#include <string>

using treetest::ProjectRoot;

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
// unchecked, the focused window (Qt's window overload looks for none either), a null widget,
// which Qt's test library takes as "the focus widget", the focus object cast to a widget, Qt's
// calls without their namespace, the focus named by a macro, and the platform's focus or active
// form reached through its peer (null too while a window is still opening).
TEST(KeyTargets, FindsTheFocusOfTheMomentByEverySpelling)
{
    const struct {
        const char* code;
        int line;   // of the call found; 0: none is
    } cases[] = {
        {"QWidget* f = QApplication::focusWidget();\nQTest::keyClick(f, Qt::Key_A);", 2},
        {"QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_A);", 1},
        {"QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);", 1},
        {"QTest::keyClick(qobject_cast<QWidget*>(QApplication::focusObject()), Qt::Key_A);", 1},
        {"QTest::keyClick(static_cast<QWidget*>(qApp->focusObject()), Qt::Key_A);", 1},
        {"using namespace QTest;\nvoid F()\n{\n    keyClick(QApplication::focusWidget(), Qt::Key_A);\n}\n", 4},
        {"using namespace QTest;\nvoid F()\n{\n    keyClick(edit, Qt::Key_A);\n    box.keyClick(QApplication::focusWidget());\n}\n", 0},
        {"#define FOCUSED QApplication::focusWidget()\nvoid F()\n{\n    QTest::keyClick(FOCUSED, Qt::Key_A);\n}\n", 4},
        {"#define FOCUSED \\\n    QApplication::focusWidget()\nvoid F()\n{\n    QTest::keyClick(FOCUSED, Qt::Key_A);\n}\n", 5},
        {"#define FOCUSED_BOX box\nvoid F()\n{\n    QTest::keyClick(FOCUSED_BOX, Qt::Key_A);\n}\n", 0},
        {"QTest::sendKeyEvent(QTest::Click, FindControl(GetFocus())->Peer(), Qt::Key_Escape, \"\\x1b\", Qt::NoModifier);", 1},
        {"QTest::keyClick(Screen->ActiveForm()->Peer(), Qt::Key_A);", 1},
        {"TWinControl* f = FindControl(GetFocus());\nQTest::keyClick(f->Peer(), Qt::Key_A);", 2},
        {"QWidget* f = QApplication::focusWidget();\nQTest::keyClick(f->window(), Qt::Key_A);", 2},
        {"TWinControl* f = FindControl(GetFocus());\nASSERT_NE(f, nullptr);\nQTest::keyClick(f->Peer(), Qt::Key_A);", 0},
    };
    for (const auto& c : cases) {
        const auto found = tree::RawKeyTargetsIn({"tests/toolkit/ATest.cpp", c.code});
        ASSERT_EQ(found.size(), c.line ? 1u : 0u) << c.code;
        if (c.line) {
            EXPECT_EQ(found[0].line, c.line) << c.code;
        }
    }
}

// Keys at a window of the moment that Qt's test library also stops the program on when it is
// null: the active modal widget (a box not yet standing) and the active window; and the focus
// handed to a helper of the test that sends the key to the widget it is given.
TEST(KeyTargets, FindsTheActiveWindowAndTheFocusHandedToAHelper)
{
    const char* cases[] = {
        "QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);",
        "QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);",
        ("void KeyIn(QWidget* w, Qt::Key key)\n{\n    QTest::keyClick(w, key);\n}\n"
         "void F()\n{\n    KeyIn(QApplication::focusWidget(), Qt::Key_Return);\n}\n"),
    };
    for (const char* code : cases)
        EXPECT_EQ(tree::RawKeyTargetsIn({"tests/toolkit/ATest.cpp", code}).size(), 1u) << code;
}
