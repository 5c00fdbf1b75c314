#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace dorva {

class DataSource;
class ShopDatabase;

// What the till works through below its window: what a scan asks for, goods found by their
// barcode or by the start of their name, and the record of a line taken back.

// The most of one goods a scan or a changed line may ask for at once.
inline constexpr qlonglong MaxTillQuantity = 9999;

// What one scan or typed entry asks for: "CODE" is one of it, "3*CODE" three.
struct ScanRequest {
    qlonglong qty = 1;
    QString code; // a goods code, a barcode or the start of a name, as typed
    QString problem; // why nothing can be looked for (empty when it can)
};
ScanRequest ReadScan(const QString& text);

// A quantity typed for a line: a whole number from 1 to MaxTillQuantity; nothing otherwise.
std::optional<qlonglong> ReadTillQuantity(const QString& text);
// The message for a quantity that is not one.
QString TillQuantityProblem(const QString& typed);

// The code of the goods that bear this barcode, through the barcode's index: empty when none
// do; nothing when the database could not be read (told already).
std::optional<QString> FindGoodsCodeByBarcode(const ShopDatabase& shop, const QString& barcode);

struct GoodsMatch {
    QString code;
    QString name;
    QVariant price;
};
// Up to limit goods whose name begins with the text, capitals ignored (a to z, as both
// engines write names in capitals), in the order of their names in capitals, through the
// index on them: as fast among a million goods as among ten. Nothing after a told failure.
std::optional<QList<GoodsMatch>> FindGoodsByName(const ShopDatabase& shop, const QString& start, int limit);

// What kind of removal a line taken back off an unpaid sale was.
inline constexpr const char* RemovedLine = "baris"; // the one line, before payment
inline constexpr const char* RemovedWithSale = "batal"; // every line, the sale cancelled

// Writes the record of a line taken back into removed (a data source on the table of removed
// lines, columns found by name): the line's sale code, goods code, quantity and amount, the
// kind, the operator logged in, this computer's name and the time now. Meant for the
// caller's transaction; false after a told failure.
bool RecordRemovedLine(DataSource& removed, const QVariantList& line, const QString& kind);

} // namespace dorva
