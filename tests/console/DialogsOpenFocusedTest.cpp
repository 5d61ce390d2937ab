// Every dialog of the console opens with a control taking the keys: the one the dialog focuses
// itself, else its first control in tab order, so that typing or an input-method commit needs no
// click first. Each runs modally, as the console runs it; the dialogs are found in the sources, so
// a dialog added later has to join the table.
#include "ToolkitUnitsEnvironment.h"
#include "console/FCommSerialPortInfo.h"
#include "console/FDlgAutoBack.h"
#include "console/FDlgCircleNum.h"
#include "console/FDlgComSet.h"
#include "console/FDlgDelayTime.h"
#include "console/FDlgKwhInput.h"
#include "console/FDlgMaxFeiLvNum.h"
#include "console/FDlgSelfBack.h"
#include "console/FDlgSuccesNum.h"
#include "console/FDlgTstRoute.h"
#include "console/FFrmOrd.h"
#include "console/FSelectBw.h"
#include "platform/gdi/Text.h"
#include "tests/common/SourceClasses.h"
#include "tests/platform/vcl/VclTestSupport.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace {

class NoPorts : public TCommSerialPortInfo {
protected:
    std::vector<std::string> Enumerate() const override { return {"/dev/ttyS0"}; }
};

class DialogsOpenFocused : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        gdi::SetFontEngine(gdi::MakeFakeFontEngine());
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        SpinUntil([] { return false; }, 10);
        gdi::SetFontEngine(nullptr);
    }
    std::string Ini() const { return dir.filePath("ammerlin.INI").toStdString(); }
    // Each dialog class of the console, made as the console makes it (settings in a scratch file).
    std::map<std::string, std::function<std::unique_ptr<QDialog>()>> Dialogs()
    {
        return {
            {"TDlgBackNum", [] { return std::make_unique<TDlgBackNum>(); }},
            {"TDlgCircleNum", [] { return std::make_unique<TDlgCircleNum>(); }},
            {"TDlgComSet", [this] { return std::make_unique<TDlgComSet>(nullptr, Ini(), &ports); }},
            {"TDlgDelay", [] { return std::make_unique<TDlgDelay>(); }},
            {"TDlgKwhInput", [this] { return std::make_unique<TDlgKwhInput>(nullptr, Ini()); }},
            {"TDlgMaxFeiLvNum", [this] { return std::make_unique<TDlgMaxFeiLvNum>(nullptr, Ini()); }},
            {"TDlgSelfBack", [] { return std::make_unique<TDlgSelfBack>(); }},
            {"TDlgSucNum", [] { return std::make_unique<TDlgSucNum>(); }},
            {"TDlgTstRoute", [] { return std::make_unique<TDlgTstRoute>(); }},
            {"TFrmSend", [this] { return std::make_unique<TFrmSend>(nullptr, Ini()); }},
            {"TSelectBw", [] { return std::make_unique<TSelectBw>(); }},
        };
    }
    QTemporaryDir dir;
    NoPorts ports;
};

// The first control of the dialog's tab order that takes the focus by Tab.
QWidget* FirstInTabOrder(QWidget* dialog)
{
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
        if (w->window() == dialog && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

TEST_F(DialogsOpenFocused, EveryDialogOfTheConsoleIsChecked)
{
    std::set<std::string> checked;
    for (const auto& [name, make] : Dialogs())
        checked.insert(name);
    const std::filesystem::path console = std::filesystem::path(AMMERLIN_TESTS_DIR) / ".." / "console";
    EXPECT_EQ(sourceclasses::DerivedFrom(console, {"QDialog"}), checked);
}

TEST_F(DialogsOpenFocused, EachOpensModallyOnAControlThatTakesTheKeys)
{
    for (const auto& [name, make] : Dialogs()) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> dialog = make();
        QWidget* chosen = dialog->focusWidget();   // focused by the dialog itself before it shows
        QWidget* focused = nullptr;
        QWidget* expected = nullptr;
        QString typed;
        bool typedThere = false;
        QObject timers;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &timers, [&] {
            if (QApplication::activeModalWidget() != dialog.get() || !dialog->isActiveWindow())
                return;
            poll.stop();
            focused = QApplication::focusWidget();
            expected = chosen ? chosen : FirstInTabOrder(dialog.get());
            // A commit of the input method lands in a focused text field.
            if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
                edit->selectAll();
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("1"));
                QCoreApplication::sendEvent(edit, &commit);
                typed = edit->text();
                typedThere = true;
            }
            dialog->reject();
        });
        poll.start();
        QTimer::singleShot(5000, &timers, [&] { dialog->reject(); });   // never hang
        dialog->exec();
        ASSERT_NE(focused, nullptr);
        // The control itself or, for a control made of several widgets (the delay dialog's
        // grid in its host), the widget inside it that takes the keys.
        ASSERT_NE(expected, nullptr);
        EXPECT_TRUE(focused == expected || expected->isAncestorOf(focused))
            << focused->metaObject()->className() << " instead of " << expected->metaObject()->className();
        if (typedThere) {
            EXPECT_EQ(typed, QStringLiteral("1"));
        }
    }
}

} // namespace
