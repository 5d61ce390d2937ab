/*
 * Checks how a serial port is listed, named and turned into a device, how line settings are parsed
 * and written back, and where the settings file goes. The port cases need no hardware: the device
 * list is supplied by a subclass and the port map is passed in as an argument. Only the settings
 * path case touches the disk, inside a temporary folder, and its steps build on folders made
 * earlier in the same case. No case depends on another having run.
 */
#include "console/CommSettings.h"
#include "console/FCommSerialPortInfo.h"
#include "console/SettingsPath.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace {

// Overrides Enumerate with a fixed list, so Refresh does its own sorting and filling of PortNames
// on known input, whatever devices the machine has.
class ListedPorts : public TCommSerialPortInfo {
public:
    explicit ListedPorts(std::vector<std::string> ports) : ports_(std::move(ports)) {}

protected:
    std::vector<std::string> Enumerate() const override { return ports_; }

private:
    std::vector<std::string> ports_;
};

TEST(PortList, SortsByKindThenByTheNumberInTheName)
{
    // ttyUSB2 is given twice and expected once. ttyUSB10 has to follow ttyUSB2, which a plain text
    // sort would reverse.
    ListedPorts ports({"/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB2"});
    ports.Refresh();
    EXPECT_EQ(ports.PortNames, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS1",
                                                         "/dev/ttyUSB2", "/dev/ttyUSB10"}));
    // An empty enumeration still offers ttyS0 to ttyS3, so the list is not left blank.
    ListedPorts none({});
    none.Refresh();
    EXPECT_EQ(none.PortNames, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}));
}

