// The composer's section of the settings as the operator meets it through the main window: its
// list of meters survives the program's close, a composer never opened writes nothing, and a box
// about it stands over the window the operator works in, titled with the program's title.
#include "BoxWatch.h"
#include "MainWindowHarness.h"
#include "console/FFrmOrd.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"
#include "tests/common/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Clicks a tool button whose menu pops up and, in the menu, the item of that caption.
void ChooseFromMenu(QToolButton* button, const QString& item)
{
    bool chosen = false;
    const auto menu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    testmodal::TModalAnswer answer("the button's menu");
    answer
        .Loop([menu] { return menu() != nullptr; },
              [menu] {
                  if (QMenu* m = menu())
                      m->close();
              })
        .Then([&] {
            QMenu* m = menu();
            for (QAction* action : m->actions()) {
                if (action->text() == item) {
                    chosen = true;
                    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(action).center());
                    return;
                }
            }
            m->close();   // no such item: the assertion below says so
        });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return chosen && !QApplication::activePopupWidget(); })) << "no item " << item.toStdString();
}

// The window shown and active, as after the operator clicked into it.
void Activate(QWidget* window)
{
    window->activateWindow();
    // (isActiveWindow() holds for a main window while its dialog is active: ask the application.)
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == window; }));
}

// A main window in the white-list test (it offers "组命令帧"), shown.
TFrmMain& WhiteListWindow(MainWindowHarness& h)
{
    h.CreateWith("测试类型=2\r\n");
    return h.Shown();
}

TFrmSend& OpenComposer(TFrmMain& w)
{
    QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);  // "组命令帧"
    EXPECT_TRUE(SpinUntil([&] { return w.Composer->isVisible(); }));
    return *w.Composer;
}

void AddMeter(TFrmSend& composer, const char* address)
{
    composer.EditBh->setFocus();
    composer.EditBh->selectAll();
    QTest::keyClicks(composer.EditBh, QString::fromLatin1(address));
    QTest::mouseClick(composer.BitBtnMeterAdd, Qt::LeftButton);  // "增加"
}

// Closing the program with the composer open keeps its list of meters, as closing the composer
// first does: the next start shows it again.
TEST(ComposerSection, ClosingTheProgramWithTheComposerOpenKeepsItsList)
{
    MainWindowHarness h(TMeterTime{}, false);
    TFrmMain& w = WhiteListWindow(h);
    TFrmSend& composer = OpenComposer(w);
    AddMeter(composer, "000000000011");
    AddMeter(composer, "000000000022");
    QTest::mouseClick(composer.BitBtn2, Qt::LeftButton);  // "确认": the composer stays open
    ASSERT_TRUE(composer.isVisible());
    w.close();
    EXPECT_TRUE(h.messages.empty()) << h.messages.front();

    const rtl::TIniFile ini(h.iniPath);
    EXPECT_EQ(ini.ReadInteger("命令帧信息", "电表数量", -1), 2);
    EXPECT_EQ(ini.ReadString("命令帧信息", "通信表号1", ""), "000000000011");
    EXPECT_EQ(ini.ReadString("命令帧信息", "通信表号2", ""), "000000000022");

    h.window.reset();
    h.Create();
    TFrmSend& again = OpenComposer(h.Shown());
    ASSERT_GE(again.StringGrid1->rowCount(), 2);
    EXPECT_EQ(again.StringGrid1->item(0, 0)->text(), QStringLiteral("000000000011"));
    EXPECT_EQ(again.StringGrid1->item(1, 0)->text(), QStringLiteral("000000000022"));
}

