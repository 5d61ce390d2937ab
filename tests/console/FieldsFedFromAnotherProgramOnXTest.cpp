// Text from another program on the display, put into the console's filtered fields by the X
// server's own input as an operator puts it: Ctrl+V, Shift+Insert, the field menu's 粘贴, a drop
// dragged from the other program's window (the XDND protocol), and an input method's commit (the
// compose input method with a table of the test's, whose sequence commits the whole text at once).
// The program runs as an ordinary user with a window manager, its line on a pseudo-terminal whose
// master is the test's. Each road must leave in the field what the X server's keys give for the
// same text (the characters a keyboard has; typing the rest is refused) and what typing the whole
// text gives on the same window made here, and the equipment on the line must then get the bytes
// it got after the keys: the meter's answers at the number, with the password and the amount, its
// event report, and the composer's command with its control code, identifier and data.
#include "OtherProgramOnX.h"
#include "PtyPair.h"
#include "RunOnXAsUser.h"
#include "XWordProbes.h"
#include "common/Frame645.h"
#include "console/FFrmMain.h"
#include "console/FFrmOrd.h"
#include "meter/FFunct.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef AMMERLIN_HAS_PROGRAM
namespace fedonx {

using otherprogram::TOtherProgram;

using Bytes = std::vector<std::uint8_t>;
using xwordprobe::Typed;

// What an operator copies from elsewhere: Chinese, letters and blanks around hexadecimal digits,
// and a text longer than any field with what each field takes far into it.
const char* const Texts[] = {
    "电表zz 12",
    "1.5ab 电表电表电表电表电表电表 9 ７ 6F 0.1",
};

// Words an input method commits among typed keys: Pause and the word's letter commit it.
struct TWord {
    char Key;
    const char* Text;
};
const TWord Words[] = {{'w', "34"}, {'e', "67"}};

// The compose table the program's input method reads: Pause and the text's number commit it.
std::string ComposeTable()
{
    std::string table;
    for (std::size_t i = 0; i < std::size(Texts); ++i)
        table += "<Pause> <" + std::to_string(i + 1) + "> : \"" + Texts[i] + "\"\n";
    for (const TWord& word : Words)
        table += std::string("<Pause> <") + word.Key + "> : \"" + word.Text + "\"\n";
    return table;
}

enum class TRoad { CtrlV, ShiftInsert, MiddleButton, Menu, Drop, InputMethod };

struct TRoadCase {
    const char* Name;
    TRoad Road;
};

// The field a Tab in `edit` moves the focus to, on the window made here (laid out as the
// program's); none when it is no line edit.
QLineEdit* NextByTab(QLineEdit* edit)
{
    for (QWidget* w = edit->nextInFocusChain(); w && w != edit; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(edit->window()))
            return qobject_cast<QLineEdit*>(w);
    }
    return nullptr;
}

// A field of the program, what it is called, and what the equipment on the line gets once it
// holds a text.
struct TField {
    const char* Name;
    QLineEdit* Edit;  // the replica's
    std::function<Bytes(const std::string& typed)> Line;
};

