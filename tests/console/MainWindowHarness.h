#pragma once
// A main window on a settings file and log folder of its own, with a fixed meter clock, message
// boxes recorded instead of shown, and the one-second timer left to the test.
#include "console/FFrmMain.h"
#include "console/QtApp.h"
#include "platform/rtl/CodePage.h"

#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

struct MainWindowHarness {
    explicit MainWindowHarness(TMeterTime start = {2022, 12, 31, 23, 59, 59}, bool create = true)
    {
        EnsureQtApp();
        iniPath = dir.filePath("ammerlin.INI").toStdString();
        time = start;
        if (create)
            Create();
    }
    void Create()
    {
        TFrmMainOptions options;
        options.IniPath = iniPath;
        options.Clock = [this] { return time; };
        options.LogFolder = dir.path().toStdString();
        if (!logTime.empty())
            options.LogTime = [this] { return logTime; };
        options.StartTimers = false;
        window = std::make_unique<TFrmMain>(options);
        window->Notify = [this](const std::string& text) { messages.push_back(text); };
        window->NotifyError = [this](const std::string& text) {
            messages.push_back(text);
            errors.push_back(text);
        };
        window->FormCreate();
    }
    // Created on a settings file whose "系统" section holds `system` (its lines, each ended by
    // "\r\n"), written in GBK as the program keeps it.
    void CreateWith(const std::string& system)
    {
        std::ofstream(iniPath, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n" + system);
        Create();
    }
    void Close() { window->FormClose(); }
    // The window on the (offscreen) screen, laid out.
    TFrmMain& Shown()
    {
        window->show();
        Exposed(window.get());
        return *window;
    }

    QTemporaryDir dir;
    std::string iniPath;
    TMeterTime time;
    std::string logTime;  // set before Create: the time in the log files' names; empty: the PC clock
    std::vector<std::string> messages;  // every message box, errors included
    std::vector<std::string> errors;    // the boxes with the error icon
    std::unique_ptr<TFrmMain> window;
};
