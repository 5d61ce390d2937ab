#pragma once
// The errors a serial line and a settings file meet, told in the operator's words, e.g. "没有权限".
// Only a case without words of its own shows the system's text, after a general word:
// "系统错误95(Operation not supported)", "串口错误(Unknown error)".
#include "platform/rtl/IniFiles.h"

#include <QSerialPort>

#include <string>
#include <utility>
#include <vector>

// An errno value.
std::string SystemErrorText(int error);
// An errno value in the program's words alone: one it has no words for is told by its number,
// "系统错误95", never by the system's English.
std::string SystemErrorWords(int error);
// An errno value met on the file `path`. The file roads refuse a name that stands for no regular
// file with EINVAL, which says nothing to the operator: such a name is told as what it is,
// "这是一个命名管道,不是普通文件".
std::string FileErrorText(const std::string& path, int error);
// What went wrong on a serial port; `systemText` is the port's own description.
std::string SerialErrorText(QSerialPort::SerialPortError error, const std::string& systemText);
// A save of the settings file `fileName` refused because the copy of the file as written that must
// be kept before it is converted (`copyPath`) could not be made; `error` is the copy's errno. The
// file itself may be writable: the copy, and its folder, are what refused.
class ESettingsCopyRefused : public rtl::EIniFileException {
public:
    ESettingsCopyRefused(const std::string& fileName, std::string copyPath, int error)
        : rtl::EIniFileException(fileName, error), copyPath_(std::move(copyPath)) {}
    const std::string& CopyPath() const { return copyPath_; }

private:
    std::string copyPath_;
};

// "设置文件<path>无法写入:<reason>"; a folder that could not be made is named with its own reason,
// a copy that could not be made with its name, its folder and its reason.
std::string SettingsWriteErrorText(const rtl::EIniFileException& e);

// The settings writes of one operator's action that failed, told as one: the values the file
// cannot hold, of every write, in one text per file (one choice the dialog and the window both
// write is one cause, one box), and every other failure once per text.
class TSettingsTroubles {
public:
    void Add(const rtl::EIniFileException& e);
    std::vector<std::string> Texts() const;

private:
    struct TNotKept {
        std::string File;
        std::vector<rtl::TIniEntry> Entries;
    };
    std::vector<TNotKept> notKept_;
    std::vector<std::string> others_;
};
