// Every road that puts text into a filtered edit of the console (typed keys, Ctrl+V, Shift+Insert,
// the middle button, the field menu's paste, a drop, an input method's commit) gives the text that
// typing the same characters gives, before and after the edit is left; and what the meter and the
// composer then put on the line is what they put after the typing. The field menu's paste used to
// put any text in (Chinese and letters in the meter's number, its password, the money registers,
// the event report, the composer's command), and a paste longer than the room left was cut before
// it was filtered.
#include "FieldRoads.h"
#include "MainWindowHarness.h"
#include "ProgramRun.h"
#include "PtyPair.h"
#include "common/Frame645.h"
#include "common/RoadSample.h"
#include "console/EditKeyFilter.h"
#include "console/FDlgAutoBack.h"
#include "console/FDlgCircleNum.h"
#include "console/FDlgComSet.h"
#include "console/FDlgKwhInput.h"
#include "console/FDlgSelfBack.h"
#include "console/FDlgSuccesNum.h"
#include "console/FFrmOrd.h"
#include "console/SerialLink.h"
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <functional>
#include <map>

using namespace std::chrono_literals;
using namespace fieldroads;

namespace {

using Bytes = std::vector<std::uint8_t>;

// What an operator copies from elsewhere: the audit's text, and one longer than any field with
// the characters each kind of field takes far into it (a paste cut to the room left lost them).
const QString Texts[] = {
    QStringLiteral("电表zz 12"),
    QStringLiteral("1.5ab 电表电表电表电表电表电表 9 ７ 6F 0.1"),
};

// Into the edit as an operator gets there: its window in front, a click into the edit; then
// everything in it selected and deleted.
bool FocusAndEmpty(QLineEdit* edit)
{
    QWidget* window = edit->window();
    window->show();
    window->raise();
    window->activateWindow();
    if (!SpinUntil([&] { return window->isActiveWindow(); })) {
        ADD_FAILURE() << "window not active";
        return false;
    }
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    if (!SpinUntil([&] { return QApplication::focusWidget() == edit; })) {
        ADD_FAILURE() << "no focus";
        return false;
    }
    KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
    KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    if (!edit->text().isEmpty())
        ADD_FAILURE() << "not empty: " << edit->text().toStdString();
    return edit->text().isEmpty();
}

// The text a road leaves in the edit, and after the edit is left with Tab (its exit handler
// normalises it).
struct TResult {
    QString Put, Left;
    bool operator==(const TResult& o) const { return Put == o.Put && Left == o.Left; }
};

std::ostream& operator<<(std::ostream& out, const TResult& r)
{
    return out << "\"" << r.Put.toStdString() << "\", left: \"" << r.Left.toStdString() << "\"";
}

TResult Apply(QLineEdit* edit, TRoad road, const QString& text)
{
    TResult r;
    if (!FocusAndEmpty(edit)) {
        ADD_FAILURE() << edit->objectName().toStdString() << ": could not be focused and emptied";
        return r;
    }
    Put(edit, road, text);
    r.Put = edit->text();
    KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    r.Left = edit->text();
    return r;
}

// The edits of `top` a filter guards that an operator can type into now.
std::vector<QLineEdit*> FilteredEdits(QWidget* top)
{
    std::vector<QLineEdit*> edits;
    for (QLineEdit* edit : top->findChildren<QLineEdit*>()) {
        const auto* filter = edit->findChild<TEditKeyFilter*>(QString(), Qt::FindDirectChildrenOnly);
        if (filter && filter->Filtered() && edit->isVisibleTo(top) && edit->isEnabled() && !edit->isReadOnly())
            edits.push_back(edit);
    }
    return edits;
}

// A name for the messages: the edit's object name, else its place among the host's edits.
std::string NameOf(QLineEdit* edit, const std::string& host, std::size_t index)
{
    const std::string name = edit->objectName().toStdString();
    return host + ":" + (name.empty() ? "edit " + std::to_string(index) : name);
}

// Checks every road against the typed keys for every text (of ROAD_SAMPLE's sample, counted from
// the edit's place) on each edit; returns how many edits were checked.
std::size_t CheckRoads(const std::string& host, const std::vector<QLineEdit*>& edits)
{
    for (std::size_t i = 0; i < edits.size(); ++i) {
        QLineEdit* edit = edits[i];
        for (int t = 0; t < int(std::size(Texts)); ++t) {
            if (!testsample::InRoadSample(t, int(std::size(Texts)), int(i)))
                continue;
            const QString& text = Texts[t];
            const TResult typed = Apply(edit, TRoad::Keys, text);
            for (const TRoadName& road : Roads) {
                if (road.Road == TRoad::Keys || !Open(road.Road))
                    continue;
                EXPECT_EQ(Apply(edit, road.Road, text), typed)
                    << NameOf(edit, host, i) << " by " << road.Name << " of \"" << text.toStdString() << "\"";
            }
        }
    }
    return edits.size();
}

// The main window in the white-list test (every address row editable, the composer at hand),
// with "自定义数据" open and the status words of DL/T645-2007 ("运行2".."运行7", "自检") taking
// input as that protocol enables them (choosing it asks for a tariff count in a dialog of its own).
TFrmMain& WhiteListWindowWithCustomData(MainWindowHarness& h)
{
    h.CreateWith("测试类型=2\r\n");
    TFrmMain& w = h.Shown();
    QTest::mouseClick(w.CheckBox2, Qt::LeftButton);
    w.TmiMeterMultiClick(3);
    for (int i = 1; i < 7; ++i)
        w.EditStaRun[static_cast<std::size_t>(i)]->setEnabled(true);
    w.EditStaSelf->setEnabled(true);
    return w;
}

// The main window in the black-list test with no row checked (every address answered), its port
// opened on the pseudo-terminal's slave.
TFrmMain& BlackListWindowOnTheLine(MainWindowHarness& h, const PtyPair& pty)
{
    h.CreateWith("测试类型=3\r\n通道芯片=1\r\n串口设备=" + pty.SlavePath() + "\r\n");
    TFrmMain& w = h.Shown();
    QTest::mouseClick(w.TbtnComOpen, Qt::LeftButton);
    return w;
}

} // namespace

