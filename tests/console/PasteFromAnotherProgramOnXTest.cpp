// Text another program holds on the display (the clipboard and the selection), put by the operator
// into the console's filtered fields with the X server's own input: Ctrl+V, Shift+Insert, the
// middle button and the field menu's 粘贴. The program runs as an ordinary user with a window
// manager, its line on a pseudo-terminal whose master is the test's. Each field then holds what
// typing the same characters gives (worked out on the same window made here), the meter answers
// at the number and with the amount that typing gives and takes a write with the password typing
// gives, and the settings kept at the close hold the same.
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
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef AMMERLIN_HAS_PROGRAM
namespace pasteonx {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using xwordprobe::Typed;

// Another program on the display: it holds the clipboard and the primary selection with a text,
// which it gives as UTF-8 to whoever asks (from a thread of its own, while the test drives the
// console), and presses keys with Shift held, which the test session's input does not.
class TAnotherProgram {
public:
    explicit TAnotherProgram(const std::string& display)
    {
        c_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        w_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          screen->root_visual, 0, nullptr);
        clipboard_ = Atom("CLIPBOARD");
        targets_ = Atom("TARGETS");
        texts_ = {Atom("UTF8_STRING"), Atom("text/plain;charset=utf-8")};
        ready_ = clipboard_ && targets_ && texts_[0] && texts_[1];
        if (ready_)
            server_ = std::thread([this] { Serve(); });
    }
    ~TAnotherProgram()
    {
        if (server_.joinable()) {
            xcb_client_message_event_t end{};
            end.response_type = XCB_CLIENT_MESSAGE;
            end.format = 32;
            end.window = w_;
            end.type = targets_;
            xcb_send_event(c_, 0, w_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&end));
            xcb_flush(c_);
            server_.join();
        }
        xcb_disconnect(c_);
    }
    bool Ready() const { return ready_; }
    // How many times this program has given its text to whoever asked.
    int TextsGiven() const { return given_; }
    // Takes the clipboard and the selection with `text` (again: a selection made in the console
    // since takes it away); true once the server names this program their owner.
    bool Hold(const std::string& text)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            text_ = text;
        }
        for (const xcb_atom_t selection : {clipboard_, static_cast<xcb_atom_t>(XCB_ATOM_PRIMARY)})
            xcb_set_selection_owner(c_, w_, selection, XCB_CURRENT_TIME);
        for (const xcb_atom_t selection : {clipboard_, static_cast<xcb_atom_t>(XCB_ATOM_PRIMARY)}) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr);
            const bool ours = owner && owner->owner == w_;
            std::free(owner);
            if (!ours)
                return false;
        }
        return true;
    }
    // A click at a point of the screen with no wait before it (the test session's clicks come
    // half a second apart), so that several fall in one second.
    void QuickClick(const QPoint& at)
    {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(at.x()),
                            static_cast<std::int16_t>(at.y()), 0);
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // on its way
    }
    // Gives the primary selection up (its owner is then nobody).
    void LetThePrimaryGo()
    {
        xcb_set_selection_owner(c_, XCB_NONE, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // done
    }
    // Shift+Insert as the keyboard gives it.
    void ShiftInsert()
    {
        const std::uint8_t shift = KeyCode(0xFFE1), insert = KeyCode(0xFF63);
        xcb_test_fake_input(c_, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_PRESS, insert, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, insert, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, root_, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // on its way
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }
    std::uint8_t KeyCode(std::uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
        std::uint8_t code = 0;
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int k = 0; k < count * map->keysyms_per_keycode && !code; ++k)
                if (syms[k] == keysym)
                    code = static_cast<std::uint8_t>(setup->min_keycode + k / map->keysyms_per_keycode);
        }
        std::free(map);
        return code;
    }
    // Answers each request for the text until the destructor's message comes.
    void Serve()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CLIENT_MESSAGE) {
                std::free(event);
                return;
            }
            if (type == XCB_SELECTION_REQUEST) {
                const auto* r = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                xcb_atom_t property = r->property ? r->property : r->target;
                if (r->target == targets_) {
                    const xcb_atom_t offered[] = {targets_, texts_[0], texts_[1]};
                    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, property, XCB_ATOM_ATOM, 32, 3, offered);
                } else if (r->target == texts_[0] || r->target == texts_[1]) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, property, r->target, 8,
                                        static_cast<std::uint32_t>(text_.size()), text_.data());
                    ++given_;
                } else {
                    property = XCB_NONE;
                }
                xcb_selection_notify_event_t told{};
                told.response_type = XCB_SELECTION_NOTIFY;
                told.time = r->time;
                told.requestor = r->requestor;
                told.selection = r->selection;
                told.target = r->target;
                told.property = property;
                xcb_send_event(c_, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&told));
                xcb_flush(c_);
            }
            std::free(event);
        }
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0, w_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0;
    std::vector<xcb_atom_t> texts_;
    std::mutex mutex_;
    std::string text_;
    std::thread server_;
    std::atomic<int> given_ = 0;
    bool ready_ = false;
};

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
    std::optional<TAnotherProgram> other;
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
        case TRoad::ShiftInsert: other->ShiftInsert(); break;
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
