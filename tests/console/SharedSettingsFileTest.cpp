// Two consoles on one settings file (or a user editing it while a console runs): each owner of
// settings (the main window, the serial settings dialog, the composer's list, the energy and the
// tariff-count dialogs) writes at its close what its run changed, a default only where the file
// lacks the key then, and nothing when it was cancelled; what the other console wrote stays.
#include "DialogsTestApp.h"
#include "MainWindowHarness.h"
#include "console/ComposerModel.h"
#include "console/FCommSerialPortInfo.h"
#include "console/FDlgComSet.h"
#include "console/FDlgKwhInput.h"
#include "console/FDlgMaxFeiLvNum.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One owner of settings as its console's operator meets it.
class TSettingsOwner {
public:
    virtual ~TSettingsOwner() = default;
    virtual void Change(int which) = 0;  // the operator changes setting `which` of the kind
    virtual void Close(bool confirmed) = 0;
};

struct TOwnedKey {
    const char* Section;
    const char* Key;
    const char* Changed;  // what Change gives it
    const char* Default;  // what a close writes where the file lacks it
    const char* Other;    // a value of a console's that is neither
};

struct TSettingsOwnerKind {
    const char* Name;
    std::vector<TOwnedKey> Keys;  // one or two
    bool Cancels;            // has a cancel button
    std::function<std::unique_ptr<TSettingsOwner>(const std::string& path)> Open;
};

class TMainWindowOwner : public TSettingsOwner {
public:
    explicit TMainWindowOwner(const std::string& path) : h_({}, false)
    {
        h_.iniPath = path;
        h_.Create();
    }
    void Change(int which) override
    {
        if (which == 0)
            h_.window->EditPw->setText(QStringLiteral("246813"));
        else
            h_.window->AddressEdits[1]->setText(QStringLiteral("000000000033"));
    }
    void Close(bool) override { h_.Close(); }

private:
    MainWindowHarness h_;
};

class TTwoPorts : public TCommSerialPortInfo {
protected:
    std::vector<std::string> Enumerate() const override { return {"/dev/ttyS0", "/dev/ttyS1"}; }
};

class TComSetOwner : public TSettingsOwner {
public:
    explicit TComSetOwner(const std::string& path) : dialog_(nullptr, path, &ports_) {}
    void Change(int which) override
    {
        if (which == 0)
            dialog_.CbbxBps->setCurrentIndex(12);
        else
            dialog_.edtDelayInter->setText(QStringLiteral("250"));
    }
    void Close(bool confirmed) override { (confirmed ? dialog_.OKBtn : dialog_.CancelBtn)->click(); }

private:
    TTwoPorts ports_;
    TDlgComSet dialog_;
};

class TComposerOwner : public TSettingsOwner {
public:
    explicit TComposerOwner(const std::string& path) : ini_(path) { model_.LoadSettings(ini_); }
    void Change(int) override  // a list of one meter in place of what was read
    {
        model_.Rows = {TMeterRow{"000000000022", TComposerModel::kSelected, "000000000022"}, TMeterRow{}};
    }
    void Close(bool) override { model_.SaveSettings(ini_); }

private:
    rtl::TIniFile ini_;
    TComposerModel model_;
};

class TKwhOwner : public TSettingsOwner {
public:
    explicit TKwhOwner(const std::string& path) : dialog_(nullptr, path) {}
    void Change(int) override { dialog_.edtIn->setText(QStringLiteral("12.5")); }
    void Close(bool confirmed) override { (confirmed ? dialog_.BtnOk : dialog_.BtnCanel)->click(); }

private:
    TDlgKwhInput dialog_;
};

class TTariffOwner : public TSettingsOwner {
public:
    explicit TTariffOwner(const std::string& path) : dialog_(nullptr, path) {}
    void Change(int) override { dialog_.SetItemIndex(11); }
    void Close(bool confirmed) override { (confirmed ? dialog_.BitBtn1 : dialog_.BitBtn2)->click(); }

private:
    TDlgMaxFeiLvNum dialog_;
};

template <typename T>
std::unique_ptr<TSettingsOwner> OpenOwner(const std::string& path)
{
    return std::make_unique<T>(path);
}

