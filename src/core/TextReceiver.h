#pragma once

#include "core/Utf8.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace yurane {

// A text that arrives in pieces (another program's clipboard transfer), converted once into
// UTF-16 as it comes, with no full copy of the bytes kept. Bytes that are not valid in their
// encoding make the whole text unreadable: read as replacement characters, they could never be
// written back as they were.
class TextReceiver {
public:
    enum class Encoding { Utf8, Latin1 };

    explicit TextReceiver(Encoding encoding);

    // A lower bound of the size the sender announced, so the text grows without copies; room
    // for at most 256 MiB is taken on its word.
    void reserve(qsizetype bytes);
    void append(QByteArrayView piece);
    // The text, or nothing when its bytes were not valid.
    std::optional<QString> finish();

private:
    Encoding encoding_;
    Utf8Decoder utf8_;
    QString text_;
};

} // namespace yurane