// The program as an ordinary user on the test's X server, its line on the test's pseudo-terminal,
// its input method the compose table of the test's, and another program on the same display.
template <class Base = ::testing::TestWithParam<TRoadCase>>
class FieldsFedOnX : public userrun::RunOnXAsUser<Base> {
protected:
    void SetUp() override
    {
        ::chmod(pty.SlavePath().c_str(), 0666);  // the line is the user's to open
        ::chmod(table.path().toLocal8Bit().constData(), 0755);
        compose = table.filePath(QStringLiteral("compose")).toStdString();
        std::ofstream(compose) << ComposeTable();
        ::chmod(compose.c_str(), 0644);
        ::setenv("QT_IM_MODULE", "compose", 1);
        ::setenv("XCOMPOSEFILE", compose.c_str(), 1);
        userrun::RunOnXAsUser<Base>::SetUp();
        ::unsetenv("QT_IM_MODULE");
        ::unsetenv("XCOMPOSEFILE");
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
            return;
        other.emplace(this->x->Display());
        ASSERT_TRUE(other->Ready()) << "the other program could not reach the display";
        ASSERT_TRUE(other->HasKey(0xFF13)) << "the keyboard has no Pause key to begin the input method's sequence";
    }
    // "串口打开" clicked; done once the program has dropped what waited on its line.
    void OpenTheLine()
    {
        // Once the program takes clicks: a triple click in 密码 gives the display its password.
        QLineEdit* password = this->run->Replica().EditPw;
        const QPoint at = On(password);
        ASSERT_TRUE(WaitUntil([&] {
            this->x->Click(at.x(), at.y(), 1, 3);
            return WaitUntil([&] { return this->x->PrimaryText(std::chrono::seconds(1)) == password->text().toStdString(); },
                             std::chrono::seconds(5));
        }, testwait::kBound)) << "the program took no click: " << this->x->SelectionWhy();
        pty.WatchInputDrop();
        Press(this->run->Replica().TbtnComOpen, false);
        ASSERT_TRUE(WaitUntil([&] { return pty.InputDropped(); }, testwait::kBound))
            << "the port did not open: " << this->run->Errors();
    }
    // Where a widget of the replica stands on the screen in the program's window of the same title.
    QPoint On(QWidget* widget)
    {
        QWidget* window = widget->window();
        if (window == &this->run->Replica())
            return this->run->On(widget);
        const QPoint at = widget->mapTo(window, widget->rect().center());
        const TXSession::TRect r = this->x->Geometry(Window(window));
        return {r.X + at.x(), r.Y + at.y()};
    }
    // The program's top-level window of the replica's `window`'s title.
    xcb_window_t Window(QWidget* window)
    {
        if (window == &this->run->Replica())
            return this->run->Main();
        const std::string title = window->windowTitle().toStdString();
        for (const auto& [w, name] : this->x->Stacking())
            if (name == title)
                return w;
        return 0;
    }
    // A click on the program's button, check box or radio button, and the same on the replica
    // when asked (where it changes what is shown, the two stay laid out alike).
    void Press(QAbstractButton* button, bool alsoHere = true)
    {
        QPoint at = On(button);
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
            QStyleOptionButton option;
            option.initFrom(button);
            const QStyle::SubElement indicator =
                qobject_cast<QCheckBox*>(button) ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
            const QPoint centre = button->rect().center();
            at += button->style()->subElementRect(indicator, &option, button).center() - centre;
        }
        this->x->Click(at.x(), at.y());
        if (alsoHere)
            button->click();
        QCoreApplication::processEvents();
    }
    // What a field emptied and left for `away`, then clicked in the middle and `text` typed gives
    // once it is left, on the window made here.
    static std::string ClickedAndTyped(QLineEdit* edit, QWidget* away, const std::string& text)
    {
        edit->setFocus();
        edit->clear();
        away->setFocus();
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        return xwordprobe::TypeAndLeave(edit, text);
    }
    // The program's field emptied as an operator empties it: a click into it, End, Shift+Home,
    // Backspace; then 0 typed and selected by a triple click, which the selection tells (the
    // program then owns the display's selection with "0": it has taken the click, the window
    // manager has given it the keyboard, and the field held nothing else), and Backspace.
    void Empty(QLineEdit* edit)
    {
        const QPoint at = On(edit);
        ASSERT_TRUE(WaitUntil([&] {
            this->x->Click(at.x(), at.y());
            this->x->Key(0xFF57);        // End
            other->Key(0xFF50, true);    // Shift+Home
            this->x->Key(0xFF08);        // BackSpace
            this->x->Key('0');
            other->LetThePrimaryGo();
            this->x->Click(at.x(), at.y(), 1, 3);
            return WaitUntil([&] { return this->x->PrimaryText(std::chrono::seconds(1)) == std::optional<std::string>("0"); },
                             std::chrono::seconds(5));
        }, testwait::kBound)) << "the field was not emptied: " << this->x->SelectionWhy();
        ASSERT_TRUE(this->x->ManagerRoundTrip(testwait::kBound));
        this->x->Key(0xFF08);  // BackSpace
    }
    // Into the program's field, emptied (Empty): the other program takes the clipboard and the
    // selections with the `index`th text, which the road puts in (the keys: what of it a keyboard
    // has); Tab leaves the field.
    void PutIn(QLineEdit* edit, std::size_t index, std::optional<TRoad> road)
    {
        const std::string text = Texts[index];
        const QPoint at = On(edit);
        Empty(edit);
        ASSERT_FALSE(this->HasFatalFailure());
        ASSERT_TRUE(other->Hold(text)) << "the other program could not hold the text";
        if (!road) {
            other->Type(text);
        } else {
            switch (*road) {
            case TRoad::CtrlV: this->x->Key('v', true); break;
            case TRoad::ShiftInsert: other->Key(0xFF63, true); break;
            case TRoad::MiddleButton: {
                // Tab once the program has fetched the selection's text: the window manager holds
                // the button in its grab until it lets the click through, and keys sent at once
                // behind it reach the program first.
                const int given = other->TextsGiven();
                this->x->Click(at.x(), at.y(), 2);
                ASSERT_TRUE(WaitUntil([&] { return other->TextsGiven() > given; }, testwait::kBound))
                    << "the program did not fetch the selection's text";
                break;
            }
            case TRoad::Menu: {
                const std::size_t before = this->x->Popups().size();
                this->x->Click(at.x(), at.y(), 3);
                ASSERT_TRUE(WaitUntil([&] { return this->x->Popups().size() > before; }, testwait::kBound))
                    << "the field menu did not open";
                this->x->Key('p');
                ASSERT_TRUE(WaitUntil([&] { return this->x->Popups().size() == before && this->x->PointerFree(); },
                                      testwait::kBound))
                    << "the field menu stayed";
                break;
            }
            case TRoad::Drop: {
                const std::string why = other->Drop(Window(edit->window()), at, testwait::kBound);
                ASSERT_EQ(why, "") << "the drop";
                break;
            }
            case TRoad::InputMethod:
                other->Key(0xFF13);  // Pause
                other->Key('1' + static_cast<std::uint32_t>(index));
                break;
            }
        }
        this->x->Key(0xFF09);  // Tab
    }
    // The window manager answered: a click it still holds in its grab, or a focus it has not given
    // yet, would let a triple click overtake the input before it.
    void AfterTheWindowManager()
    {
        EXPECT_TRUE(this->x->ManagerRoundTrip(testwait::kBound)) << "the window manager did not answer";
    }
    // The program's text in the field, as a triple click selects it, once it is `wanted` (the
    // program has then handled the input before); what it was at the bound otherwise.
    std::string Shown(QLineEdit* edit, const std::string& wanted)
    {
        AfterTheWindowManager();
        return xwordprobe::SelectedAt(*this->x, On(edit), wanted);
    }
    // Each field by the keys and then by the test's road, for each text: the field holds what
    // typing gives, and the line carries after the road what it carried after the keys.
    void CheckFields(const std::vector<TField>& fields)
    {
        const TRoadCase road = this->GetParam();
        for (std::size_t t = 0; t < std::size(Texts); ++t) {
            for (const TField& field : fields) {
                SCOPED_TRACE(std::string(field.Name) + " by " + road.Name + " of \"" + Texts[t] + "\"");
                if (road.Road == TRoad::InputMethod && !field.Edit->testAttribute(Qt::WA_InputMethodEnabled))
                    continue;  // the field takes no input method
                const std::string typed = Typed(field.Edit, Texts[t]);
                PutIn(field.Edit, t, std::nullopt);
                ASSERT_FALSE(this->HasFatalFailure());
                ASSERT_EQ(Shown(field.Edit, typed), typed) << "by the keys: " << this->x->SelectionWhy();
                const Bytes keys = field.Line ? field.Line(typed) : Bytes();
                PutIn(field.Edit, t, road.Road);
                ASSERT_FALSE(this->HasFatalFailure());
                EXPECT_EQ(Shown(field.Edit, typed), typed) << this->x->SelectionWhy();
                if (field.Line) {
                    EXPECT_FALSE(keys.empty()) << "nothing on the line after the keys";
                    EXPECT_EQ(field.Line(typed), keys) << "the line after the road";
                }
            }
        }
    }
    // "组命令帧" opens the composer, which the operator moves down off the main window's tool bar
    // by its title bar (its buttons send).
    void OpenTheComposer()
    {
        TFrmMain& w = this->run->Replica();
        this->Press(w.TbtnCmdRd9010);
        ASSERT_NE(w.Composer, nullptr);
        TFrmSend& composer = *w.Composer;
        ASSERT_TRUE(WaitUntil([&] { return this->Window(&composer) != 0 && this->x->Viewable(this->Window(&composer)); },
                              testwait::kBound))
            << "the composer did not open";
        ASSERT_TRUE(this->x->ManagerRoundTrip(testwait::kBound));
        {
            const TXSession::TRect r = this->x->Geometry(this->Window(&composer));
            ASSERT_EQ(r.Width, composer.width());
            ASSERT_EQ(r.Height, composer.height());
        }
        const int below =
            this->x->Geometry(this->run->Main()).Y + w.TbtnCmdRd9010->mapTo(&w, QPoint(0, w.TbtnCmdRd9010->height())).y() + 40;
        // By its title bar, over the client's top edge; again if the manager did not take the drag.
        ASSERT_TRUE(WaitUntil([&] {
            const TXSession::TRect r = this->x->Geometry(this->Window(&composer));
            this->x->Move(r.X + r.Width / 2, r.Y - 8);
            this->x->Press();
            for (int step = 1; step <= 10; ++step)
                this->x->Move(r.X + r.Width / 2, r.Y - 8 + (below + 20 - r.Y) * step / 10);
            this->x->Release();
            return WaitUntil([&] { return this->x->Geometry(this->Window(&composer)).Y >= below; },
                             std::chrono::seconds(3));
        }, testwait::kBound)) << "the composer was not moved";
        ASSERT_TRUE(this->x->ManagerRoundTrip(testwait::kBound));
    }
    // Keys typed and words committed by the input method as a person typing fast gives them, each
    // before the program has handled the one before, into each program's field emptied first:
    // `script` is the keys' characters, '\b' for Backspace, and a word's letter for its commit.
    // Nothing typed before a word lands after it and nothing is lost: the field holds what typing
    // the same keys with the words' characters gives on the window made here.
    void CheckKeysAroundCommits(const std::vector<std::pair<const char*, QLineEdit*>>& fields, const std::string& script)
    {
        for (const auto& [name, edit] : fields) {
            SCOPED_TRACE(name);
            edit->setFocus();
            edit->clear();
            for (const char c : script) {
                const auto word = std::find_if(std::begin(Words), std::end(Words), [c](const TWord& w) { return w.Key == c; });
                if (c == '\b')
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Backspace, QString(), Qt::NoModifier);
                for (const QChar t : word != std::end(Words) ? QString::fromLatin1(word->Text) : c == '\b' ? QString() : QString(QChar::fromLatin1(c)))
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(t), Qt::NoModifier);
            }
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier);
            const std::string typed = edit->text().toStdString();
            Empty(edit);
            ASSERT_FALSE(this->HasFatalFailure());
            for (const char c : script) {
                if (c == '\b') {
                    this->x->Key(0xFF08);  // BackSpace
                } else if (std::any_of(std::begin(Words), std::end(Words), [c](const TWord& w) { return w.Key == c; })) {
                    this->x->Key(0xFF13);  // Pause
                    this->x->Key(static_cast<std::uint8_t>(c));
                } else {
                    this->x->Key(static_cast<std::uint8_t>(c));
                }
            }
            this->x->Key(0xFF09);  // Tab
            EXPECT_EQ(Shown(edit, typed), typed) << this->x->SelectionWhy();
        }
    }
    // A key, Tab and at once a word and a key, typed fast into `edit` emptied first: the key stays
    // in `edit`, the word and the key after it go to the field the Tab moved to (chosen whole by
    // the Tab), as typing "1", Tab, "345" gives.
    void CheckWordAfterTab(const char* name, QLineEdit* edit)
    {
        SCOPED_TRACE(std::string("a Tab typed ahead of the word, from ") + name);
        QLineEdit* next = NextByTab(edit);
        ASSERT_NE(next, nullptr) << "a Tab in the field goes to no line edit";
        const std::string first = Typed(edit, "1");
        const std::string second = Typed(next, "345");
        Empty(edit);
        ASSERT_FALSE(this->HasFatalFailure());
        this->x->Key('1');
        this->x->Key(0xFF09);  // Tab
        this->x->Key(0xFF13);  // Pause
        this->x->Key('w');     // "34"
        this->x->Key('5');
        this->x->Key(0xFF09);  // Tab
        EXPECT_EQ(Shown(next, second), second) << this->x->SelectionWhy();
        EXPECT_EQ(Shown(edit, first), first) << this->x->SelectionWhy();
    }
    // One exchange with the program: `request` written on the line (nothing: only read), the
    // reply read.
    Bytes Exchange(const Bytes& request)
    {
        const auto replies = pty.Exchange({request});
        return replies.empty() ? Bytes() : replies[0];
    }

    QTemporaryDir table;
    std::string compose;
    std::unique_ptr<PtyPair> line = std::make_unique<PtyPair>();
    PtyPair& pty = *line;
    std::optional<TOtherProgram> other;
};