// Where the settings cannot be written (here a folder stands in the file's place): choosing a
// test mode closes the composer, which was never opened and has nothing to write, so no box
// pops up; once the operator opened it and typed a meter, its close says what was not kept, in
// a box over the main window where the mode was chosen, titled with the program's title.
TEST(ComposerSection, AModeChoiceWritesOnlyAComposerThatWasOpened)
{
    MainWindowHarness h(TMeterTime{}, false);
    std::filesystem::create_directory(h.iniPath);
    h.Create();
    TFrmMain& w = h.Shown();
    Activate(&w);
    {
        TBoxWatch boxes;
        ChooseFromMenu(w.TbtnPara, QStringLiteral("白名单测试"));
        ASSERT_TRUE(w.TmiModes[1]->isChecked());
        Settle();
        ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].Title << ": " << boxes.Boxes()[0].Text;
    }
    TFrmSend& composer = OpenComposer(w);
    Activate(&composer);
    AddMeter(composer, "000000000011");
    // The operator goes back to the main window and chooses a mode there.
    Activate(&w);
    TBoxWatch boxes;
    ChooseFromMenu(w.TbtnPara, QStringLiteral("黑名单测试"));
    EXPECT_FALSE(composer.isVisible());
    ASSERT_TRUE(SpinUntil([&] { return !boxes.Boxes().empty(); }));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const TBoxWatch::TBox& box = boxes.Boxes()[0];
    EXPECT_EQ(box.Title, "Ammerlin");
    EXPECT_EQ(box.Text.rfind("设置文件" + h.iniPath + "无法写入:这是一个文件夹", 0), 0u) << box.Text;
    EXPECT_EQ(box.Owner, &w) << (box.Owner ? box.Owner->metaObject()->className() + std::string(" ") +
                                                 box.Owner->windowTitle().toStdString()
                                           : std::string("none"));
    EXPECT_LE(std::abs(box.Frame.center().x() - box.OwnerFrame.center().x()), 20) << "box not centred over the window";
    EXPECT_LE(std::abs(box.Frame.center().y() - box.OwnerFrame.center().y()), 20) << "box not centred over the window";
}

// Closing the program with the composer open where nothing can be kept: one box says why, not
// one for the composer and another for the window.
TEST(ComposerSection, WhatCouldNotBeKeptAtCloseIsToldOnce)
{
    MainWindowHarness h(TMeterTime{}, false);
    std::filesystem::create_directory(h.iniPath);
    h.Create();
    TFrmMain& w = h.Shown();
    ChooseFromMenu(w.TbtnPara, QStringLiteral("白名单测试"));
    OpenComposer(w);
    TBoxWatch boxes;
    w.close();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].Text;
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].rfind("设置文件" + h.iniPath + "无法写入:这是一个文件夹", 0), 0u) << h.errors[0];
}

// Two consoles on one settings file: the first one's operator adds a meter to the composer's list
// and closes the composer; the second console's composer, opened but left as it was, is then
// closed by each road that writes it. The first one's list stands: a list nobody changed is not
// written back over what another console wrote meanwhile.
TEST(ComposerSection, AListNobodyChangedLeavesWhatAnotherConsoleWrote)
{
    struct TRoad {
        const char* Name;
        std::function<void(MainWindowHarness&)> Close;
    };
    const TRoad roads[] = {
        {"closing the composer", [](MainWindowHarness& h) { h.window->Composer->close(); }},
        {"closing the program", [](MainWindowHarness& h) { h.Close(); }},
        {"the writing at a signal", [](MainWindowHarness& h) { EXPECT_TRUE(h.window->KeepSettings().empty()); }},
    };
    for (const TRoad& road : roads) {
        SCOPED_TRACE(road.Name);
        MainWindowHarness first(TMeterTime{}, false), second(TMeterTime{}, false);
        second.iniPath = first.iniPath;
        std::ofstream(first.iniPath, std::ios::binary)
            << rtl::Utf8ToGbk("[系统]\r\n测试类型=2\r\n[命令帧信息]\r\n电表数量=1\r\n通信表号1=000000000011\r\n"
                              "抄读表号1=000000000011\r\n");
        first.Create();
        second.Create();
        TFrmSend& theirs = OpenComposer(first.Shown());
        AddMeter(theirs, "000000000022");
        theirs.close();
        ASSERT_EQ(rtl::TIniFile(first.iniPath).ReadInteger("命令帧信息", "电表数量", -1), 2);

        TFrmSend& mine = OpenComposer(second.Shown());
        ASSERT_EQ(mine.StringGrid1->item(0, 0)->text(), QStringLiteral("000000000011"));
        road.Close(second);
        const rtl::TIniFile kept(first.iniPath);
        EXPECT_EQ(kept.ReadInteger("命令帧信息", "电表数量", -1), 2);
        EXPECT_EQ(kept.ReadString("命令帧信息", "通信表号2", ""), "000000000022");
        EXPECT_TRUE(second.messages.empty()) << second.messages.front();
    }
}

} // namespace
