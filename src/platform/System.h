#pragma once

#include <QString>
#include <QStringList>

namespace yurane::platform {

// What the operating system gives the process: one file per system (posix/, win/), chosen by
// CMake.

// The arguments as the user typed them; exact: every one of them read without a loss.
struct Arguments {
    QStringList words;
    bool exact = true;
};
Arguments CommandLineArguments(int argc, char* argv[]);

enum class Output { Standard, Error };
// Writes to the program's standard output or error, or where it has none, to the console it was
// started from.
void PrintToConsole(Output output, const QString& text);

// What the process needs before it starts the program or sends it a command.
void PrepareProcess();

// The user's settings folder: the settings file goes there when none lies beside the executable.
QString UserSettingsFolder();

// A folder of the user's own that no other user can write in or replace, for what one instance
// of the program shares with its later starts: the instance lock and the command socket. On
// POSIX the runtime folder when it is private, else `$TMPDIR/yurane-<uid>`, else `yurane` in the
// user's cache folder, whichever is first made or found private (the user's, mode 0700); on
// Windows `%LOCALAPPDATA%\yurane` in the user's profile, made on first use. Always absolute;
// empty when there is none. Found once per process, before or after Qt starts.
QString PrivateRuntimeFolder();

enum class InstanceLock { Taken, HeldByAnother, Unavailable };
// The lock of the one instance a user runs, in the private runtime folder, taken once and held
// for as long as the process lives. The system lets it go when the process ends, however it
// ends, so a lock file that an earlier instance left is never in the way, whatever it holds.
InstanceLock TakeInstanceLock();
// Whether another process holds that lock now; this one does not take it.
bool InstanceLockHeld();

} // namespace yurane::platform
