#pragma once

#include "platform/ClipboardSystem.h"
#include "platform/InUse.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace yurane::platform {

inline constexpr int vbCFText = 1;

// The system clipboard (never the X11 primary selection), plain text only, read and written
// through a ClipboardSystem: main gives the window system's, a test one of its own.
class ClipboardBinding : public QObject, public InUse<ClipboardBinding> {
    Q_OBJECT
public:
    explicit ClipboardBinding(std::unique_ptr<ClipboardSystem> system);
    ~ClipboardBinding() override;

    bool GetFormat(int format) const;
    // The text; empty when none is present. Throws Error when the owner does not deliver it.
    QString GetText(int format = vbCFText) const;
    void SetText(const QString& text);
    // As the program ends, the program's own text stays available to other programs.
    void KeepAfterExit();
    // The clipboard is watched: each copy by another program is read as it comes, and its change
    // reported once the text is in.
    void ReadAhead(bool on);
    // Whether the clipboard's present text has been read whole: not while another program's
    // copy may still be on its way to the forms.
    bool TextRead() const;
    // Whether the last read of the clipboard's present content failed: a replace would then
    // write an older text over it.
    bool TextUnreadable() const;
    // After a failed read of the present content: the next read transfers it again. False when
    // the last read did not fail.
    bool ForgetFailedRead();

signals:
    // Every change of the clipboard by any program, this one's own writes included.
    void Changed();

private:
    // What was learnt of the clipboard's current content, so that each change costs its owner
    // one transfer however many times it is read.
    struct Snapshot {
        uint64_t changes = 0;
        uint64_t writes = 0;
        std::optional<Offer> offer;
        bool read = false;
        std::optional<QString> text; // after a read: nothing when it failed
        bool failed = false;         // the last attempt to read it failed
    };
    Snapshot& current() const;
    Offer offer() const;

    std::unique_ptr<ClipboardSystem> system_;
    uint64_t writes_ = 0;
    mutable Snapshot snapshot_;
};

inline ClipboardBinding& Clipboard() {
    return ClipboardBinding::Current();
}

} // namespace yurane::platform
