/*
 * Checks the serial port dialog from two sides. The fixture's tests build it alone on a scratch
 * settings file with a fixed port list, change its boxes or call its handlers directly, and
 * compare the settings string, the port and the written keys. The last test opens it from the main
 * window with a mouse click, compares the painted boxes with reference boxes, and confirms to see
 * that the link's settings stay as they were.
 */
#include "DialogsTestApp.h"
#include "MainWindowHarness.h"
#include "common/TestPictures.h"
#include "console/FDlgComSet.h"
#include "console/MSComm.h"
#include "console/QtApp.h"
#include "console/SerialLink.h"
#include "console/SettingsKeys.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"
#include "tests/common/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>
#include <QTemporaryDir>

#include <fstream>

namespace {

// Replaces the machine's serial ports by a list the test sets, so the results do not depend on the
// hardware. The list is public because a test adds a port while the dialog is alive.
class FixedPorts : public TCommSerialPortInfo {
public:
    explicit FixedPorts(std::vector<std::string> ports) : ports_(std::move(ports)) {}
    std::vector<std::string> ports_;

    // Mutable because the overridden Enumerate is const and still has to count its calls.
    mutable int Enumerations = 0;

protected:
    std::vector<std::string> Enumerate() const override
    {
        ++Enumerations;
        return ports_;
    }
};

class DlgComSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartOnAFreshSettingsFile(dir, iniPath);
    }
    std::string Read(const char* key) const
    {
        return rtl::TIniFile(iniPath).ReadString(settings::ComDialogSection, key, "<none>");
    }

    QTemporaryDir dir;
    std::string iniPath;
    // Given out of order on purpose: the dialog lists ttyS0 first, which shows that it sorts. The
    // dialogs keep a pointer to this object, so it has to outlive them.
    FixedPorts ports{{"/dev/ttyS1", "/dev/ttyS0", "/dev/ttyUSB0"}};
};

TEST_F(DlgComSetTest, DefaultsWithoutASettingsFile)
{
    TDlgComSet dlg(nullptr, iniPath, &ports);
    EXPECT_EQ(ports.Enumerations, 1) << "the port list is built once at start";
    EXPECT_EQ(dlg.windowTitle(), "串口配置");
    EXPECT_EQ(dlg.CbbxBps->currentText(), "9600");
    // No parity is selected in the box, yet the settings string below still carries e, so that
    // string cannot be taken from the box alone.
    EXPECT_EQ(dlg.CbbxChk->currentIndex(), -1) << "the stored default 3 is beyond the items";
    EXPECT_EQ(dlg.CbbxDataBit->currentText(), "8");
    EXPECT_EQ(dlg.CbbxStopBit->currentText(), "1");
    EXPECT_EQ(dlg.edtDelayInter->text(), "100");
    EXPECT_EQ(dlg.edtDelayCmd->text(), "10000");
    EXPECT_EQ(dlg.GetFrameGap(), 100);
    EXPECT_EQ(dlg.GetResponseDelay(), 10000);
    EXPECT_EQ(dlg.CbbxNo->currentText(), "/dev/ttyS0");
    // Port numbers count from 1 and ttyS devices from 0, so number 1 is /dev/ttyS0.
    EXPECT_EQ(dlg.GetPortNumber(), 1);
    EXPECT_EQ(dlg.GetPortDevice(), "/dev/ttyS0");
    EXPECT_EQ(dlg.CommSettings, "9600,e,8,1");
    EXPECT_EQ(dlg.CbbxNo->count(), 3);
    EXPECT_TRUE(dlg.CbbxNo->isEditable());
}

TEST_F(DlgComSetTest, BoxesMakeTheSettingsString)
{
    TDlgComSet dlg(nullptr, iniPath, &ports);
    // Each change of a box goes into CommSettings at once, with no confirm in between.
    dlg.CbbxBps->setCurrentText("115200");
    dlg.CbbxChk->setCurrentText("无");
    dlg.CbbxStopBit->setCurrentText("2");
    EXPECT_EQ(dlg.CommSettings, "115200,n,8,2");
    dlg.CbbxChk->setCurrentText("奇");
    dlg.CbbxDataBit->setCurrentText("9");
    EXPECT_EQ(dlg.CommSettings, "115200,o,9,2") << "refused later, when the port opens";

    // The other direction: setting the string selects the matching entries, here 2400 at index 4.
    dlg.SetCommSettings("2400,e,8,1");
    EXPECT_EQ(dlg.CbbxBps->currentIndex(), 4);
    EXPECT_EQ(dlg.CommSettings, "2400,e,8,1");
}

