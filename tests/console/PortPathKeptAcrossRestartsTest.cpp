// A port path the operator puts into the serial dialog's port box, by any road (typed, Ctrl+V,
// Shift+Insert, the middle button where X keeps a selection, the field menu, a drop, an input
// method's commit), is the path the run opens and the
// path the next run opens: the settings file keeps it as it was put in.
#include "FieldRoads.h"
#include "ProgramRun.h"
#include "console/FCommSerialPortInfo.h"
#include "console/FDlgComSet.h"
#include "console/QtApp.h"
#include "platform/rtl/CodePage.h"
#include "tests/common/Waits.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace fieldroads;

namespace {

class TTwoPorts : public TCommSerialPortInfo {
protected:
    std::vector<std::string> Enumerate() const override { return {"/dev/ttyS0", "/dev/ttyS1"}; }
};

// The path the dialog takes once `text` went into its port box by `road` and "打开" was pressed,
// and the path a dialog of the next run shows and takes from the same settings file; the path a
// dialog took from the file before, and what the operator was told of the settings file.
struct TKept {
    std::string Run, NextRun, NextRunShown, Before;
    std::vector<std::string> Told;
};

TKept PutAndRestart(const std::string& iniPath, TRoad road, const QString& text)
{
    TKept kept;
    TTwoPorts ports;
    kept.Before = TDlgComSet(nullptr, iniPath, &ports).GetPortDevice();
    {
        TDlgComSet dialog(nullptr, iniPath, &ports);
        dialog.OnWriteError = [&kept](const std::string& text) { kept.Told.push_back(text); };
        dialog.show();
        QLineEdit* edit = dialog.CbbxNo->lineEdit();
        // The box stands in for its edit as the focus (the edit's focus proxy): keys go to the box.
        dialog.activateWindow();
        EXPECT_TRUE(SpinUntil([&] { return dialog.isActiveWindow(); })) << "the dialog never became active";
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
        EXPECT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == dialog.CbbxNo; }))
            << "the click gave the port box no keyboard";
        KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
        KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
        Put(edit, road, text);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        kept.Run = dialog.GetPortDevice();
    }
    TDlgComSet next(nullptr, iniPath, &ports);
    kept.NextRun = next.GetPortDevice();
    kept.NextRunShown = next.CbbxNo->currentText().toStdString();
    return kept;
}

} // namespace

const TRoadName PortBoxRoads[] = {
    {TRoad::Keys, "typed keys"}, {TRoad::CtrlV, "Ctrl+V"}, {TRoad::ShiftInsert, "Shift+Insert"},
    {TRoad::MiddleButton, "the middle button"}, {TRoad::Menu, "the field menu"}, {TRoad::Drop, "a drop"}, {TRoad::InputMethod, "an input method's commit"},
};

// `put` once for each road into the port box this platform opens, with a settings file of its own
// (not made yet) at `ini`.
void EveryRoad(const QString& path, const std::function<void(TRoad road, const std::string& ini)>& put)
{
    for (const TRoadName& road : PortBoxRoads) {
        if (!Open(road.Road))
            continue;
        SCOPED_TRACE(path.toStdString() + " by " + road.Name);
        QTemporaryDir dir;
        put(road.Road, dir.filePath("ammerlin.INI").toStdString());
    }
}

void CheckKept(const QString& path)
{
    EveryRoad(path, [&path](TRoad road, const std::string& ini) {
        const TKept kept = PutAndRestart(ini, road, path);
        EXPECT_EQ(kept.Run, path.toStdString()) << "the run took another path";
        EXPECT_EQ(kept.NextRun, path.toStdString()) << "the next run opens another path";
        EXPECT_EQ(kept.NextRunShown, path.toStdString()) << "the next run shows another path";
        EXPECT_TRUE(kept.Told.empty()) << kept.Told[0];
    });
}

// Paths as a Linux machine names serial lines and the links an operator makes to them: the
// system's own names, a folder in Chinese, a space.
TEST(PortPathKeptAcrossRestarts, EveryRoadIntoThePortBoxGivesThePathTheNextRunOpens)
{
    EnsureQtApp();
    for (const QString& path : {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/home/操作员/串口/电表1"),
                                QStringLiteral("/dev/my port/tty")})
        CheckKept(path);
}

// A path with letters the settings file's code page (GBK) has no place for: the names a device's
// maker puts under /dev/serial/by-id, a folder of a user of another language. The file stays GBK
// (other tools and older runs read it), so it cannot keep the path: the run opens it, the operator
// is told at once, naming the path, that the next start will not use it, and the file keeps the
// path it held, never one with a '?' for each such letter (a device that is not there).
TEST(PortPathKeptAcrossRestarts, APathWithLettersOutsideTheFilesCodePageIsToldAndTheFileKeepsItsPath)
{
    EnsureQtApp();
    for (const QString& path : {QStringLiteral("/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00"),
                                QStringLiteral("/dev/serial/by-id/usb-전력계-if00")}) {
        EveryRoad(path, [&path](TRoad road, const std::string& ini) {
            // The path an earlier run chose.
            std::ofstream(ini, std::ios::binary) << rtl::Utf8ToGbk("[串口对话框]\r\n串口号=0\r\n串口设备=/dev/ttyUSB0\r\n");
            const TKept kept = PutAndRestart(ini, road, path);
            EXPECT_EQ(kept.Before, "/dev/ttyUSB0");
            EXPECT_EQ(kept.Run, path.toStdString()) << "the run took another path";
            ASSERT_EQ(kept.Told.size(), 1u) << "the operator was not told once";
            EXPECT_NE(kept.Told[0].find(path.toStdString()), std::string::npos) << kept.Told[0];
            EXPECT_NE(kept.Told[0].find("下次启动时不会使用"), std::string::npos) << kept.Told[0];
            EXPECT_EQ(kept.NextRun, kept.Before) << "the file did not keep the path it held";
            EXPECT_EQ(kept.NextRunShown, kept.Before) << "the next run shows another path";
        });
    }
}