TEST(PortList, ParsePortNumber)
{
    // Zero means "no port number". The prefix matches in either case, a space or plus sign may
    // precede the digits, and reading stops at the first other character, so "COM10a" gives 10.
    // The last row exceeds a 32-bit int and must give 0, not a wrapped number.
    const std::pair<const char*, int> cases[] = {
        {"COM3", 3}, {"com3", 3}, {"COM03", 3}, {"COM10a", 10}, {"COM123", 123}, {"COM 7", 7},
        {"COM+2", 2}, {"COMx", 0}, {"COM0", 0}, {"COM-5", 0}, {"CO", 0}, {"/dev/ttyS0", 0},
        {"COM99999999999", 0},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(ParsePortNumber(text), number) << text;
    EXPECT_EQ(FormatPortName(12), "COM12");
}

TEST(PortList, PortNumbersAndDevices)
{
    // A map entry takes precedence over the default rule, under which port n is /dev/ttyS(n-1):
    // port 1 gives ttyS0, while port 3 gives ttyUSB0 and not ttyS2.
    const TPortMap map{{3, "/dev/ttyUSB0"}};
    EXPECT_EQ(DeviceForPort(1, map), "/dev/ttyS0");
    EXPECT_EQ(DeviceForPort(3, map), "/dev/ttyUSB0");
    EXPECT_EQ(DeviceForPort(0, map), "");
    EXPECT_EQ(PortForDevice("/dev/ttyUSB0", map), 3);
    EXPECT_EQ(PortForDevice("/dev/ttyS1", map), 2);
    // Answering 3 here would break the round trip, since DeviceForPort(3) leads to ttyUSB0.
    EXPECT_EQ(PortForDevice("/dev/ttyS2", map), 0) << "port 3 is mapped elsewhere";
    EXPECT_EQ(PortForDevice("/dev/pts/4", map), 0);
    // Surrounding blanks are dropped before the name is read, and text that is a device path
    // passes through unchanged.
    EXPECT_EQ(DeviceForText(" COM3 ", map), "/dev/ttyUSB0");
    EXPECT_EQ(DeviceForText("COM123", map), "/dev/ttyS122");
    EXPECT_EQ(DeviceForText("/dev/pts/4", map), "/dev/pts/4");
    EXPECT_EQ(DeviceForText("  ", map), "");
}

TEST(CommSettings, ParseAndFormat)
{
    struct Case { const char* text; std::optional<TCommSettings> parsed; const char* error; };
    // Each error is looked for as a part of the message, so the empty string in the accepted rows
    // matches whatever the message holds. An accepted parity letter comes back in lower case.
    const Case cases[] = {
        {"9600,e,8,1", TCommSettings{9600, 'e', 8, 1}, ""},
        {"115200,N,8,2", TCommSettings{115200, 'n', 8, 2}, ""},
        {" 1200 , o , 7 , 1 ", TCommSettings{1200, 'o', 7, 1}, ""},
        {"300,m,5,1", TCommSettings{300, 'm', 5, 1}, ""},
        {"300,s,6,2", TCommSettings{300, 's', 6, 2}, ""},
        {"9600,e,9,1", std::nullopt, "数据位须为5到8"},
        {"9600,e,8,1.5", std::nullopt, "停止位须为1或2"},
        {"9600,x,8,1", std::nullopt, "校验"},
        {",e,8,1", std::nullopt, "速率须为正整数"},
        {"0,e,8,1", std::nullopt, "速率须为正整数"},
        {"9600,e,8", std::nullopt, "速率,校验,数据位,停止位"},
        {"", std::nullopt, "速率,校验,数据位,停止位"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto parsed = ParseCommSettings(c.text, &error);
        EXPECT_EQ(parsed, c.parsed) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
    EXPECT_EQ(FormatCommSettings({115200, 'n', 8, 2}), "115200,n,8,2");
    EXPECT_EQ(FormatCommSettings({}), "9600,e,8,1");
}

TEST(SettingsPath, BesideTheExecutableOrInTheConfigFolder)
{
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "bin");
    // Only the folder matters to these calls: no executable is ever created under root.
    const auto at = [&](const char* exe, const char* config) {
        return SettingsLocationFor((root / exe).string(), (root / config).string());
    };
    EXPECT_EQ(at("bin/ammerlin", "cfg").Path, (root / "bin/ammerlin.INI").string());
    EXPECT_EQ(at("bin/ammerlin", "cfg").Note, "");
    EXPECT_EQ(at("bin/ammerlin.exe", "cfg").Path, (root / "bin/ammerlin.INI").string());
    // A folder that cannot be written (here: one that does not exist; root may write anywhere).
    const TSettingsLocation moved = at("gone/ammerlin", "cfg");
    EXPECT_EQ(moved.Path, (root / "cfg/ammerlin.INI").string());
    EXPECT_TRUE(fs::is_directory(root / "cfg"));
    // A settings path that is a folder is no file to write: the config folder is taken, the folder
    // is not copied there, and the note says where the settings are kept now.
    fs::create_directories(root / "odd/ammerlin.INI");
    // A config folder not used above, so what is found in it can only come from this call.
    const TSettingsLocation odd = at("odd/ammerlin", "cfg2");
    EXPECT_EQ(odd.Path, (root / "cfg2/ammerlin.INI").string());
    EXPECT_FALSE(fs::exists(root / "cfg2/ammerlin.INI"));
    EXPECT_EQ(odd.Note, "设置文件" + (root / "odd/ammerlin.INI").string() + "无法写入:这是一个文件夹,设置保存在" +
                            (root / "cfg2/ammerlin.INI").string());
    // A config folder that cannot be made either: the note says so, with the reason.
    std::ofstream((root / "file").string()) << "x";
    // "file" is a plain file, so no folder can be created beneath it.
    EXPECT_EQ(at("odd/ammerlin", "file/cfg").Note,
              "设置文件" + (root / "odd/ammerlin.INI").string() + "无法写入:这是一个文件夹,设置保存在" +
                  (root / "file/cfg/ammerlin.INI").string() + ",但无法创建文件夹" + (root / "file/cfg").string() +
                  ":路径中有一部分不是文件夹,设置不会保存");
}

} // namespace
