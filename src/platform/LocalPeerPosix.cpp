/*
 * Asks the kernel who owns the runtime folder and who is at the socket's other end.
 */
#include "platform/LocalPeer.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yurane::platform {

bool IsPrivateFolder(const QString& path) {
    struct stat status = {};
    // lstat does not follow a link, so a link fails S_ISDIR. Mode 0700 passes; 0750 leaves 050
    // under the mask and fails.
    return !path.isEmpty() && ::lstat(path.toLocal8Bit().constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

bool PeerIsThisUser(qintptr descriptor) {
#ifdef SO_PEERCRED
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
#else
    uid_t user = 0;
    gid_t group = 0;
    return ::getpeereid(static_cast<int>(descriptor), &user, &group) == 0 && user == ::geteuid();
#endif
}

} // namespace yurane::platform
