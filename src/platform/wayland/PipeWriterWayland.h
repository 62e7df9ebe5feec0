#pragma once

#include "core/Utf8.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace yurane::platform {

// Writes the program's text into the pipes that readers hand over, each at its reader's pace,
// from the event loop: a reader that takes its time never holds up the program, several read
// at once, and one that has taken nothing for a while is given up. The bytes are encoded as far
// as the pieces go, once for all readers of a content.
class PipeWriter final : public QObject {
public:
    PipeWriter();
    ~PipeWriter() override;

    // Takes the pipe's writing end over; it is closed at the end of the text.
    void Send(int fd, std::shared_ptr<Utf8Encoding> encoding);

private:
    struct Transfer {
        int fd;
        std::shared_ptr<Utf8Encoding> encoding;
        QSocketNotifier* notifier;
        qsizetype sent = 0;
        std::chrono::steady_clock::time_point lastTaken;
    };

    void writeMore(int fd);
    void finish(int fd);
    void dropStalled();

    std::vector<Transfer> transfers_;
    QTimer stallCheck_;
};

} // namespace yurane::platform
