#pragma once
// A folder on a disk of its own that takes nothing more, for the files the console writes.
#include <QTemporaryDir>

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

// A folder on a disk of its own that takes nothing more: a small memory file system filled to the
// last byte. Mounting it needs the system administrator's rights; without them there is none.
struct TFullDisk {
    TFullDisk()
    {
        if (!here.isValid() || ::mount("tmpfs", here.path().toUtf8().constData(), "tmpfs", 0, "size=256k") != 0) {
            why = std::string("no disk of its own could be mounted: ") + std::strerror(errno);
            return;
        }
        mounted = true;
    }
    ~TFullDisk()
    {
        if (mounted)
            ::umount2(here.path().toUtf8().constData(), MNT_DETACH);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    // Fills what is left with a file of its own.
    bool Fill() const
    {
        std::FILE* filler = std::fopen(Path("filler").c_str(), "wb");
        if (!filler)
            return false;
        static const char block[4096] = {};
        while (std::fwrite(block, 1, sizeof block, filler) == sizeof block) {}
        std::fclose(filler);
        std::FILE* one = std::fopen(Path("one").c_str(), "wb");
        if (!one)
            return true;
        const bool took = std::fputc('x', one) != EOF && std::fflush(one) == 0;
        const bool closed = std::fclose(one) == 0;
        std::remove(Path("one").c_str());
        return !(took && closed);
    }
    std::string Path(const std::string& name) const { return here.filePath(QString::fromStdString(name)).toStdString(); }

    QTemporaryDir here;
    bool mounted = false;
    std::string why;
};
