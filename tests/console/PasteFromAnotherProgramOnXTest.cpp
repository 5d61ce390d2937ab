// Text another program holds on the display (the clipboard and the selection), put by the operator
// into the console's filtered fields with the X server's own input: Ctrl+V, Shift+Insert, the
// middle button and the field menu's 粘贴. The program runs as an ordinary user with a window
// manager, its line on a pseudo-terminal whose master is the test's. Each field then holds what
// typing the same characters gives (worked out on the same window made here), the meter answers
// at the number and with the amount that typing gives and takes a write with the password typing
// gives, and the settings kept at the close hold the same.
#include "OtherProgramOnX.h"
#include "PtyPair.h"
#include "RunOnXAsUser.h"
#include "XWordProbes.h"
#include "common/Frame645.h"
#include "console/FFrmMain.h"
#include "meter/FFunct.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifdef AMMERLIN_HAS_PROGRAM
namespace pasteonx {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using otherprogram::TOtherProgram;
using xwordprobe::Typed;

enum class TRoad { CtrlV, ShiftInsert, MiddleButton, Menu };

struct TRoadCase {
    const char* Name;
    TRoad Road;
};

// What an operator copies from elsewhere: Chinese, letters and blanks around hexadecimal digits,
// and a text longer than any field with what each field takes far into it.
const char* const Texts[] = {
    "电表zz 12",
    "1.5ab 电表电表电表电表电表电表 9 ７ 6F 0.1",
};

// The program as an ordinary user on the test's X server, its line on the test's pseudo-terminal
// (the black list with nothing checked: every address answered), and another program on the same
// display.
template <class Base = ::testing::Test>
class ConsoleBesideAnotherProgram : public userrun::RunOnXAsUser<Base> {
protected:
    void SetUp() override
    {
        ::chmod(pty.SlavePath().c_str(), 0666);  // the line is the user's to open
        userrun::RunOnXAsUser<Base>::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
            return;
        other.emplace(this->x->Display());
        ASSERT_TRUE(other->Ready()) << "the other program could not reach the display";
    }
    void Settings(rtl::TIniFile& ini) override
    {
        ini.WriteInteger("系统", "测试类型", 3);
        ini.WriteString("系统", "串口设备", pty.SlavePath());
    }
    // "串口打开" clicked; done once the program has dropped what waited on its line.
    void OpenTheLine()
    {
        pty.WatchInputDrop();
        this->Click(this->run->Replica().TbtnComOpen);
        ASSERT_TRUE(WaitUntil([&] { return pty.InputDropped(); }, testwait::kBound))
            << "the port did not open: " << this->run->Errors();
    }
    std::unique_ptr<PtyPair> line = std::make_unique<PtyPair>();
    PtyPair& pty = *line;
    std::optional<TOtherProgram> other;
};

class PasteFromAnotherProgram : public ConsoleBesideAnotherProgram<::testing::TestWithParam<TRoadCase>> {
protected:
    // Into the program's field: a triple click selects what it holds (the program then owns the
    // display's selection: it has taken the click, and the window manager has given it the
    // keyboard), Backspace takes it away; the other program takes the clipboard and the selection
    // with `text`, which the road puts in; Tab leaves the field.
    void PutIn(QWidget* edit, const std::string& text)
    {
        const QPoint at = run->On(edit);
        other->LetThePrimaryGo();
        ASSERT_TRUE(WaitUntil([&] {
            x->Click(at.x(), at.y(), 1, 3);
            return WaitUntil([&] { return x->PrimaryText(std::chrono::seconds(1)).has_value(); }, std::chrono::seconds(5));
        }, testwait::kBound)) << "the program did not take the click: " << x->SelectionWhy();
        ASSERT_TRUE(x->ManagerRoundTrip(testwait::kBound));
        x->Key(0xFF08);  // BackSpace
        ASSERT_TRUE(other->Hold(text)) << "the other program could not hold the text";
        switch (GetParam().Road) {
        case TRoad::CtrlV: x->Key('v', true); break;
        case TRoad::ShiftInsert: other->Key(0xFF63, true); break;  // Shift+Insert
        case TRoad::MiddleButton: {
            // The program fetches the selection's text while it handles the click, asking its
            // owner first what it offers and then for the text. Until the text is given the next
            // field's steps must wait: a Tab would leave the field before the paste, and the
            // selection let go of would leave the program nothing to fetch.
            const int given = other->TextsGiven();
            x->Click(at.x(), at.y(), 2);
            ASSERT_TRUE(WaitUntil([&] { return other->TextsGiven() > given; }, testwait::kBound))
                << "the program did not fetch the selection's text";
            break;
        }
        case TRoad::Menu: {
            const std::size_t before = x->Popups().size();
            x->Click(at.x(), at.y(), 3);
            ASSERT_TRUE(WaitUntil([&] { return x->Popups().size() > before; }, testwait::kBound))
                << "the field menu did not open";
            x->Key('p');
            ASSERT_TRUE(WaitUntil([&] { return x->Popups().size() == before && x->PointerFree(); }, testwait::kBound))
                << "the field menu stayed";
            break;
        }
        }
        x->Key(0xFF09);  // Tab
    }
    // The program's text in the field, as a triple click selects it, once it is `wanted` (the
    // program has then handled the input before); what it was at the bound otherwise.
    std::string Shown(QWidget* edit, const std::string& wanted) { return xwordprobe::SelectedAt(*x, run->On(edit), wanted); }
};

TEST_P(PasteFromAnotherProgram, TheFieldsTheMeterAndTheSettingsHoldWhatTypingGives)
{
    TFrmMain& replica = run->Replica();
    // "自定义数据" shows the amounts, here and there; then "串口打开".
    QStyleOptionButton option;
    option.initFrom(replica.CheckBox2);
    const QPoint box = replica.CheckBox2->mapTo(
        &replica, replica.CheckBox2->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, replica.CheckBox2).center());
    const TXSession::TRect main = x->Geometry(run->Main());
    x->Click(main.X + box.x(), main.Y + box.y());
    replica.CheckBox2->click();
    QCoreApplication::processEvents();
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(replica.EditMoney->isHidden()) << "the amounts are not shown";

