#pragma once

#include <QString>
#include <QtGlobal>

namespace yurane::platform {

// What the operating system says of the program's local socket and its peers. Each system has
// its own file.

// A folder only the user can reach: the user's own, a real folder (not a link), closed to
// everyone else.
bool IsPrivateFolder(const QString& path);

// The process at the other end of a connected local socket runs as this process's user. Where
// the system does not tell, true: the private folder is then the only guard.
bool PeerIsThisUser(qintptr descriptor);

} // namespace yurane::platform
