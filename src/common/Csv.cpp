/*
 * Reads and writes CSV as UTF-8 bytes and turns field texts into numbers. Reader walks the bytes
 * once: next collects the fields of a record from readField, which moves the shared position past
 * each separator, and the first fault stops all further reading. On the way out, appendText and
 * appendNumber write single fields only, so the caller adds commas and line ends. readNumber
 * interprets a field's text in a stated notation, bringing the Indonesian form to the point form
 * that parseNumber accepts. isAmbiguous serves both directions, so a double is not written in a
 * form that readNumber would refuse as unclear.
 */
#include "common/Csv.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace dorva::csv {

namespace {

constexpr QByteArrayView Bom = "\xEF\xBB\xBF";

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

// Gives the position where the first bad sequence starts, or -1 when there is none. The bytes E2
// 82 AC, for example, collect into 0x20AC and pass.
qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        qsizetype length = 0;
        char32_t value = 0;
        char32_t least = 0;
        // C0 and C1 are left out because they could only begin an overlong form of an ASCII
        // character.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            value = c & 0x1F;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            value = c & 0x0F;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            value = c & 0x07;
            least = 0x10000;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        for (qsizetype k = 1; k < length; ++k) {
            if (!isContinuation(p[i + k]))
                return i;
            value = (value << 6) | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms, values past the end of Unicode and surrogate halves, which the
        // lead byte alone does not rule out.
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

// The constructor steps over a byte order mark at the start of the file. The decoder keeps no
// state between fields, and converts a mark at the start of a field to a character instead of
// dropping it.
Reader::Reader(QByteArrayView bytes)
    : m_bytes(bytes)
    , m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
{
    if (m_bytes.startsWith(Bom))
        m_at = Bom.size();
}

bool Reader::isEmpty() const
{
    return m_bytes.size() <= (m_bytes.startsWith(Bom) ? Bom.size() : 0);
}

// Returns false so that a caller can record the fault and give up in one statement.
bool Reader::failAt(int column, const QString& what)
{
    m_fault = Fault{m_row, column, what};
    return false;
}

// False means either the end of the input or a fault, and m_fault tells which. After a fault,
// fields holds what was read before the bad one. A line break at the end of the file starts no
// extra record, but an empty line elsewhere is a record with one empty field.
bool Reader::next(QList<Field>* fields)
{
    fields->clear();
    if (m_fault || m_at >= m_bytes.size())
        return false;
    // Counts records, not lines: a line break inside quotes does not raise it.
    ++m_row;
    bool ends = false;
    while (!ends) {
        Field field;
        if (!readField(&field, &ends)) {
            // readField names the column it was in; it does not know its number.
            m_fault->column = int(fields->size()) + 1;
            return false;
        }
        fields->append(std::move(field));
    }
    return true;
}

bool Reader::readField(Field* field, bool* recordEnds)
{
    const char* p = m_bytes.data();
    const qsizetype n = m_bytes.size();
    // Takes CR LF as one line end, and a lone CR or LF as well. At the end of the input there is
    // nothing to step over, but the record still ends.
    auto endRecord = [&] {
        if (m_at < n) {
            if (p[m_at] == '\r' && m_at + 1 < n && p[m_at + 1] == '\n')
                ++m_at;
            ++m_at;
        }
        *recordEnds = true;
    };

    QByteArrayView text;
    if (m_at < n && p[m_at] == '"') {
        field->quoted = true;
        ++m_at;
        m_scratch.clear();
        for (;;) {
            const void* quote = m_at < n ? std::memchr(p + m_at, '"', size_t(n - m_at)) : nullptr;
            if (!quote)
                return failAt(0, QStringLiteral("tanda petik pembuka tidak ditutup sampai akhir file"));
            const qsizetype q = static_cast<const char*>(quote) - p;
            m_scratch.append(p + m_at, q - m_at);
            m_at = q + 1;
            // Two quotes in a row stand for one quote in the text; a single one closes the field.
            if (m_at < n && p[m_at] == '"') {
                m_scratch.append('"');
                ++m_at;
                continue;
            }
            break;
        }
        if (m_at >= n || p[m_at] == '\r' || p[m_at] == '\n') {
            endRecord();
        } else if (p[m_at] == ',') {
            ++m_at;
            *recordEnds = false;
        } else {
            return failAt(0, QStringLiteral("sesudah tanda petik penutup harus ada koma atau akhir baris"));
        }
        // Only a view of m_scratch, valid until the next quoted field clears it; the decoding
        // below makes the lasting copy.
        text = m_scratch;
    } else {
        const qsizetype start = m_at;
        while (m_at < n && p[m_at] != ',' && p[m_at] != '\r' && p[m_at] != '\n') {
            if (p[m_at] == '"')
                return failAt(0,
                              QStringLiteral("ada tanda petik di tengah isian; isian yang memuat tanda "
                                             "petik harus diapit tanda petik, dengan petiknya ditulis dua kali"));
            ++m_at;
        }
        text = m_bytes.sliced(start, m_at - start);
        if (m_at < n && p[m_at] == ',') {
            // A comma promises another field, so input ending in "a," gives two fields, the second
            // empty.
            ++m_at;
            *recordEnds = false;
        } else {
            endRecord();
        }
    }
    // Checked before decoding because the decoder would put replacement characters in place of bad
    // bytes. Splitting first does no harm: the bytes of commas, quotes and line ends never occur
    // inside a longer UTF-8 sequence.
    if (firstInvalidUtf8(text) >= 0)
        return failAt(0, QStringLiteral("isinya bukan teks UTF-8 yang sah; simpan file sebagai CSV UTF-8"));
    field->text = m_decoder.decode(text);
    return true;
}

void appendText(QByteArray* out, QByteArrayView utf8)
{
    // An empty text is written as a pair of quotes, which Reader marks as quoted, unlike a field
    // with nothing in it.
    bool quote = utf8.isEmpty();
    for (const char c : utf8) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out->append(utf8);
        return;
    }
    out->append('"');
    for (const char c : utf8) {
        if (c == '"')
            out->append('"');
        out->append(c);
    }
    out->append('"');
}

void appendNumber(QByteArray* out, qint64 number)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, number);
    out->append(buffer, r.ptr - buffer);
}