TEST(PasteRoads, EveryRoadIntoAFilteredEditGivesTheTypedText)
{
    if (RunOnX())
        return;
    MainWindowHarness h(TMeterTime{}, false);
    TFrmMain& w = WhiteListWindowWithCustomData(h);
    ASSERT_FALSE(w.GroupBox23->isHidden()) << "the box-open monitor's count is shown";
    const std::vector<QLineEdit*> main = FilteredEdits(&w);
    // Rows, 密码, 时段1..4, the three counts, the three amounts, 运行1..7, 电网, 周休日, 自检,
    // 事件标识, 开箱次数 and the four event-report edits.
    EXPECT_EQ(main.size(), 8u + 1u + 4u + 3u + 3u + 11u + 1u + 4u) << "filtered edits of the main window";
    CheckRoads("main window", main);

    // The composer, each kind of data field in turn.
    QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);
    TFrmSend& composer = *w.Composer;
    ASSERT_TRUE(composer.isVisible());
    std::size_t composerEdits = 0;
    for (QRadioButton* kind : {composer.RadioButton1, composer.RadioButton2, composer.RadioButton3}) {
        QTest::mouseClick(kind, Qt::LeftButton);
        ASSERT_TRUE(kind->isChecked());
        composerEdits += CheckRoads("composer " + kind->text().toStdString(), FilteredEdits(&composer));
    }
    // 通信表号 and 控制码 in each kind; 数据标识; 抄读表号, 控制码 and 数据内容; 自定义数据.
    EXPECT_EQ(composerEdits, 2u * 3u + 1u + 3u + 1u);
    composer.close();

    // The parameter dialogs.
    TDlgKwhInput kwh;
    TDlgBackNum backNum;
    TDlgCircleNum circle;
    TDlgSelfBack self;
    TDlgSucNum sucNum;
    const std::pair<const char*, QDialog*> dialogs[] = {
        {"电能数据", &kwh}, {"长帧测试", &backNum}, {"循环回复", &circle}, {"自设回复", &self}, {"可变速率", &sucNum},
    };
    std::size_t dialogEdits = 0;
    for (const auto& [name, dialog] : dialogs) {
        dialogEdits += CheckRoads(name, FilteredEdits(dialog));
        dialog->hide();
    }
    EXPECT_EQ(dialogEdits, 1u + 2u + 2u + 3u + 1u);

    // The serial dialog's two delays come from the settings file alone: no road reaches them.
    TDlgComSet comSet;
    for (QLineEdit* delay : {comSet.edtDelayInter, comSet.edtDelayCmd})
        EXPECT_TRUE(delay->isReadOnly() && !delay->isEnabled());
}