    struct TField {
        const char* Name;
        QLineEdit* Edit;
    };
    const TField fields[] = {{"表号名单1", replica.AddressEdits[0]}, {"密码", replica.EditPw}, {"剩余金额", replica.EditMoney}};
    for (const char* text : Texts) {
        SCOPED_TRACE(std::string(GetParam().Name) + " of \"" + text + "\"");
        std::vector<std::string> typed;
        for (const TField& field : fields) {
            typed.push_back(Typed(field.Edit, text));
            PutIn(field.Edit, text);
            ASSERT_FALSE(HasFatalFailure());
        }
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            EXPECT_EQ(Shown(fields[i].Edit, typed[i]), typed[i]) << fields[i].Name << ": " << x->SelectionWhy();
        }
        const std::string& number = typed[0];
        const std::string& password = typed[1];
        const std::string& amount = typed[2];
        std::uint8_t address[6] = {};
        HexToBytesReversed(number, address, 6);
        const Bytes at(address, address + 6);

        // The meter answers the broadcast read of its number with the number typing gives.
        const auto read = pty.Exchange({testsupport::MakeFrame(Bytes(6, 0xAA), 0x13, {})});
        ASSERT_EQ(read.size(), 1u);
        ASSERT_GE(read[0].size(), 8u) << "no answer to the read of the number";
        EXPECT_EQ(Bytes(read[0].begin() + 1, read[0].begin() + 7), at) << "the number the meter answers at";

        // It takes a write of the date (2007, level 02) with the password typing gives.
        Bytes write = {0x01, 0x01, 0x00, 0x04, 0x02};
        std::uint8_t key[3] = {};
        HexToBytesReversed(password, key, 3);
        write.insert(write.end(), key, key + 3);
        write.insert(write.end(), {0x00, 0x00, 0x00, 0x00, 0x02, 0x15, 0x03, 0x26});
        const auto written = pty.Exchange({testsupport::MakeFrame(at, 0x14, write)});
        ASSERT_EQ(written.size(), 1u);
        ASSERT_GE(written[0].size(), 9u) << "no answer to the write";
        EXPECT_EQ(written[0][8], 0x94) << "the write with the password " << password << " was refused";

        // A read of 剩余金额 (00900200) answers the amount typing gives, in BCD, least pair first.
        const auto money = pty.Exchange({testsupport::MakeFrame(at, 0x11, {0x00, 0x02, 0x90, 0x00})});
        ASSERT_EQ(money.size(), 1u);
        ASSERT_GE(money[0].size(), 12u + 8u) << "no answer of four data bytes to the read of the amount";
        std::string digits;
        for (const char c : amount)
            if (c != '.')
                digits += c;
        std::uint8_t bcd[4] = {};
        HexToBytesReversed(digits, bcd, 4);
        Bytes wanted(bcd, bcd + 4);
        for (std::uint8_t& b : wanted)
            b = static_cast<std::uint8_t>(b + 0x33);
        EXPECT_EQ(Bytes(money[0].begin() + 14, money[0].begin() + 18), wanted) << "the amount " << amount;
    }

    x->Close(run->Main());
    ASSERT_TRUE(run->Ends(testwait::kBound)) << run->Errors();
    const rtl::TIniFile kept(run->Ini().string());
    EXPECT_EQ(kept.ReadString("电表", "表号0", ""), Typed(replica.AddressEdits[0], Texts[1])) << run->Errors();
    EXPECT_EQ(kept.ReadString("电表", "密码", ""), Typed(replica.EditPw, Texts[1])) << run->Errors();
}

