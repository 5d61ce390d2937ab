// Values the settings file's code page (GBK) has no letters for, by the roads the probes of the
// write itself do not take: a settings file written in UTF-8 by another editor, converted at start;
// one choice in "串口设置" told to the operator; a hang-up's keeping of the settings after it.
#include "MainWindowHarness.h"
#include "tests/common/ModalAnswer.h"
#include "console/FDlgComSet.h"
#include "console/SerialLink.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"
#include "Utf8SettingsFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <QComboBox>

#include <sstream>
#include <string>
#include <vector>

namespace outsidecodepage {

const std::string Straße = "/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00";

using settingsfiles::FileBytes;

std::vector<std::string> NotKept(const std::vector<std::string>& messages)
{
    std::vector<std::string> told;
    std::copy_if(messages.begin(), messages.end(), std::back_inserter(told),
                 [](const std::string& m) { return m.find("下次启动时不会使用") != std::string::npos; });
    return told;
}

// A settings file an operator wrote in UTF-8 (with and without a byte-order mark) that holds a
// device path GBK cannot hold. The file is converted to GBK at start.
// Expected: as for every other write of the file, the conversion leaves no '?' in place of a
// letter without a word: the operator is told (naming the path) that the path cannot be kept, and
// the run does not open a device with '?' for those letters.
// Seen: the start says only "设置文件...是UTF-8编码,已转换为GBK编码(CR LF换行)保存"; the file now
// holds "/dev/serial/by-id/usb-Stra?e_GmbH_Z?hler-if00", the operator's path is gone from the disk,
// and this run and every later one open that device, which does not exist.
TEST(SettingsValueOutsideCodePage, AUtf8FileConvertedAtStartTellsTheValuesItCannotKeep)
{
    for (const bool bom : {true, false}) {
        SCOPED_TRACE(bom ? "with a byte-order mark" : "without");
        MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
        std::ofstream(h.iniPath, std::ios::binary)
            << (bom ? "\xEF\xBB\xBF" : "") << "[系统]\r\n测试类型=0\r\n串口设备=" << Straße << "\r\n";
        h.Create();
        h.window->MemoRes->Flush();
        const std::string shown = h.window->MemoRes->toPlainText().toStdString();
        EXPECT_NE(shown.find("已转换为GBK"), std::string::npos) << "the conversion was not told: " << shown;
        EXPECT_NE(shown.find(Straße), std::string::npos) << "the path that cannot be kept was not named: " << shown;
        EXPECT_EQ(h.window->Link->Comm().Device().find('?'), std::string::npos)
            << "the run opens " << h.window->Link->Comm().Device();
        EXPECT_EQ(FileBytes(h.iniPath).find("Stra?e"), std::string::npos) << "the file holds the path with '?'";
        EXPECT_NE(FileBytes(h.iniPath + ".utf8").find(Straße), std::string::npos) << "the operator's file is not kept";
        h.Close();
    }
}

// A UTF-8 file whose values GBK holds is converted without a loss (the control row of the above).
TEST(SettingsValueOutsideCodePage, AUtf8FileOfValuesTheCodePageHoldsIsConvertedWhole)
{
    MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
    std::ofstream(h.iniPath, std::ios::binary) << "\xEF\xBB\xBF[系统]\r\n串口设备=/dev/串口/甲\r\n";
    h.Create();
    EXPECT_EQ(h.window->Link->Comm().Device(), "/dev/串口/甲");
    EXPECT_EQ(FileBytes(h.iniPath), rtl::Utf8ToGbk("[系统]\r\n串口设备=/dev/串口/甲\r\n"));
    // Nothing is lost in the conversion: no copy of the file as written is made.
    EXPECT_FALSE(std::ifstream(h.iniPath + ".utf8").good()) << "a copy of a file converted whole";
    h.Close();
}

struct TChosen {
    std::vector<std::string> AtOpen, AfterHangUp, AtClose;
};

// A path GBK cannot hold chosen in "串口设置" and "打开" pressed; then the settings kept as at a
// hang-up (SIGHUP, SIGTERM), then the close.
TChosen ChooseInTheDialog(MainWindowHarness& h)
{
    TChosen seen;
    h.CreateWith("串口设备=/dev/ttyUSB0\r\n");
    TFrmMain* w = h.window.get();
    testmodal::TModalAnswer answer("the port dialog");
    answer.WhenShown().Then([w] {
        w->ComSetDialog->CbbxNo->setEditText(QString::fromStdString(Straße));
        w->ComSetDialog->CbbxNoExit();
        w->ComSetDialog->OKBtnClick();
    });
    w->ToolButton1Click();
    seen.AtOpen = NotKept(h.errors);
    for (const std::string& text : w->KeepSettings())
        h.errors.push_back(text);
    seen.AfterHangUp = NotKept(h.errors);
    h.Close();
    seen.AtClose = NotKept(h.errors);
    return seen;
}

// After it was told once, neither the keeping at a hang-up nor the close tells it again, and the
// file keeps the path it held, in GBK.
TEST(SettingsValueOutsideCodePage, AChoiceToldOnceIsNotToldAgainAtAHangUpOrTheClose)
{
    MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
    const TChosen seen = ChooseInTheDialog(h);
    ASSERT_FALSE(seen.AtOpen.empty()) << "the choice was not told";
    EXPECT_EQ(seen.AfterHangUp.size(), seen.AtOpen.size()) << "told again at the hang-up: " << seen.AfterHangUp.back();
    EXPECT_EQ(seen.AtClose.size(), seen.AtOpen.size()) << "told again at the close: " << seen.AtClose.back();
    rtl::TIniFile ini(h.iniPath);
    EXPECT_EQ(ini.ReadString("系统", "串口设备", ""), "/dev/ttyUSB0");
    EXPECT_EQ(ini.ReadString("串口对话框", "串口设备", "/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(FileBytes(h.iniPath).find('?'), std::string::npos);
}

// One choice of a path GBK cannot hold in "串口设置" is one cause.
// Expected (the "one cause, one box, told once"): one box, naming the path (and the
// settings it is missing from).
// Seen: two error boxes, one after the other, each saying the same of the same path, one for
// "串口对话框/串口设备" (the dialog's close) and one for "系统/串口设备" (the window's write).
TEST(SettingsValueOutsideCodePage, OneChoiceOfAPathTheFileCannotHoldIsOneBox)
{
    MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
    const TChosen seen = ChooseInTheDialog(h);
    EXPECT_EQ(seen.AtOpen.size(), 1u) << "boxes for one choice: " << seen.AtOpen.size();
    for (const std::string& m : seen.AtOpen) {
        // Both keys, the path once and on a line of its own (a box wraps a long line after "/dev/").
        EXPECT_NE(m.find("“串口对话框/串口设备”"), std::string::npos) << m;
        EXPECT_NE(m.find("“系统/串口设备”"), std::string::npos) << m;
        EXPECT_NE(m.find("\n" + Straße + "\n"), std::string::npos) << m;
        EXPECT_EQ(m.find(Straße), m.rfind(Straße)) << "the path stands twice: " << m;
    }
}

} // namespace outsidecodepage