void appendNumber(QByteArray* out, double number)
{
    if (number == 0) { // minus zero too: it reads back as the whole number 0
        out->append('0');
        return;
    }
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // whatever the locale.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, number);
    const QByteArrayView digits(buffer, r.ptr - buffer);
    out->append(digits);
    // 1.234 could also be read as 1234 with a thousands dot, so it is written 1.2340, which
    // isAmbiguous no longer matches.
    if (isAmbiguous(QString::fromLatin1(digits)))
        out->append('0');
}

std::optional<Number> parseNumber(const QString& text)
{
    // Checked by hand first: from_chars would also take "inf", "nan" and hexadecimal.
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && text[i] == u'-')
        ++i;
    const qsizetype digitsFrom = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    const bool wholeDigits = i > digitsFrom;
    bool fraction = false;
    bool fractionDigits = false;
    if (i < n && text[i] == u'.') {
        fraction = true;
        ++i;
        const qsizetype from = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        fractionDigits = i > from;
    }
    if (!wholeDigits && !fractionDigits)
        return std::nullopt;
    bool exponent = false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        exponent = true;
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype from = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        if (i == from)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;

    // Nothing is lost here, since the checks above let only ASCII characters through.
    const QByteArray latin = text.toLatin1();
    const char* first = latin.constData();
    const char* last = first + latin.size();
    Number number;
    // A whole number too large for 64 bits falls through and is read as a double.
    if (!fraction && !exponent) {
        const auto r = std::from_chars(first, last, number.integer);
        if (r.ec == std::errc() && r.ptr == last) {
            number.isInteger = true;
            return number;
        }
    }
    const auto r = std::from_chars(first, last, number.real);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(number.real))
        return std::nullopt;
    return number;
}

// True for one to three digits without a leading zero, a point and exactly three decimals:
// "12.500" is ambiguous, "0.500" and "1234.567" are not.
bool isAmbiguous(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = n > 0 && text[0] == u'-' ? 1 : 0;
    const qsizetype from = i;
    if (i >= n || text[i] < u'1' || text[i] > u'9')
        return false;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    if (i - from > 3 || i >= n || text[i] != u'.')
        return false;
    ++i;
    const qsizetype decimals = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    return i == n && i - decimals == 3;
}

namespace {

// The Indonesian way as the point way: groups checked and joined, "," made ".".
std::optional<QString> pointForm(const QString& text)
{
    const qsizetype n = text.size();
    QString point;
    point.reserve(n);
    qsizetype i = 0;
    if (i < n && text[i] == u'-')
        point += text[i++];
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    qsizetype run = 0;
    while (isDigit(i + run))
        ++run;
    const bool grouped = run < n - i && text[i + run] == u'.';
    if (grouped) {
        // Grouped: a first group of one to three digits, not starting with 0, then groups of
        // exactly three.
        if (run < 1 || run > 3 || text[i] == u'0')
            return std::nullopt;
        // Each pass copies one group and requires three digits after every dot. "1.250.000,75"
        // becomes "1250000.75", while "1.25" and "1.2500" are refused.
        while (i < n) {
            for (qsizetype k = 0; k < run; ++k)
                point += text[i + k];
            i += run;
            if (i >= n || text[i] != u'.')
                break;
            ++i;
            run = 0;
            while (isDigit(i + run))
                ++run;
            if (run != 3)
                return std::nullopt;
        }
    } else {
        for (qsizetype k = 0; k < run; ++k)
            point += text[i + k];
        i += run;
    }
    if (i < n && text[i] == u',') {
        point += u'.';
        ++i;
    }
    // Decimals and exponent as they are; a "." among them is no Indonesian number, and no
    // spreadsheet groups the digits of a number it writes with an exponent.
    for (; i < n; ++i) {
        if (text[i] == u'.' || text[i] == u',' || (grouped && (text[i] == u'e' || text[i] == u'E')))
            return std::nullopt;
        point += text[i];
    }
    // Other stray characters may still be in the result; parseNumber refuses them.
    return point;
}

} // namespace

// "1.234" is 1.234 in Point, 1234 in Indonesian, and only marked ambiguous when Unstated. Unstated
// otherwise reads the point form, so "1234,5" gives no number there.
NumberText readNumber(const QString& text, Notation notation)
{
    NumberText read;
    switch (notation) {
    case Notation::Unstated:
        if (isAmbiguous(text)) {
            read.ambiguous = true;
            break;
        }
        read.number = parseNumber(text);
        break;
    case Notation::Point: read.number = parseNumber(text); break;
    case Notation::Indonesian:
        if (const auto point = pointForm(text))
            read.number = parseNumber(*point);
        break;
    }
    return read;
}

} // namespace dorva::csv
