#pragma once

#include "reports/Receipt.h"

#include <QByteArray>

namespace dorva::reports {

// The commands of a thermal receipt printer (ESC/POS) the receipt uses.
namespace escpos {
inline const QByteArray Init("\x1b\x40", 2); // ESC @: back to the printer's own settings
inline const QByteArray CodePage437("\x1b\x74\x00", 3); // ESC t 0: characters of code page 437
inline const QByteArray BoldOn("\x1b\x45\x01", 3); // ESC E 1
inline const QByteArray BoldOff("\x1b\x45\x00", 3); // ESC E 0
inline const QByteArray DoubleHeight("\x1d\x21\x01", 3); // GS ! 1: twice as high, as wide
inline const QByteArray NormalSize("\x1d\x21\x00", 3); // GS ! 0
inline const QByteArray Feed4("\x1b\x64\x04", 3); // ESC d 4: the last line past the cutter
inline const QByteArray PartialCut("\x1d\x56\x01", 3); // GS V 1
inline const QByteArray DrawerPulse("\x1b\x70\x00\x19\xfa", 5); // ESC p 0 25 250: pin 2, 50 ms on, 500 ms off
} // namespace escpos

// A text in code page 437, one byte a character: what the page has not (and every control
// character, so that a goods name can never hold a printer command) becomes "?".
QByteArray toCodePage437(const QString& text);

// The receipt as bytes for the printer: initialise, code page 437, each line ended by a line
// feed (the total's line bold and of double height, bold lines bold), a feed, a partial cut,
// and the drawer's pulse only when openDrawer.
QByteArray escPosReceipt(const ReceiptText& text, bool openDrawer);

} // namespace dorva::reports
