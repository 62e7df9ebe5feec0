#pragma once

#include "core/Utf8.h"
#include "platform/x11/ClipboardAtomsX11.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace yurane::platform {

// The program's own text on the CLIPBOARD selection, served to other programs as ICCCM has it
// (TARGETS, TIMESTAMP, MULTIPLE, INCR), on the connection and window of the caller, who hands
// it every event of that connection. Qt's owner cannot be told the size of its INCR pieces, and
// the whole maximum request size it uses costs the reader fresh pages at every piece.
class SelectionOwner final : public QObject {
    Q_OBJECT
public:
    SelectionOwner(xcb_connection_t* connection, xcb_window_t window, const ClipboardAtoms& atoms);

    // Takes the clipboard at that server time with the text, or with UTF-8 bytes as they
    // came; false when another program holds it after all.
    bool Take(QString text, xcb_timestamp_t time);
    bool TakeUtf8(QByteArray utf8, xcb_timestamp_t time);
    bool Owns() const { return owns_; }
    const QString& Text() const { return text_; }
    const QByteArray& Utf8();

    // Serves the event if it concerns the selection or a transfer; true when it told us that
    // another program took the clipboard.
    bool Handle(const xcb_generic_event_t& event);

private:
    using enum ClipboardAtoms::Name;
    // A text served in pieces (INCR): the next one goes when the requestor deletes the
    // property.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        // Bytes made whole (Latin-1, UTF-8 as it came), shared with the owner,
        QByteArray bytes;
        // or the text's UTF-8, encoded for this requestor a piece ahead of it.
        std::optional<Utf8Pieces> pieces;
        qsizetype sent = 0;
        std::chrono::steady_clock::time_point lastAsked = {};
    };

    bool takeAt(xcb_timestamp_t time);
    void handleRequest(const xcb_selection_request_event_t& request);
    bool serve(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
    bool convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
    bool serveMultiple(xcb_window_t requestor, xcb_atom_t property);
    void serveTargets(xcb_window_t requestor, xcb_atom_t property);
    void put(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, QByteArray bytes);
    void putUtf8(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type);
    void startTransfer(Transfer transfer, qsizetype size);
    Utf8Encoding& encoding();
    void sendNextPiece(xcb_window_t requestor, xcb_atom_t property);
    QByteArrayView nextPiece(Transfer& transfer) const;
    qsizetype pieceSize() const;
    bool latin1();
    const QByteArray& latin1Bytes();
    void forgetContent();
    void drop(xcb_window_t requestor);
    void dropStalled();
    void watch(xcb_window_t requestor);
    void unwatch(xcb_window_t requestor);

    xcb_connection_t* connection_;
    xcb_window_t window_;
    ClipboardAtoms atoms_;
    bool owns_ = false;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    // The content: the text, its UTF-8 form (counted at the first request, encoded whole only
    // for an answer in one request or the holder), and whether it is all Latin-1 (so that STRING
    // loses nothing), found out on the first question, with its Latin-1 form made at the first
    // request for it. Transfers share the text and the whole forms.
    QString text_;
    std::optional<Utf8Encoding> utf8_;
    std::optional<bool> latin1_;
    QByteArray latin1Bytes_;
    qsizetype maxRequestBytes_;
    std::vector<Transfer> transfers_;
    // The requestors whose windows' events our connection watches during their transfers, with
    // the events it selected there before.
    std::map<xcb_window_t, uint32_t> watched_;
    QTimer stallCheck_;
};

} // namespace yurane::platform