namespace {

// A DL/T 645 frame to `address` (as typed, twelve digits) with the data as the meter reads it.
Bytes FrameTo(const std::string& address, std::uint8_t control, const Bytes& data)
{
    std::uint8_t bytes[6] = {};
    HexToBytesReversed(address, bytes, 6);
    return testsupport::MakeFrame(Bytes(bytes, bytes + 6), control, data);
}

const Bytes Broadcast = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};

} // namespace

// The fields whose value the line carries, each with what the equipment does to see it: the meter
// answers at the number typed in "表号名单1", takes a write with the password typed in "密码",
// answers a read of "剩余金额" and the event-report read of "响应" with what they hold, and the
// composer sends its "数据标识" and "控制码". Every road gives the bytes typing gives; the
// equipment is a process of its own on the pseudo-terminal's other end. One test per field.
class LineOfAField : public ::testing::TestWithParam<const char*> {};

TEST_P(LineOfAField, WhatTheLineCarriesIsWhatTypingGives)
{
    if (RunOnX())
        return;
    const std::string wanted = GetParam();
    PtyPair pty;
    MainWindowHarness h(TMeterTime{}, false);
    TFrmMain& w = BlackListWindowOnTheLine(h, pty);
    ASSERT_TRUE(w.Link->Comm().PortOpen());
    QTest::mouseClick(w.CheckBox2, Qt::LeftButton);  // "自定义数据"
    QTest::mouseClick(w.CheckIO, Qt::LeftButton);    // "硬件设置", then "事件使能": the meter
    QTest::mouseClick(w.BbtnEventEn, Qt::LeftButton);  // answers the read of the event
    ASSERT_TRUE(w.Meter->EventReportEnabled);

    const auto exchange = [&pty](const Bytes& request) {
        const auto replies = pty.Exchange({request});
        return replies.empty() ? Bytes() : replies[0];
    };
    struct TField {
        const char* Id;  // the test's name for it
        const char* Name;
        QLineEdit* Edit;
        // What the line carries once the road's text stands, given the typed road's text.
        std::function<Bytes(const QString& typed)> Line;
    };
    const TField meterFields[] = {
        {"MeterNumber", "表号名单1", w.AddressEdits[0], [&](const QString&) { return exchange(testsupport::MakeFrame(Broadcast, 0x13, {})); }},
        {"Password", "密码", w.EditPw, [&](const QString& typed) {
             // A 2007 write of the date with the password typed.
             Bytes data = {0x01, 0x01, 0x00, 0x04, 0x02};
             std::uint8_t password[3] = {};
             HexToBytesReversed(typed.toStdString(), password, 3);
             data.insert(data.end(), password, password + 3);
             data.insert(data.end(), {0x00, 0x00, 0x00, 0x00, 0x02, 0x15, 0x03, 0x26});
             return exchange(FrameTo(w.AddressEdits[0]->text().toStdString(), 0x14, data));
         }},
        {"Balance", "剩余金额", w.EditMoney, [&](const QString&) {
             return exchange(FrameTo(w.AddressEdits[0]->text().toStdString(), 0x11, {0x00, 0x02, 0x90, 0x00}));
         }},
        {"EventReply", "响应", w.EventEdits[1], [&](const QString&) {
             return exchange(testsupport::MakeLineFrame(Broadcast, 0xE1, {}));
         }},
    };
    const auto check = [&](const TField& field) {
        for (const QString& text : Texts) {
            const TResult typed = Apply(field.Edit, TRoad::Keys, text);
            const Bytes typedLine = field.Line(typed.Left);
            ASSERT_FALSE(typedLine.empty()) << field.Name << ": nothing on the line after typing";
            for (const TRoadName& road : Roads) {
                if (road.Road == TRoad::Keys || !Open(road.Road))
                    continue;
                SCOPED_TRACE(std::string(field.Name) + " by " + road.Name + " of \"" + text.toStdString() + "\"");
                EXPECT_EQ(Apply(field.Edit, road.Road, text), typed);
                EXPECT_EQ(field.Line(typed.Left), typedLine);
            }
        }
    };
    for (const TField& field : meterFields)
        if (field.Id == wanted)
            return check(field);

    // The composer in the white-list test, one meter in its list; each command leaves by "组命令帧"
    // after "确认", "强制取消" frees the button for the next, and "取消" the confirmation.
    w.TmiTstHmdClick(2);
    QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);
    TFrmSend& composer = *w.Composer;
    ASSERT_TRUE(composer.isVisible());
    QTest::mouseClick(composer.BitBtnMeterAdd, Qt::LeftButton);
    const auto command = [&](const QString&) {
        QTest::mouseClick(composer.BitBtn2, Qt::LeftButton);  // "确认"
        QTest::mouseClick(w.TBtCancel, Qt::LeftButton);       // "强制取消"
        QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);   // "组命令帧"
        const Bytes sent = exchange({});
        QTest::mouseClick(composer.BitBtn3, Qt::LeftButton);  // "取消"
        return sent;
    };
    const TField composerFields[] = {
        {"DataIdentifier", "数据标识", composer.EditBiaozhi, command},
        {"ControlCode", "控制码", composer.Edit6, command},
    };
    for (const TField& field : composerFields)
        if (field.Id == wanted)
            return check(field);
    ADD_FAILURE() << "no field " << wanted;
}

