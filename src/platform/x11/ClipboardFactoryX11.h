#pragma once

#include <QByteArray>

namespace yurane::platform {

// On X11 a copied text lives in the program that copied it: as the program ends, a text of its
// own that no clipboard manager takes over is handed to a holder process of our own, which offers
// it until another program copies (RunClipboardHolder is the holder's side). Through Wayland's
// data control alike.
void HandToHolder(const QByteArray& utf8);

} // namespace yurane::platform