const Bytes Broadcast(6, 0xAA);

// The meter's fields in the black list with nothing checked (every address answered): its number,
// its password, the amount 剩余金额 (自定义数据), and the event report's 命令 and 响应 (硬件设置,
// 事件使能: the meter answers the read of the event with 响应).
class MeterFieldsFedOnX : public FieldsFedOnX<> {
protected:
    void Settings(rtl::TIniFile& ini) override
    {
        ini.WriteInteger("系统", "测试类型", 3);
        ini.WriteString("系统", "串口设备", pty.SlavePath());
    }
};

TEST_P(MeterFieldsFedOnX, HoldWhatTypingGivesAndTheMeterAnswersAsAfterTyping)
{
    TFrmMain& w = run->Replica();
    Press(w.CheckBox2);
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    Press(w.CheckIO);
    Press(w.BbtnEventEn);
    ASSERT_FALSE(w.EditMoney->isHidden()) << "the amounts are not shown";

    // The number as the program's field now holds it: the one the meter answers the broadcast with.
    const auto number = [&] {
        const Bytes reply = Exchange(testsupport::MakeFrame(Broadcast, 0x13, {}));
        return reply.size() >= 8 ? Bytes(reply.begin() + 1, reply.begin() + 7) : Bytes();
    };
    const std::vector<TField> fields = {
        {"表号名单1", w.AddressEdits[0], [&](const std::string&) { return number(); }},
        {"密码", w.EditPw,
         [&](const std::string& typed) {
             // A 2007 write of the date with the password typing gives.
             Bytes data = {0x01, 0x01, 0x00, 0x04, 0x02};
             std::uint8_t key[3] = {};
             HexToBytesReversed(typed, key, 3);
             data.insert(data.end(), key, key + 3);
             data.insert(data.end(), {0x00, 0x00, 0x00, 0x00, 0x02, 0x15, 0x03, 0x26});
             return Exchange(testsupport::MakeFrame(number(), 0x14, data));
         }},
        {"剩余金额", w.EditMoney, [&](const std::string&) { return Exchange(testsupport::MakeFrame(number(), 0x11, {0x00, 0x02, 0x90, 0x00})); }},
        {"事件上报 命令", w.EventEdits[0], nullptr},
        {"事件上报 响应", w.EventEdits[1], [&](const std::string&) { return Exchange(testsupport::MakeLineFrame(Broadcast, 0xE1, {})); }},
    };
    CheckFields(fields);
}

