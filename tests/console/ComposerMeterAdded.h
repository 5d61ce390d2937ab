#pragma once
// The composer's list written during a run, as the settings tests write it: the composer opened
// by "组命令帧", a meter added to its list, and the composer closed.
#include "MainWindowHarness.h"
#include "console/FFrmOrd.h"
#include "tests/common/Waits.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <string>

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