// A confirmed close on a file without the section writes every key: the changed ones and the
// defaults the file lacks. (A cancelled one writes nothing: SharedSettingsFile.)
TEST_F(DlgComSetTest, ConfirmWritesEveryKeyTheFileLacks)
{
    {
        TDlgComSet dlg(nullptr, iniPath, &ports);
        // The file stores the positions in the lists, not the texts: rate 12 comes back as 115200
        // and parity 0 as n when the dialog is built again below.
        dlg.CbbxBps->setCurrentIndex(12);
        dlg.CbbxChk->setCurrentIndex(0);
        dlg.OKBtn->click();
    }
    EXPECT_EQ(Read("串口号"), "1");
    EXPECT_EQ(Read("串口设备"), "/dev/ttyS0");
    EXPECT_EQ(Read("速率选择"), "12");
    EXPECT_EQ(Read("奇偶校验"), "0");
    EXPECT_EQ(Read("数据位"), "0");
    EXPECT_EQ(Read("停止位"), "0");
    EXPECT_EQ(Read("帧间延时"), "100");
    EXPECT_EQ(Read("响应延时"), "10000");

    TDlgComSet again(nullptr, iniPath, &ports);
    EXPECT_EQ(again.CommSettings, "115200,n,8,1");
}

TEST_F(DlgComSetTest, PortsFromTheSettingsFile)
{
    struct Case { std::string ini; std::string text; int number; std::string device; };
    // In turn: number 3 is found through the mapping section; a stored device wins over the number
    // 2 and, being no numbered port, reports 0; number 9 matches no port and leaves the box empty;
    // number 2 alone leads to /dev/ttyS1.
    const Case cases[] = {
        {"[串口映射]\nCOM3=/dev/ttyUSB0\n[串口对话框]\n串口号=3\n", "/dev/ttyUSB0", 3, "/dev/ttyUSB0"},
        {"[串口对话框]\n串口号=2\n串口设备=/dev/pts/77\n", "/dev/pts/77", 0, "/dev/pts/77"},
        {"[串口对话框]\n串口号=9\n", "", 0, ""},
        {"[串口对话框]\n串口号=2\n帧间延时=abc\n响应延时=250\n", "/dev/ttyS1", 2, "/dev/ttyS1"},
    };
    for (const Case& c : cases) {
        // Settings files are read as GBK, so the UTF-8 text is converted first. The temporary
        // stream closes at the end of this statement, before the dialog reads the file, and
        // truncating removes the previous case.
        std::ofstream(iniPath, std::ios::binary | std::ios::trunc) << rtl::Utf8ToGbk(c.ini);
        TDlgComSet dlg(nullptr, iniPath, &ports);
        EXPECT_EQ(dlg.CbbxNo->currentText().toStdString(), c.text) << c.ini;
        EXPECT_EQ(dlg.GetPortNumber(), c.number) << c.ini;
        EXPECT_EQ(dlg.GetPortDevice(), c.device) << c.ini;
    }
    // The file of the fourth case is still in place: the gap "abc" is no number and falls back to
    // 100, while the delay 250 is taken.
    TDlgComSet last(nullptr, iniPath, &ports);
    EXPECT_EQ(last.GetFrameGap(), 100);
    EXPECT_EQ(last.GetResponseDelay(), 250);
}

TEST_F(DlgComSetTest, TypedPortsAndRefreshedLists)
{
    TDlgComSet dlg(nullptr, iniPath, &ports);
    dlg.CbbxNo->setEditText("COM123");
    // Called directly, in place of the focus leaving the box. COM123 becomes ttyS122, one lower,
    // and all three digits have to be read.
    dlg.CbbxNoExit();
    EXPECT_EQ(dlg.GetPortNumber(), 123) << "the whole number counts";
    EXPECT_EQ(dlg.GetPortDevice(), "/dev/ttyS122");

    dlg.CbbxNo->setEditText("/dev/pts/5");
    // CbbxNoExit is not called this time, so confirming has to take up the typed text by itself.
    dlg.OKBtnClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetPortDevice(), "/dev/pts/5");
    EXPECT_EQ(Read("串口设备"), "/dev/pts/5");

    // A new port appears in front of the chosen one: the choice stays on the same port.
    dlg.CbbxNo->setCurrentText("/dev/ttyS1");
    ports.ports_.push_back("/dev/ttyACM0");
    // Entering the box builds the list again. ttyACM0 sorts before the ttyS ports and moves each
    // of them down by one, so the choice has to be kept by its text and not by its index.
    dlg.CbbxNoEnter();
    EXPECT_EQ(dlg.CbbxNo->currentText(), "/dev/ttyS1");
    EXPECT_EQ(dlg.CbbxNo->itemText(0), "/dev/ttyACM0");
}