INSTANTIATE_TEST_SUITE_P(PasteRoadsOnX, PasteFromAnotherProgram,
                         ::testing::Values(TRoadCase{"CtrlV", TRoad::CtrlV}, TRoadCase{"ShiftInsert", TRoad::ShiftInsert},
                                           TRoadCase{"MiddleButton", TRoad::MiddleButton}, TRoadCase{"FieldMenu", TRoad::Menu}),
                         [](const ::testing::TestParamInfo<TRoadCase>& i) { return std::string(i.param.Name); });

// The log files in `folder`, each with what it holds.
std::map<std::string, std::string> LogFiles(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".log") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().filename().string()] = bytes.str();
        }
    return files;
}

// Whether a frame to `address` (six times the byte) stands in one of `files`, however the pane
// spaced its bytes.
bool Logged(const std::map<std::string, std::string>& files, std::uint8_t address)
{
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", address);
    std::string wanted = "68";
    for (int i = 0; i < 6; ++i)
        wanted += pair;
    wanted += "68";
    for (const auto& [name, bytes] : files) {
        std::string packed;
        for (const char c : bytes)
            if (c != ' ')
                packed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (packed.find(wanted) != std::string::npos)
            return true;
    }
    return false;
}

// The operator's 显示保存, 计数复位, a frame, 显示保存 by the X server's own clicks within one
// second (the log files are named by the second): the second save replaced the first save's files,
// and the first frame was then on disk nowhere. Every file a save wrote stays as it wrote it, and
// every frame is in a file. Tried from the start of a second until the second save met a name the
// first had taken.
//
// Each click waits for the save before it to stand on disk, as an operator sees the pane saved
// before reaching for the next button: two clicks sent back to back in no time at all (no person's
// hand is that fast) were seen to leave the pointer held in the window manager's grab of the first
// press, and the program then saw neither.
using SavesInOneSecondOnX = ConsoleBesideAnotherProgram<>;

TEST_F(SavesInOneSecondOnX, NoSaveReplacesAFileAnEarlierSaveWrote)
{
    TFrmMain& replica = run->Replica();
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = run->Ini().parent_path();  // where the program was started
    const QPoint save = run->On(replica.BtnSaveMemo), reset = run->On(replica.BtnTxCntClr);
    // A read of 00010000 at `address` (six times the byte), answered.
    const auto frame = [&](std::uint8_t address) {
        const auto replies = pty.Exchange({testsupport::MakeFrame(Bytes(6, address), 0x11, {0x00, 0x00, 0x01, 0x00})});
        ASSERT_EQ(replies.size(), 1u);
        ASSERT_FALSE(replies[0].empty()) << "no answer at " << int(address);
    };
    // Waits until a file holds the frame to `address`; the files then.
    const auto savedWith = [&](std::uint8_t address) {
        std::map<std::string, std::string> files;
        EXPECT_TRUE(WaitUntil([&] { return Logged(files = LogFiles(folder), address); }, testwait::kBound))
            << "no file holds the frame to " << int(address) << ": " << run->Errors();
        return files;
    };
    std::map<std::string, std::string> written;  // each file a save wrote, as it wrote it
    const auto note = [&](const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
        for (const auto& [name, bytes] : after)
            if (!before.contains(name) || before.at(name) != bytes)
                written[name] = bytes;
    };
    // A first save by an ordinary click, once the window takes clicks: the start's lines on disk.
    Click(replica.BtnSaveMemo);
    ASSERT_TRUE(WaitUntil([&] { return !LogFiles(folder).empty(); }, testwait::kBound))
        << "the first save wrote nothing: " << run->Errors();
    bool clashed = false;
    std::uint8_t address = 0x10;
    for (int attempt = 0; attempt < 5 && !clashed; ++attempt) {
        // From the start of a second of the clock the program names its files by.
        ASSERT_TRUE(WaitUntil([] {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000 < 50;
        }, std::chrono::seconds(5)));
        const auto start = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        const std::uint8_t first = ++address, second = ++address;
        frame(first);
        const auto before = LogFiles(folder);
        other->QuickClick(save);
        const auto afterFirst = savedWith(first);
        note(before, afterFirst);
        other->QuickClick(reset);
        frame(second);
        other->QuickClick(save);
        const auto afterSecond = savedWith(second);
        note(afterFirst, afterSecond);
        ASSERT_FALSE(HasFailure());
        const bool inOneSecond = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) == start;
        for (const auto& [name, bytes] : afterSecond)
            if (!afterFirst.contains(name) && name.find("_2.log") != std::string::npos)
                clashed = inOneSecond || clashed;
    }
    EXPECT_TRUE(clashed) << "no second save met a name the first had taken (never two saves in one second)";
    const auto files = LogFiles(folder);
    for (const auto& [name, bytes] : written) {
        const auto now = files.find(name);
        EXPECT_TRUE(now != files.end() && now->second == bytes) << name << " is no longer what its save wrote";
    }
    for (std::uint8_t a = 0x11; a <= address; ++a) {
        EXPECT_TRUE(Logged(files, a)) << "the frame to " << int(a) << " is in no file";
    }
}

} // namespace pasteonx
#endif