// The panel's other fields of the same kinds: 透支金额 (an amount), 编程次数 (digits), 运行1 (hex),
// each read back by the master as DL/T 645-2007 data, and the fields the line does not show at
// once (整点冻结值, the second address row, the event report's last two edits).
TEST_P(MeterFieldsFedOnX, TheOtherRegistersHoldWhatTypingGivesAndTheMeterAnswersAsAfterTyping)
{
    TFrmMain& w = run->Replica();
    Press(w.CheckBox2);
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(w.EditMoney2->isHidden()) << "the amounts are not shown";
    const auto read = [&](Bytes id) {
        return [this, id](const std::string&) {
            const Bytes reply = Exchange(testsupport::MakeFrame(Broadcast, 0x13, {}));
            const Bytes number = reply.size() >= 8 ? Bytes(reply.begin() + 1, reply.begin() + 7) : Bytes();
            return Exchange(testsupport::MakeFrame(number, 0x11, id));
        };
    };
    CheckFields({
        {"透支金额", w.EditMoney2, read({0x01, 0x02, 0x90, 0x00})},
        {"编程次数", w.EditRro, read({0x00, 0x00, 0x30, 0x03})},
        {"运行1", w.EditStaRun[0], read({0x01, 0x05, 0x00, 0x04})},
        {"整点冻结值", w.EdiMonth, nullptr},
        {"表号名单2", w.AddressEdits[1], nullptr},
        {"事件上报 3", w.EventEdits[2], nullptr},
        {"事件上报 4", w.EventEdits[3], nullptr},
    });
}

