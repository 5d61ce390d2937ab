#pragma once
// The serial lock files the serial layer takes for a port (the usual UUCP-style locks that other
// programs on the machine honour as well): their names, the folder each goes in, and whether the
// process one names has ended, so a lock left by a program that ended can be told from a port in
// use.
#include <string>

// The lock file's name for the port at `location`: the path as given with "/dev/" taken off and
// every '/' a '_', after "LCK.." ("/dev/pts/3" gives "LCK..pts_3").
std::string SerialLockName(const std::string& location);

// The serial lock file the serial layer takes for the port at `location`, where it takes it: in
// the first of its lock folders the user may read that holds the file or that the user may write.
// The folder's own path, links followed, so that it is where a user looking for it finds it.
// Empty when no folder serves.
std::string SerialLockFile(const std::string& location);

// Whether the process a serial lock file names has ended. The file holds the process number as
// text on its first line (the serial layer's own lock files and the usual ones of other programs
// alike); a file that names none, or that cannot be read, is no proof of an end.
bool SerialLockOwnerEnded(const std::string& file);
