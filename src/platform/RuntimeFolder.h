#pragma once

#include <QString>

namespace yurane::platform {

// A folder of the user's own that no other user can write in or replace, for what one instance
// of the program shares with its later starts (the instance lock among them): the runtime
// folder when it is private, else `$TMPDIR/yurane-<uid>`, else `yurane` in the user's cache
// folder, whichever is first made or found private (the user's, mode 0700). Always absolute;
// empty when there is none. Found once per process, before or after Qt starts.
QString PrivateRuntimeFolder();

enum class InstanceLock { Taken, HeldElsewhere, Unavailable };

// The instance lock in the private runtime folder, taken once and held as long as the process
// runs. The kernel releases it when the process ends however it ends, so a lock file that an
// earlier instance left is never in the way, whatever it holds.
InstanceLock TakeInstanceLock();

// Whether a running instance holds the lock, asked without taking it.
bool InstanceLockHeld();

} // namespace yurane::platform