// The composer's fields in the white-list test, one meter in its list: 控制码 and 数据标识 (数据标识
// chosen), and 自定义数据 (its kind chosen); what leaves by "组命令帧" after "确认" ("强制取消" frees
// the button for the next, and "取消" the confirmation).
class ComposerFieldsFedOnX : public FieldsFedOnX<> {
protected:
    void Settings(rtl::TIniFile& ini) override
    {
        ini.WriteInteger("系统", "测试类型", 2);
        ini.WriteString("系统", "串口设备", pty.SlavePath());
    }
};

TEST_P(ComposerFieldsFedOnX, HoldWhatTypingGivesAndTheCommandIsTheTypedOne)
{
    TFrmMain& w = run->Replica();
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    OpenTheComposer();
    ASSERT_FALSE(HasFatalFailure());
    TFrmSend& composer = *w.Composer;
    Press(composer.BitBtnMeterAdd);
    // Clicked in the program alone: the replica has no line to send on.
    const auto command = [&](const std::string&) {
        Press(composer.BitBtn2, false);  // 确认
        Press(w.TBtCancel, false);       // 强制取消
        Press(w.TbtnCmdRd9010, false);   // 组命令帧
        const Bytes sent = Exchange({});
        Press(composer.BitBtn3, false);  // 取消
        return sent;
    };
    CheckFields({{"控制码", composer.Edit6, command}, {"数据标识", composer.EditBiaozhi, command}});
    Press(composer.RadioButton3);
    CheckFields({{"自定义数据", composer.EditData2, command}});
}

