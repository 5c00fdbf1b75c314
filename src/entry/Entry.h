#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace dorva {

class DataSource;
struct CodeScheme;

// What the sales and purchase windows have in common: a header row (the sale, the purchase)
// written when it is saved, lines written as they are added.

// The code a new sale or purchase opens on: proposed from the last header row, stepping over
// the codes a saved row bears or another till holds, and held for this program until it
// lets go (the kind, "Penjualan" or "Pembelian", keeps the two apart). When no code can be
// held (the lock file cannot be used, the server does not answer) none is proposed, and
// problem is the message for the operator.
struct ProposedCode {
    QString code;
    QString problem;
};
ProposedCode ProposeHeldCode(DataSource& headers, const CodeScheme& scheme, const QString& kind);

// Before a write under the open code: empty when this program holds the code (taken again
// where its hold was lost and nobody took it meanwhile); otherwise the message for the
// operator, beginning with what was not written ("Baris tidak disimpan").
QString CheckHeldCode(DataSource& headers, const QString& kind, const QString& code, const QString& notWritten);

// Whether two amounts are the same number, exactly; what is no number is the same as nothing.
bool SameAmount(const QVariant& a, const QVariant& b);

// The amounts in one column of every line of the data source, added up exactly. Nothing
// when one of them cannot be (told already, naming the line, the entry and its code).
std::optional<QVariant> ExactColumnTotal(DataSource& lines, int column, const QString& entry, const QString& code);

// Where a header keeps when it was saved and by whom: the columns of these names after the
// code and the amount. Both or neither: a file without them records nothing.
struct StampColumns {
    int when = -1;
    int who = -1;
    bool isValid() const { return when >= 0 && who >= 0; }
};
StampColumns FindStampColumns(DataSource& headers, const QString& whenName, const QString& whoName);

// The position of the column of this name (capitals ignored), from position from on; -1 when
// the table has none.
int FindColumn(DataSource& source, const QString& name, int from = 0);

// Writes the time now and the operator logged in into the current record of the headers,
// where the file has the columns for them.
void SetStamp(DataSource& headers, const StampColumns& columns);

} // namespace dorva
