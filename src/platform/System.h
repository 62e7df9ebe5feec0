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

// The folder of the instance lock and of the command socket: the user's own.
QString InstanceFolder();

enum class InstanceLock { Taken, HeldByAnother, Unavailable };
// The lock of the one instance a user runs, held for as long as the process lives and let go
// by the system when it ends, however it ends.
InstanceLock TakeInstanceLock();
// Whether another process holds that lock now; this one does not take it.
bool InstanceLockHeld();

} // namespace yurane::platform