// Keys typed around words the input method commits, into the fields that take its words, keep
// their order and all reach the field: on the main window, the meter's number, its password and
// an amount; in the composer, 数据标识 and 自定义数据.
class MeterKeysAroundCommitsOnX : public FieldsFedOnX<::testing::Test> {
protected:
    void Settings(rtl::TIniFile& ini) override
    {
        ini.WriteInteger("系统", "测试类型", 3);
        ini.WriteString("系统", "串口设备", pty.SlavePath());
    }
    // "34" typed fast into the program by `road`: its keys, or the input method's word.
    void Type34(const char* road)
    {
        if (std::string(road) == "keys") {
            x->Key('3');
            x->Key('4');
        } else {
            x->Key(0xFF13);  // Pause
            x->Key('w');     // "34"
        }
    }
    // Where the start of the log pane's first line stands on the screen.
    QPoint FirstLineOf(QPlainTextEdit* pane)
    {
        QWidget* view = pane->viewport();
        return On(view) - QPoint(view->width() / 2 - 4, view->height() / 2 - pane->fontMetrics().height() / 2 - 3);
    }
    // The pane's first line as a triple click at its start `first` selects it, once it is `wanted`;
    // what it was at the bound otherwise.
    std::string FirstLine(const QPoint& first, const std::string& wanted)
    {
        AfterTheWindowManager();
        return xwordprobe::SelectedAt(*x, first, wanted);
    }
    const std::string logged = "提示：\n";  // the pane's first line, as the program starts
};

TEST_F(MeterKeysAroundCommitsOnX, TypedKeysAndCommittedWordsKeepTheirOrderInTheField)
{
    TFrmMain& w = run->Replica();
    Press(w.CheckBox2);
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(w.EditMoney->isHidden()) << "the amounts are not shown";
    const std::vector<std::pair<const char*, QLineEdit*>> fields = {
        {"表号名单1", w.AddressEdits[0]}, {"密码", w.EditPw}, {"剩余金额", w.EditMoney}};
    CheckKeysAroundCommits(fields, "12w\b5e8");
    CheckKeysAroundCommits(fields, "w\b\be9w");
}

