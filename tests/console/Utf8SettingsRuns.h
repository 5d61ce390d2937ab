#pragma once
// What the runs of the settings tests share: a window started as the ordinary user on a settings
// file it may not write, in a folder that takes no file, and the composer's list written during a
// run (the composer opened by "组命令帧", a meter added to its list, and the composer closed).
#include "MainWindowHarness.h"
#include "ProgramRun.h"
#include "console/FFrmOrd.h"
#include "tests/common/Waits.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

// The harness's window created as the ordinary user on a settings file holding `written`,
// read-only in a read-only folder of its own, `folder` (the harness's folder, where the logs go,
// open to everyone).
inline void CreateOnAClosedFile(MainWindowHarness& h, const std::string& written, std::string& folder)
{
    folder = h.dir.path().toStdString() + "/settings";
    std::filesystem::create_directory(folder);
    h.iniPath = folder + "/ammerlin.INI";
    std::ofstream(h.iniPath, std::ios::binary) << written;
    ::chmod(h.dir.path().toUtf8().constData(), 0777);
    ::chmod(h.iniPath.c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
    TOrdinaryFileRights user;
    ASSERT_TRUE(user.Binding());
    h.Create();
}

// The meter 000000000022 added by "增加" in the composer "组命令帧" opens, which is then closed; a
// write that fails is told in the harness's list of boxes, not in a modal box nobody answers.
inline void AddAMeterInTheComposer(MainWindowHarness& h)
{
    TFrmMain& w = h.Shown();
    QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);  // "组命令帧"
    ASSERT_TRUE(SpinUntil([&] { return w.Composer->isVisible(); }));
    w.Composer->EditBh->setFocus();
    w.Composer->EditBh->selectAll();
    QTest::keyClicks(w.Composer->EditBh, QStringLiteral("000000000022"));
    QTest::mouseClick(w.Composer->BitBtnMeterAdd, Qt::LeftButton);  // "增加"
    w.Composer->OnMessage = [&h](const std::string& text) { h.messages.push_back(text); };
    w.Composer->close();
}
