#pragma once

#include <QElapsedTimer>

namespace yurane::platform {

class ClipboardSystem;

// Announces a clipboard's changes from the event loop, once for all the changes seen until
// then: a storm of changes is handled as its latest, and a change seen in the middle of a read
// does not re-enter it. While changes keep coming, announcements are spaced: each costs the
// owner a question for its formats, and a replace run would otherwise pay one at every pass of
// its event step.
class ClipboardChanges {
public:
    explicit ClipboardChanges(ClipboardSystem& system) : system_(system) {}

    void Announce();

private:
    ClipboardSystem& system_;
    bool announcing_ = false;
    QElapsedTimer lastAnnounced_;
};

} // namespace yurane::platform