const std::vector<TSettingsOwnerKind>& OwnerKinds()
{
    static const std::vector<TSettingsOwnerKind> kinds = {
        {"main window", {{"电表", "密码", "246813", "271828", "135790"}, {"电表", "表号1", "000000000033", "888888888888", "000000000044"}}, false, OpenOwner<TMainWindowOwner>},
        {"serial settings dialog", {{"串口对话框", "速率选择", "12", "6", "9"}, {"串口对话框", "帧间延时", "250", "100", "40"}}, true, OpenOwner<TComSetOwner>},
        {"composer's list", {{"命令帧信息", "电表数量", "1", "0", "2"}}, false, OpenOwner<TComposerOwner>},
        {"电能数据", {{"数据输入对话框", "电能(kWh)", "000012.50", "123456.78", "000777.00"}}, true, OpenOwner<TKwhOwner>},
        {"费率数", {{"数据选项", "最大费率", "12", "4", "9"}}, true, OpenOwner<TTariffOwner>},
    };
    return kinds;
}

// Two consoles of one kind on a settings file of their own, and what the file holds.
class SharedSettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartOnAFreshSettingsFile(dir_, path_);
    }
    void StartWith(const std::string& text)
    {
        std::filesystem::remove(path_);
        if (!text.empty())
            std::ofstream(path_, std::ios::binary) << rtl::Utf8ToGbk(text);
    }
    // A file whose keys of the kind hold their other values.
    static std::string Holding(const TSettingsOwnerKind& kind)
    {
        std::string text;
        const char* section = nullptr;
        for (const TOwnedKey& k : kind.Keys) {
            if (!section || std::string(section) != k.Section)
                text += std::string("[") + k.Section + "]\r\n";
            section = k.Section;
            text += std::string(k.Key) + "=" + k.Other + "\r\n";
        }
        return text;
    }
    std::string Value(const TOwnedKey& k) const { return rtl::TIniFile(path_).ReadString(k.Section, k.Key, "(none)"); }
    std::optional<std::string> Bytes() const
    {
        std::ifstream file(path_, std::ios::binary);
        if (!file)
            return std::nullopt;
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    std::unique_ptr<TSettingsOwner> Open(const TSettingsOwnerKind& kind) const { return kind.Open(path_); }

private:
    QTemporaryDir dir_;
    std::string path_;
};

// Each console changes a key of its own, both confirm: both changes are in the file, on a file
// that held the keys and on one that had none of them (the second console used to write the
// default of the key the first had set).
TEST_F(SharedSettingsFile, EachConsolesChangeOfAKeyOfItsOwnStays)
{
    for (const TSettingsOwnerKind& kind : OwnerKinds()) {
        if (kind.Keys.size() < 2)
            continue;
        for (const bool holding : {false, true}) {
            SCOPED_TRACE(std::string(kind.Name) + (holding ? ", file holding the keys" : ", file without them"));
            StartWith(holding ? Holding(kind) : "");
            const auto first = Open(kind), second = Open(kind);
            first->Change(0);
            second->Change(1);
            first->Close(true);
            second->Close(true);
            EXPECT_EQ(Value(kind.Keys[0]), kind.Keys[0].Changed);
            EXPECT_EQ(Value(kind.Keys[1]), kind.Keys[1].Changed);
        }
    }
}

// One console changes a key and confirms; the other, where the operator left everything as it
// was, confirms later: the first one's value stands, not what the second read at its start or
// the default it showed for a missing key. A key nobody set is written as its default, since
// the file lacked it.
TEST_F(SharedSettingsFile, AValueReadAtTheStartNeverOverwritesAnothersChange)
{
    for (const TSettingsOwnerKind& kind : OwnerKinds()) {
        for (const bool holding : {false, true}) {
            SCOPED_TRACE(std::string(kind.Name) + (holding ? ", file holding the keys" : ", file without them"));
            StartWith(holding ? Holding(kind) : "");
            const auto first = Open(kind), second = Open(kind);
            first->Change(0);
            first->Close(true);
            second->Close(true);
            EXPECT_EQ(Value(kind.Keys[0]), kind.Keys[0].Changed);
            for (std::size_t k = 1; k < kind.Keys.size(); ++k)
                EXPECT_EQ(Value(kind.Keys[k]), holding ? kind.Keys[k].Other : kind.Keys[k].Default);
        }
    }
}

// A dialog cancelled after a change writes nothing: the file keeps its bytes, or stays missing.
TEST_F(SharedSettingsFile, ACancelledDialogWritesNothing)
{
    for (const TSettingsOwnerKind& kind : OwnerKinds()) {
        if (!kind.Cancels)
            continue;
        for (const bool holding : {false, true}) {
            SCOPED_TRACE(std::string(kind.Name) + (holding ? ", file holding the keys" : ", file without them"));
            StartWith(holding ? Holding(kind) : "");
            const std::optional<std::string> before = Bytes();
            const auto owner = Open(kind);
            owner->Change(0);
            owner->Close(false);
            EXPECT_EQ(Bytes(), before);
        }
    }
}

} // namespace
