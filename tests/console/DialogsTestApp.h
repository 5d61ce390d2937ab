#pragma once
// What the widget tests of the composer, the route dialog and the small dialogs share: the
// program's application object (QtApp.h), a fresh settings file, keys.
#include "QtApp.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

inline void EnsureDialogsApp()
{
    EnsureQtApp();
}

// A settings file path in this run's temporary folder, which is removed when the test program
// ends (tests must leave nothing behind in the temporary directory).
inline std::string FreshIniPath(const std::string& name)
{
    struct TFolder {
        std::filesystem::path Path;
        TFolder()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "ammerlin-dialogs-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr)
                std::abort();
            Path = pattern;
        }
        ~TFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    };
    static TFolder folder;
    const auto path = folder.Path / name;
    std::filesystem::remove(path);
    return path.string();
}

// A fixture's first step: the program's application object, and the path of the settings file
// "ammerlin.INI" (not there yet) in the test's own fresh folder `dir`, which takes the file away
// with it.
inline void StartOnAFreshSettingsFile(const QTemporaryDir& dir, std::string& path)
{
    EnsureDialogsApp();
    ASSERT_TRUE(dir.isValid()) << "no fresh folder for the settings file";
    path = dir.filePath("ammerlin.INI").toStdString();
}

// Key presses as the window system delivers them (press and release), without Qt's test module.
inline void PressKey(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

inline void TypeKeys(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        PressKey(widget, key, QString(c));
    }
}