// A word typed fast behind a Tab goes to the field the Tab moved to, from each of the main
// window's fields that take its words. A Tab in 密码 moves to N 相电流, which stands read-only: the
// word "34" and the key 5 are refused there as the keys are, and "0.000" stays.
TEST_F(MeterKeysAroundCommitsOnX, AWordTypedAfterATabGoesToTheFieldTheTabMovedTo)
{
    TFrmMain& w = run->Replica();
    Press(w.CheckBox2);
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& [name, edit] : std::vector<std::pair<const char*, QLineEdit*>>{
             {"表号名单1", w.AddressEdits[0]}, {"密码", w.EditPw}, {"剩余金额", w.EditMoney}}) {
        if (!NextByTab(edit))
            continue;  // a Tab there moves to no field that takes the word
        CheckWordAfterTab(name, edit);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// From the read-only N 相电流, Shift+Tab and at once a word and a key, typed fast: they go to 密码,
// where the Shift+Tab moved the focus, as typing "345" there gives; the word is no more lost
// than the keys typed after it: the word's commit, made while the Shift+Tab still waits to be
// delivered, waits for its turn and is judged where it goes then ("000345", as after the keys).
TEST_F(MeterKeysAroundCommitsOnX, AWordTypedAfterAShiftTabOutOfAReadOnlyFieldGoesToTheFieldItMovedTo)
{
    TFrmMain& w = run->Replica();
    Press(w.CheckBox2);
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(w.EdtAmpN->isReadOnly());
    const std::string typed = Typed(w.EditPw, "345");
    for (const char* road : {"keys", "an input method's word"}) {
        SCOPED_TRACE(std::string("Shift+Tab out of N 相电流, then at once ") + road);
        Empty(w.EditPw);
        ASSERT_FALSE(HasFatalFailure());
        const QPoint at = On(w.EdtAmpN);
        x->Click(at.x(), at.y());
        ASSERT_TRUE(x->ManagerRoundTrip(testwait::kBound));
        other->Key(0xFF09, true);  // Shift+Tab
        Type34(road);
        x->Key('5');
        x->Key(0xFF09);  // Tab
        EXPECT_EQ(Shown(w.EditPw, typed), typed) << x->SelectionWhy();
    }
}

// A click out of the read-only N 相电流 into a field beside it, or out of that field into N 相电流,
// and at once, typed fast, a word (or its keys) and a key: both go where the keys go, each road as
// the other. Into a field that takes them, what the click there and typing "345" give; into
// N 相电流, nothing, and the field left keeps what it held.
TEST_F(MeterKeysAroundCommitsOnX, AWordTypedAtOnceAfterAClickToOrFromAReadOnlyFieldGoesWhereItsKeysGo)
{
    TFrmMain& w = run->Replica();
    Press(w.CheckBox2);
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    QLineEdit* readOnly = w.EdtAmpN;
    ASSERT_TRUE(readOnly->isReadOnly());
    const std::string shown = readOnly->text().toStdString();
    struct TRow {
        const char* Name;
        QLineEdit* From;
        QLineEdit* To;
    };
    const TRow rows[] = {
        {"out of N 相电流 into 密码", readOnly, w.EditPw},
        {"out of N 相电流 into 表号名单1", readOnly, w.AddressEdits[0]},
        {"out of 密码 into N 相电流", w.EditPw, readOnly},
        {"out of 表号名单1 into N 相电流", w.AddressEdits[0], readOnly},
    };
    for (const TRow& row : rows) {
        for (const char* road : {"keys", "an input method's word"}) {
            SCOPED_TRACE(std::string("a click ") + row.Name + ", then at once " + road);
            const std::string from = row.From->isReadOnly() ? shown : Typed(row.From, "");
            const std::string to = row.To->isReadOnly() ? shown : ClickedAndTyped(row.To, readOnly, "345");
            if (!row.To->isReadOnly()) {
                Empty(row.To);
                ASSERT_FALSE(HasFatalFailure());
            }
            if (row.From->isReadOnly()) {
                const QPoint at = On(row.From);
                x->Click(at.x(), at.y());
                ASSERT_TRUE(x->ManagerRoundTrip(testwait::kBound));
            } else {
                Empty(row.From);
                ASSERT_FALSE(HasFatalFailure());
            }
            const QPoint at = On(row.To);
            x->Click(at.x(), at.y());
            // Once the window manager has let the click through (it holds a click in its grab, and
            // keys sent at once overtake it, whatever road they take): the click then waits in
            // the program's queue with the keys behind it, read in one batch.
            ASSERT_TRUE(x->ManagerRoundTrip(testwait::kBound));
            Type34(road);
            x->Key('5');
            x->Key(0xFF09);  // Tab
            EXPECT_EQ(Shown(row.To, to), to) << "the field clicked: " << x->SelectionWhy();
            EXPECT_EQ(Shown(row.From, from), from) << "the field left: " << x->SelectionWhy();
        }
    }
}

// A log pane clicked into (to select a line, as an operator copies one) and an input method's word
// typed there: the pane, which refuses keys, takes no word either, and its first line stays as the
// program logged it (显示保存 writes the panes' lines).
TEST_F(MeterKeysAroundCommitsOnX, ALogPaneTakesNoWordTypedIntoIt)
{
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    TFrmMain& w = run->Replica();
    QPlainTextEdit* pane = w.MemoRes;
    ASSERT_TRUE(pane->isVisibleTo(&w)) << "the pane is not shown";
    const QPoint first = FirstLineOf(pane);
    ASSERT_EQ(FirstLine(first, logged), logged) << x->SelectionWhy();
    for (const char* road : {"keys", "an input method's word"}) {
        SCOPED_TRACE(road);
        x->Click(first.x(), first.y());
        Type34(road);
        EXPECT_EQ(FirstLine(first, logged), logged) << x->SelectionWhy();
    }
}

// A click out of 密码 into a log pane, or out of the pane into 密码, and at once, typed fast, a
// word (or its keys) and a key: the pane takes neither road and its first line stays as the program
// logged it; 密码 takes both alike when clicked, and keeps what it held when left.
TEST_F(MeterKeysAroundCommitsOnX, AWordTypedAtOnceAfterAClickToOrFromALogPaneGoesWhereItsKeysGo)
{
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    TFrmMain& w = run->Replica();
    QPlainTextEdit* pane = w.MemoRes;
    ASSERT_TRUE(pane->isVisibleTo(&w)) << "the pane is not shown";
    const QPoint first = FirstLineOf(pane);
    QLineEdit* password = w.EditPw;
    const std::string left = Typed(password, "");
    const std::string typed = ClickedAndTyped(password, pane, "345");
    for (const bool intoThePane : {true, false}) {
        for (const char* road : {"keys", "an input method's word"}) {
            SCOPED_TRACE(std::string(intoThePane ? "a click out of 密码 into the pane" : "a click out of the pane into 密码") +
                         ", then at once " + road);
            Empty(password);
            ASSERT_FALSE(HasFatalFailure());
            if (intoThePane) {
                x->Click(first.x(), first.y());
            } else {
                x->Click(first.x(), first.y());
                ASSERT_TRUE(x->ManagerRoundTrip(testwait::kBound));
                const QPoint at = On(password);
                x->Click(at.x(), at.y());
            }
            ASSERT_TRUE(x->ManagerRoundTrip(testwait::kBound));
            Type34(road);
            x->Key('5');
            if (!intoThePane)
                x->Key(0xFF09);  // Tab
            EXPECT_EQ(FirstLine(first, logged), logged) << x->SelectionWhy();
            const std::string wanted = intoThePane ? left : typed;
            EXPECT_EQ(Shown(password, wanted), wanted) << x->SelectionWhy();
        }
    }
}

class ComposerKeysAroundCommitsOnX : public FieldsFedOnX<::testing::Test> {
protected:
    void Settings(rtl::TIniFile& ini) override
    {
        ini.WriteInteger("系统", "测试类型", 2);
        ini.WriteString("系统", "串口设备", pty.SlavePath());
    }
};

TEST_F(ComposerKeysAroundCommitsOnX, TypedKeysAndCommittedWordsKeepTheirOrderInTheField)
{
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    OpenTheComposer();
    ASSERT_FALSE(HasFatalFailure());
    TFrmSend& composer = *run->Replica().Composer;
    CheckKeysAroundCommits({{"数据标识", composer.EditBiaozhi}}, "12w\b5e8");
    Press(composer.RadioButton3);
    CheckKeysAroundCommits({{"自定义数据", composer.EditData2}}, "w\b\be9w1");
}

// The focus moves between the keys and a word typed fast behind them: a word typed after a Tab goes
// to the field the Tab moved to, and a word typed at once after a click into the other window
// (the window manager's notice of the change read in the same batch as the word's keys) goes to the
// field clicked; each as typed keys of the same characters go.
TEST_F(ComposerKeysAroundCommitsOnX, AWordTypedAfterATabOrAClickIntoTheOtherWindowGoesWhereTheFocusIsThen)
{
    OpenTheLine();
    ASSERT_FALSE(HasFatalFailure());
    OpenTheComposer();
    ASSERT_FALSE(HasFatalFailure());
    TFrmMain& w = run->Replica();
    TFrmSend& composer = *w.Composer;
    CheckWordAfterTab("数据标识", composer.EditBiaozhi);
    ASSERT_FALSE(HasFatalFailure());
    // 密码, which the composer does not cover; leaving it by Tab pads it to six digits.
    QLineEdit* mainField = w.EditPw;
    {
        const TXSession::TRect c = x->Geometry(Window(&composer));
        const QPoint at = On(mainField);
        ASSERT_FALSE(at.x() >= c.X - 10 && at.x() < c.X + c.Width + 10 && at.y() >= c.Y - 40 && at.y() < c.Y + c.Height + 10)
            << "the composer covers 密码";
    }
    for (const char* after : {"", "5"}) {
        SCOPED_TRACE(std::string("a click into the main window, at once the word, then \"") + after + "\"");
        const std::string typed = *after ? "000345" : "000034";
        Empty(mainField);
        ASSERT_FALSE(HasFatalFailure());
        Empty(composer.EditBiaozhi);
        ASSERT_FALSE(HasFatalFailure());
        const QPoint at = On(mainField);
        x->Click(at.x(), at.y());
        // Once the window manager has given the main window the keyboard: its notice then waits in
        // the program's queue with the keys behind it, read in one batch.
        ASSERT_TRUE(x->ManagerRoundTrip(testwait::kBound));
        x->Key(0xFF13);  // Pause
        x->Key('w');     // "34"
        if (*after)
            x->Key(static_cast<std::uint8_t>(*after));
        x->Key(0xFF09);  // Tab
        EXPECT_EQ(Shown(mainField, typed), typed) << x->SelectionWhy();
    }
}

const TRoadCase RoadCases[] = {
    {"CtrlV", TRoad::CtrlV}, {"ShiftInsert", TRoad::ShiftInsert}, {"MiddleButton", TRoad::MiddleButton},
    {"FieldMenu", TRoad::Menu}, {"Drop", TRoad::Drop}, {"InputMethod", TRoad::InputMethod},
};

std::string RoadName(const ::testing::TestParamInfo<TRoadCase>& i) { return i.param.Name; }

INSTANTIATE_TEST_SUITE_P(FieldRoadsOnX, MeterFieldsFedOnX, ::testing::ValuesIn(RoadCases), RoadName);
INSTANTIATE_TEST_SUITE_P(FieldRoadsOnX, ComposerFieldsFedOnX, ::testing::ValuesIn(RoadCases), RoadName);

} // namespace fedonx
#endif