INSTANTIATE_TEST_SUITE_P(PasteRoads, LineOfAField,
                         ::testing::Values("MeterNumber", "Password", "Balance", "EventReply", "DataIdentifier",
                                           "ControlCode"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

namespace {

// In each edit: keys typed, then a text put in by the road at the caret or over a selection;
// undo by Ctrl+Z or the menu's 撤消 gives back the text as it stood before the road's text. Of
// the four ways for each edit and road (at the caret or over a selection, undone by the key or
// the menu) ROAD_SAMPLE's sample plays those counted from the edit's and the road's places.
void CheckUndo(const std::string& host, const std::vector<QLineEdit*>& edits)
{
    const bool middle = QApplication::clipboard()->supportsSelection();
    for (std::size_t i = 0; i < edits.size(); ++i) {
        QLineEdit* edit = edits[i];
        for (int r = 0; r < int(std::size(Roads)); ++r) {
            const TRoadName& road = Roads[r];
            if (road.Road == TRoad::MiddleButton && !middle)
                continue;
            for (const bool selection : {false, true}) {
                for (const bool menu : {false, true}) {
                    if (!testsample::InRoadSample(2 * selection + menu, 4, int(i) + r))
                        continue;
                    SCOPED_TRACE(NameOf(edit, host, i) + " by " + road.Name + (selection ? " over a selection" : " at the caret") +
                                 (menu ? ", undone by the menu" : ", undone by Ctrl+Z"));
                    if (!FocusAndEmpty(edit))
                        return;
                    Put(edit, TRoad::Keys, QStringLiteral("12"));
                    KeyClick(Qt::Key_Home);
                    KeyClick(Qt::Key_End);
                    if (selection)
                        KeyClick(Qt::Key_Left, Qt::ShiftModifier);
                    const QString before = edit->text();
                    Put(edit, road.Road, QStringLiteral("电表zz 9a"));
                    if (edit->text() == before)
                        continue;  // nothing of it goes in
                    const QString after = edit->text();
                    if (menu)
                        ChooseFromMenu(edit, Qt::Key_U);
                    else
                        KeyClick(Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)));
                    EXPECT_EQ(edit->text().toStdString(), before.toStdString()) << "undo did not give back the text before (\"" << after.toStdString() << "\")";
                }
            }
        }
    }
}

} // namespace

TEST(PasteRoads, UndoAfterEveryRoadInEveryFilteredEditGivesBackTheTextBefore)
{
    if (RunOnX())
        return;
    MainWindowHarness h(TMeterTime{}, false);
    TFrmMain& w = WhiteListWindowWithCustomData(h);
    CheckUndo("main window", FilteredEdits(&w));

    QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);
    TFrmSend& composer = *w.Composer;
    ASSERT_TRUE(composer.isVisible());
    for (QRadioButton* kind : {composer.RadioButton1, composer.RadioButton2, composer.RadioButton3}) {
        QTest::mouseClick(kind, Qt::LeftButton);
        CheckUndo("composer " + kind->text().toStdString(), FilteredEdits(&composer));
    }
    composer.close();

    TDlgKwhInput kwh;
    TDlgBackNum backNum;
    TDlgCircleNum circle;
    TDlgSelfBack self;
    TDlgSucNum sucNum;
    const std::pair<const char*, QDialog*> dialogs[] = {
        {"电能数据", &kwh}, {"长帧测试", &backNum}, {"循环回复", &circle}, {"自设回复", &self}, {"可变速率", &sucNum},
    };
    for (const auto& [name, dialog] : dialogs) {
        CheckUndo(name, FilteredEdits(dialog));
        dialog->hide();
    }
}

