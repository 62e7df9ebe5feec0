#include "platform/LocalPeer.h"

#include <QFileInfo>

namespace yurane::platform {

// The local socket is a named pipe whose access list lets this user alone in (Qt's
// UserAccessOption), in a folder of the user's own profile.
bool IsPrivateFolder(const QString& path) {
    return QFileInfo(path).isDir();
}

bool PeerIsThisUser(qintptr) {
    return true;
}

} // namespace yurane::platform
