#pragma once

#include <QByteArray>

#include <optional>

namespace yurane::platform {

// On X11 a copied text lives in the program that copied it. Called as the program ends: a text
// the program put on the clipboard stays available to other programs, handed to the
// clipboard manager when one runs, otherwise to a small holder process of our own. Nothing is
// kept when another program owns the clipboard.
void KeepClipboardAfterExit();

// The holder's side, at the very start of main: when the command line asks for it, offers the
// UTF-8 text read from standard input until another program takes the clipboard, and gives
// the exit status. Nothing for an ordinary start.
std::optional<int> RunClipboardHolder(int& argc, char** argv);

// Hands the text to a holder process of our own, which offers it until another program copies.
void HandToHolder(const QByteArray& utf8);

} // namespace yurane::platform