// After a road's text is taken back by Ctrl+Z or the menu's 撤消, the line carries what the field
// then shows: the meter takes a write with the password typed before, the composer sends the
// identifier and control code typed before.
TEST(PasteRoads, WhatTheLineCarriesAfterAnUndoIsWhatTheFieldShows)
{
    if (RunOnX())
        return;
    PtyPair pty;
    MainWindowHarness h(TMeterTime{}, false);
    TFrmMain& w = BlackListWindowOnTheLine(h, pty);
    ASSERT_TRUE(w.Link->Comm().PortOpen());
    const auto exchange = [&pty](const Bytes& request) {
        const auto replies = pty.Exchange({request});
        return replies.empty() ? Bytes() : replies[0];
    };
    struct TField {
        const char* Name;
        QLineEdit* Edit;
        QString Typed;
        std::function<Bytes()> Line;
    };
    const auto writeDate = [&] {
        Bytes data = {0x01, 0x01, 0x00, 0x04, 0x02, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0x00, 0x02, 0x15, 0x03, 0x26};
        return exchange(FrameTo(w.AddressEdits[0]->text().toStdString(), 0x14, data));
    };
    const bool middle = QApplication::clipboard()->supportsSelection();
    const auto check = [&](const TField& field) {
        ASSERT_TRUE(FocusAndEmpty(field.Edit));
        Put(field.Edit, TRoad::Keys, field.Typed);
        KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        const QString typed = field.Edit->text();
        const Bytes typedLine = field.Line();
        ASSERT_FALSE(typedLine.empty()) << field.Name << ": nothing on the line after typing";
        for (const TRoadName& road : Roads) {
            if (road.Road == TRoad::MiddleButton && !middle)
                continue;
            for (const bool selection : {false, true}) {
                for (const bool menu : {false, true}) {
                    SCOPED_TRACE(std::string(field.Name) + " by " + road.Name + (selection ? " over the text" : " at its end") +
                                 (menu ? ", undone by the menu" : ", undone by Ctrl+Z"));
                    ASSERT_TRUE(FocusAndEmpty(field.Edit));
                    Put(field.Edit, TRoad::Keys, field.Typed);
                    KeyClick(Qt::Key_Home);
                    KeyClick(Qt::Key_End);
                    if (selection)
                        KeyClick(Qt::Key_Home, Qt::ShiftModifier);
                    const QString before = field.Edit->text();
                    Put(field.Edit, road.Road, QStringLiteral("电表zz 9a"));
                    if (field.Edit->text() == before)
                        continue;  // no room for it
                    if (menu)
                        ChooseFromMenu(field.Edit, Qt::Key_U);
                    else
                        KeyClick(Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)));
                    KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                    EXPECT_EQ(field.Edit->text().toStdString(), typed.toStdString());
                    EXPECT_EQ(field.Line(), typedLine);
                }
            }
        }
    };
    check({"密码", w.EditPw, QStringLiteral("123456"), writeDate});

    w.TmiTstHmdClick(2);
    QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);
    TFrmSend& composer = *w.Composer;
    ASSERT_TRUE(composer.isVisible());
    QTest::mouseClick(composer.BitBtnMeterAdd, Qt::LeftButton);
    const auto command = [&] {
        QTest::mouseClick(composer.BitBtn2, Qt::LeftButton);  // "确认"
        QTest::mouseClick(w.TBtCancel, Qt::LeftButton);       // "强制取消"
        QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);   // "组命令帧"
        const Bytes sent = exchange({});
        QTest::mouseClick(composer.BitBtn3, Qt::LeftButton);  // "取消"
        return sent;
    };
    check({"数据标识", composer.EditBiaozhi, QStringLiteral("C010"), command});
    check({"控制码", composer.Edit6, QStringLiteral("11"), command});
}