TEST_F(DlgComSetTest, AWriteFailureIsReported)
{
    std::string reported;
    // The callback below writes into the string declared before the dialog, which therefore
    // outlives it.
    TDlgComSet dlg(nullptr, dir.path().toStdString(), &ports);  // a folder: cannot be written
    dlg.OnWriteError = [&](const std::string& text) { reported = text; };
    dlg.accept();
    EXPECT_EQ(reported, "设置文件" + dir.path().toStdString() + "无法写入:这是一个文件夹");
}

TEST(DlgComSet, DelayEditsTakeDigitsAndControlKeys)
{
    // Besides the digits, a blank, a backspace, a Chinese character and an empty text (keys that
    // produce no character) pass; the letter, the minus and the point do not.
    const std::pair<const char*, bool> cases[] = {
        {"5", true}, {"0", true}, {"\b", true}, {" ", true}, {"中", true}, {"", true},
        {"a", false}, {"-", false}, {".", false},
    };
    for (const auto& [text, accepted] : cases)
        EXPECT_EQ(TDlgComSet::edtDelayCmdKeyPress(QString::fromUtf8(text)), accepted) << text;
}

} // namespace

namespace {

// Whether a box shows `text` as the operator sees it: painted as a box of its size with that text
// chosen.
bool Shows(QComboBox* box, const QString& text)
{
    // The same parent, palette and geometry leave the text as the intended difference between the
    // two pictures. The reference is a local child, so it leaves the parent again when the
    // function returns.
    QComboBox reference(box->parentWidget());
    reference.setPalette(box->palette());
    reference.addItem(text);
    reference.setCurrentIndex(0);
    reference.setGeometry(box->geometry());
    return box->grab().toImage() == reference.grab().toImage();
}

} // namespace

// "串口配置" opened from the main window shows the settings the port is set to, for every parity
// (those the box lists and those it does not), and "打开" without a change keeps them.
TEST(DlgComSet, ShowsThePortsSettingsForEveryParity)
{
    struct Case {
        const char* Settings;
        const char* Shown[4];  // rate, parity, data bits, stop bits
    };
    // The expected texts follow the order of the boxes compared below. The last case has a capital
    // E, which the box shows as even parity and which must still be a capital in the link's
    // settings afterwards.
    const Case cases[] = {
        {"9600,e,8,1", {"9600", "偶", "8", "1"}},   {"9600,n,8,1", {"9600", "无", "8", "1"}},
        {"4800,o,8,2", {"4800", "奇", "8", "2"}},   {"2400,m,8,1", {"2400", "标记", "8", "1"}},
        {"1200,s,7,1", {"1200", "空格", "7", "1"}}, {"250000,E,8,1", {"250000", "偶", "8", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Settings);
        MainWindowHarness h(TMeterTime{}, false);
        h.CreateWith(std::string("串口设备=/dev/ammerlin-no-such-tty\r\n串口配置=") + c.Settings + "\r\n");
        TFrmMain& w = h.Shown();
        std::vector<std::string> notShown;
        bool looked = false;
        testmodal::TModalAnswer answer("the port dialog");
        // Set up before the click that opens the dialog, because that click returns only once the
        // dialog has closed; the looking and the closing both have to happen in here.
        answer.WhenShown().Then([&] {
            TDlgComSet* dialog = w.ComSetDialog;
            // Without this flag an answer that never ran would leave notShown empty and the test
            // would pass unseen.
            looked = true;
            QComboBox* boxes[] = {dialog->CbbxBps, dialog->CbbxChk, dialog->CbbxDataBit, dialog->CbbxStopBit};
            for (int i = 0; i < 4; ++i)
                if (!Shows(boxes[i], QString::fromUtf8(c.Shown[i])))
                    notShown.push_back(c.Shown[i]);
            EXPECT_EQ(dialog->CbbxNo->currentText().toStdString(), "/dev/ammerlin-no-such-tty");
            SaveTestPicture(dialog->grab().toImage(),
                            ("comset-" + QString::fromLatin1(c.Settings).replace(',', '-') + ".png").toUtf8().constData());
            // Comes last, since it closes the dialog whose boxes were just compared.
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);  // "打开"
        });
        QTest::mouseClick(w.ToolButton1, Qt::LeftButton);  // "串口设置"
        EXPECT_TRUE(looked);
        // The message is built only on failure, so front() is not reached while the list is empty.
        EXPECT_TRUE(notShown.empty()) << "not shown: " << notShown.front();
        EXPECT_EQ(w.Link->Comm().Settings(), c.Settings);
    }
}
