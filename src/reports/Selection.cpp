/*
 * Writes a report's record selection as text and reads it back into table, column and value.
 * selectionFormula doubles the single quotes of the value, and Reader::quoted undoes that, so a
 * value survives the round trip unchanged. parseSelection walks the text once from left to right
 * through Reader and stops at the first thing that does not fit, with a message naming it.
 */
#include "reports/Selection.h"

namespace dorva::reports {

QString selectionFormula(const QString& table, const QString& column, const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // All three strings go in with one arg call, so a value that itself holds %1 stays as it is.
    // The value O'Neil ends up as 'O''Neil'.
    return QStringLiteral("{%1.%2} = '%3'").arg(table, column, quoted);
}

namespace {

// A small reader over the selection text; pos always stands on the next unread character.
class Reader final {
public:
    // Keeps a reference, so the text must outlive the reader.
    explicit Reader(const QString& text)
        : m_text(text)
    {
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Consumes the character only when it matches. Blanks before it are skipped either way, which
    // is why the parser allows them between the parts.
    bool take(QChar c)
    {
        skipBlanks();
        if (atEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }
    // A name of letters, digits and underscores that does not begin with a digit.
    QString name()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')))
            ++m_pos;
        QString n = m_text.mid(start, m_pos - start);
        if (!n.isEmpty() && n[0].isDigit()) {
            // Steps back and returns an empty name, which the parser reports just like a missing
            // one.
            m_pos = start;
            return {};
        }
        return n;
    }
    // The text between single quotes, a doubled quote standing for one; false when the
    // closing quote is missing.
    bool quoted(QString* out)
    {
        if (!take(QLatin1Char('\'')))
            return false;
        QString value;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c != QLatin1Char('\'')) {
                value += c;
                continue;
            }
            // A quote followed by another is part of the value; one standing alone ends it. So
            // 'O''Neil' reads as O'Neil, '' as an empty value, and ''' fails because its last two
            // quotes count as one character and nothing closes the text.
            if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('\'')) {
                value += c;
                ++m_pos;
                continue;
            }
            *out = value;
            return true;
        }
        return false;
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

// Returns false in every case, so a caller can set the message and leave in one statement; error
// may be null.
bool refuse(QString* error, const QString& why)
{
    if (error)
        *error = QStringLiteral("Rumus pemilihan laporan tidak dapat dibaca: %1.").arg(why);
    return false;
}

} // namespace

bool parseSelection(const QString& text, Selection* selection, QString* error)
{
    // Filled in privately and copied out only on success, so a refused text leaves the caller's
    // selection untouched.
    Selection result;
    Reader in(text);
    in.skipBlanks();
    if (in.atEnd()) {
        *selection = result;
        return true;
    }
    if (!in.take(QLatin1Char('{')))
        return refuse(error, QStringLiteral("harus diawali {Tabel.Kolom}"));
    result.table = in.name();
    if (result.table.isEmpty())
        return refuse(error, QStringLiteral("nama tabel tidak ada setelah {"));
    if (!in.take(QLatin1Char('.')))
        return refuse(error, QStringLiteral("titik antara tabel dan kolom tidak ada"));
    result.column = in.name();
    if (result.column.isEmpty())
        return refuse(error, QStringLiteral("nama kolom tidak ada setelah titik"));
    if (!in.take(QLatin1Char('}')))
        return refuse(error, QStringLiteral("tanda } tidak ada setelah nama kolom"));
    if (!in.take(QLatin1Char('=')))
        return refuse(error, QStringLiteral("tanda = tidak ada setelah {%1.%2}").arg(result.table, result.column));
    // An empty value is accepted: {A.B} = '' still selects by column, unlike a blank text, because
    // isEmpty looks at the table name alone.
    if (!in.quoted(&result.value))
        return refuse(error, QStringLiteral("nilai harus berupa teks di antara tanda petik tunggal"));
    in.skipBlanks();
    // Anything after the closing quote, such as a second condition, is refused rather than
    // silently dropped.
    if (!in.atEnd())
        return refuse(error, QStringLiteral("ada teks lain setelah nilai yang dipilih"));
    *selection = result;
    return true;
}

} // namespace dorva::reports
