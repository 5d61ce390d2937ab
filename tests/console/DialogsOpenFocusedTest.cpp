// Every dialog of the console opens with a control taking the keys: the one the dialog focuses
// itself, else its first control in tab order, so that typing or an input-method commit needs no
// click first. Each runs modally, as the console runs it: the console's dialog classes, found in
// the sources so that a dialog added later has to join the table, and its message box and file
// dialog (Qt's own classes).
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
#include "console/MessageBox.h"
#include "platform/gdi/Text.h"
#include "tests/common/SourceClasses.h"
#include "tests/platform/vcl/VclTestSupport.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>
#include "tests/common/TestPaths.h"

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
        Settle();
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
    // The dialogs the console makes of Qt's own classes, with the control each chooses itself as
    // it shows: the box's button, the file dialog's file name field.
    struct QtDialog {
        std::function<std::unique_ptr<QDialog>()> make;
        std::function<QWidget*(QDialog*)> chosen;
    };
    std::map<std::string, QtDialog> QtDialogs()
    {
        return {
            {"message box",
             {[] { return MakeMessageBox(nullptr, TMessageKind::Error, QStringLiteral("错误"), QStringLiteral("串口打开失败")); },
              [](QDialog* d) -> QWidget* { return static_cast<QMessageBox*>(d)->defaultButton(); }}},
            {"open-file dialog",
             {[this] { return MakeOpenFileDialog(nullptr, QStringLiteral("*.xls"), dir.path()); },
              [](QDialog* d) -> QWidget* { return d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }}},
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
    const std::filesystem::path console = std::filesystem::path(testpaths::TestsDir()) / ".." / "console";
    EXPECT_EQ(sourceclasses::DerivedFrom(console, {"QDialog"}), checked);
}

TEST_F(DialogsOpenFocused, EachOpensModallyOnAControlThatTakesTheKeys)
{
    std::map<std::string, QtDialog> dialogs = QtDialogs();
    for (const auto& [name, make] : Dialogs())
        dialogs[name] = {make, [](QDialog* d) { return d->focusWidget(); }};   // focused before it shows
    for (const auto& [name, kind] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> dialog = kind.make();
        QWidget* chosen = kind.chosen(dialog.get());
        QWidget* focused = nullptr;
        QWidget* expected = nullptr;
        QString typed;
        bool typedThere = false;
        const testmodal::TModalAnswer answer("the dialog", [&](QWidget* box) {
            ASSERT_EQ(box, dialog.get()) << "another box stands";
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
