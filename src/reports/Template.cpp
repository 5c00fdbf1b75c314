/*
 * Reads a shop's template text into a ReportTemplate and refuses it with a message at the first
 * fault. loadTemplate checks the file's size and encoding and hands the text to parseTemplate,
 * which goes through it line by line: settings and columns are taken at once, while text sections
 * are gathered and tested by checkMustache when the section ends. Checks that need the whole
 * template come last and differ for receipts and paper reports. Parsing fills a local copy, and
 * the caller's template is written only on success, so a refusal leaves it unchanged.
 */
#include "reports/Template.h"

#include <QFile>
#include <QFileInfo>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>

namespace dorva::reports {

namespace {

const QStringList kSections = {
    QStringLiteral("report"),        QStringLiteral("page"),        QStringLiteral("shop"),
    QStringLiteral("report header"), QStringLiteral("page header"), QStringLiteral("columns"),
    QStringLiteral("report footer"), QStringLiteral("page footer"), QStringLiteral("lines"),
};

const QString kNota = QStringLiteral("Nota");

bool isTextSection(const QString& s)
{
    return s.endsWith(QStringLiteral(" header")) || s.endsWith(QStringLiteral(" footer"))
        || s == QStringLiteral("lines");
}

bool fail(QString* error, int line, const QString& why)
{
    if (error)
        *error = line > 0 ? QStringLiteral("baris %1: %2").arg(line).arg(why) : why;
    return false;
}

// "12", "12.5" or "12,5" in millimetres or points; false for anything else.
bool readNumber(QString text, double* out)
{
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Written as !(v >= 0) the test also refuses NaN, which v < 0 would let through; the upper
    // bound takes out infinity as well.
    if (!ok || !(v >= 0) || v > 10000)
        return false;
    *out = v;
    return true;
}

bool readPageSize(const QString& value, QPageSize* out)
{
    const QString v = value.trimmed().toLower();
    static const QList<QPair<QString, QPageSize::PageSizeId>> known = {
        {QStringLiteral("a3"), QPageSize::A3},         {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},         {QStringLiteral("b5"), QPageSize::B5},
        {QStringLiteral("letter"), QPageSize::Letter}, {QStringLiteral("legal"), QPageSize::Legal},
    };
    for (const auto& [name, id] : known) {
        if (v == name) {
            *out = QPageSize(id);
            return true;
        }
    }
    // Both names give 215 x 330 mm. Qt has a Folio size of its own, but it is 210 mm wide, so
    // "folio" is not mapped to it.
    if (v == QStringLiteral("f4") || v == QStringLiteral("folio")) {
        *out = QPageSize(QSizeF(215, 330), QPageSize::Millimeter, QStringLiteral("F4"));
        return true;
    }
    // Any other paper as width x height in millimetres, such as continuous forms.
    static const QRegularExpression custom(QStringLiteral("^([0-9.,]+)\\s*[x×]\\s*([0-9.,]+)$"));
    const auto m = custom.match(v);
    double w = 0, h = 0;
    // The value is lower-cased, so "210 X 140" matches too. Sides below 50 mm are refused, which
    // also catches sizes typed in inches: 9,5 x 11 gives 9.5 and fails.
    if (m.hasMatch() && readNumber(m.captured(1), &w) && readNumber(m.captured(2), &h) && w >= 50 && h >= 50) {
        *out = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QStringLiteral("%1 x %2 mm").arg(w).arg(h));
        return true;
    }
    return false;
}

bool readAlign(const QString& value, Qt::Alignment* out)
{
    const QString v = value.trimmed().toLower();
    if (v == QStringLiteral("left") || v == QStringLiteral("kiri"))
        *out = Qt::AlignLeft;
    else if (v == QStringLiteral("right") || v == QStringLiteral("kanan"))
        *out = Qt::AlignRight;
    else if (v == QStringLiteral("centre") || v == QStringLiteral("center") || v == QStringLiteral("tengah"))
        *out = Qt::AlignHCenter;
    else
        return false;
    return true;
}

// The key comes from parseTemplate in lower case with single spaces, so plain comparison is
// enough, while the value keeps its case for the font name. A key given twice overwrites the
// earlier setting.
bool pageSetting(ReportTemplate* t, const QString& key, const QString& value, int line, QString* error)
{
    if (key == QStringLiteral("size")) {
        if (!readPageSize(value, &t->pageSize))
            return fail(error, line,
                        QStringLiteral("ukuran kertas \"%1\" tidak dikenal (A4, A5, F4, Letter, ... "
                                       "atau lebar x tinggi dalam mm)")
                            .arg(value));
    } else if (key == QStringLiteral("orientation")) {
        const QString v = value.toLower();
        if (v == QStringLiteral("portrait"))
            t->orientation = QPageLayout::Portrait;
        else if (v == QStringLiteral("landscape"))
            t->orientation = QPageLayout::Landscape;
        else
            return fail(error, line,
                        QStringLiteral("orientation harus portrait atau landscape, bukan \"%1\"").arg(value));
    } else if (key == QStringLiteral("margins")) {
        const QStringList parts = value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QList<double> mm;
        for (const QString& p : parts) {
            double v = 0;
            if (!readNumber(p, &v) || v > 100)
                return fail(error, line, QStringLiteral("margins \"%1\" bukan ukuran dalam mm").arg(value));
            mm << v;
        }
        // One number serves all four sides; four go in the order QMarginsF takes them: left, top,
        // right, bottom. Two or three numbers are refused.
        if (mm.size() == 1)
            t->marginsMm = QMarginsF(mm[0], mm[0], mm[0], mm[0]);
        else if (mm.size() == 4)
            t->marginsMm = QMarginsF(mm[0], mm[1], mm[2], mm[3]);
        else
            return fail(error, line, QStringLiteral("margins berisi satu angka, atau empat: kiri atas kanan bawah"));
    } else if (key == QStringLiteral("font")) {
        if (value.isEmpty())
            return fail(error, line, QStringLiteral("font tidak boleh kosong"));
        t->fontFamily = value;
    } else if (key == QStringLiteral("font size")) {
        double v = 0;
        if (!readNumber(value, &v) || v < 4 || v > 72)
            return fail(error, line, QStringLiteral("font size harus angka antara 4 dan 72"));
        t->fontSize = v;
    } else {
        return fail(error, line, QStringLiteral("pengaturan [page] \"%1\" tidak dikenal").arg(key));
    }
    return true;
}

bool columnLine(ReportTemplate* t, const QString& text, int line, QString* error)
{
    // caption | width | align | content; the content may hold | itself.
    QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() < 4)
        return fail(error, line, QStringLiteral("kolom ditulis: judul | lebar (mm) | left/right/centre | isi"));
    ReportColumn c;
    c.caption = parts[0].trimmed();
    if (!readNumber(parts[1], &c.widthMm) || c.widthMm < 3)
        return fail(error, line, QStringLiteral("lebar kolom \"%1\" bukan ukuran dalam mm").arg(parts[1].trimmed()));
    if (!readAlign(parts[2], &c.align))
        return fail(
            error, line,
            QStringLiteral("perataan kolom \"%1\" tidak dikenal (left, right, centre)").arg(parts[2].trimmed()));
    // Everything from the fourth part on is put back together with its bars: "Nama | 40 | left |
    // {{a}}|{{b}}" splits into five parts and gives the content {{a}}|{{b}}.
    c.content = parts.mid(3).join(QLatin1Char('|')).trimmed();
    t->columns << c;
    return true;
}

// Blank lines around a text section are only spacing in the file; dropped says how many
// lines were dropped before the text.
QString trimBlankLines(const QStringList& lines, qsizetype* dropped = nullptr)
{
    // Only blank lines at the two ends go; those inside and the spaces at the start of a kept line
    // stay, as they are part of the layout. When all lines are blank, first meets last, the second
    // loop does nothing and the result is empty.
    qsizetype first = 0, last = lines.size();
    while (first < last && lines[first].trimmed().isEmpty())
        ++first;
    while (last > first && lines[last - 1].trimmed().isEmpty())
        --last;
    if (dropped)
        *dropped = first;
    return lines.mid(first, last - first).join(QLatin1Char('\n'));
}

// A receipt is laid out in characters on paper as wide as the till's printer takes, so its
// template names no paper and no columns: each line of the sale prints as [lines] says.
bool receiptTemplate(ReportTemplate* t, const QStringList& sections, const QStringList& pageKeys, ReportTemplate* out,
                     QString* error)
{
    if (sections.contains(QStringLiteral("columns")))
        return fail(error, 0,
                    QStringLiteral("templat nota tidak memakai [columns]: tulis baris barangnya di bagian [lines]"));
    if (!sections.contains(QStringLiteral("lines")) || t->lines.isEmpty())
        return fail(error, 0,
                    QStringLiteral("templat nota perlu bagian [lines]: apa yang dicetak untuk setiap barang"));
    // The template already holds defaults for paper and size, so it cannot show what the file
    // itself set; pageKeys can.
    for (const QString& key : pageKeys) {
        if (key != QStringLiteral("font"))
            return fail(error, 0,
                        QStringLiteral("templat nota tidak memakai \"%1\" di [page]: lebar kertas nota diatur "
                                       "dengan pengaturan Lebar Kertas (58 atau 80 mm); [page] hanya boleh berisi font")
                            .arg(key));
    }
    // ReportTemplate starts with a proportional font, in which characters would not line up from
    // line to line, so a receipt that names no font gets a fixed-width one.
    if (!pageKeys.contains(QStringLiteral("font")))
        t->fontFamily = QStringLiteral("DejaVu Sans Mono");
    *out = *t;
    return true;
}

} // namespace

// parseTemplate stores the spelling given here, whatever case the file used. Its message for an
// unknown kind names the kinds by hand, so a new one must be added in both places.
QStringList reportDataKinds()
{
    return {QStringLiteral("Barang"),          QStringLiteral("Penjualan"), QStringLiteral("Pembelian"),
            QStringLiteral("PenjualanHarian"), QStringLiteral("Riwayat"),   kNota};
}

bool checkMustache(const QString& text, QStringList* names, QString* error, int* errorLine)
{
    // A name is a lone dot, or parts joined by single dots such as total.amount; spaces, empty
    // parts and a leading digit are refused.
    static const QRegularExpression nameRe(
        QStringLiteral("^(\\.|[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*)$"));
    struct Open {
        QString name;
        int line;
    };
    QList<Open> open;
    qsizetype pos = 0;
    qsizetype counted = 0; // the line count below covers text[0, counted)
    int line = 1;
    // Counts just the line breaks since the last call, so a long text with many tags is not
    // counted from the start each time. This relies on positions never going back: each call
    // passes the start of a later tag.
    auto lineAt = [&](qsizetype at) {
        line += int(QStringView(text).mid(counted, at - counted).count(QLatin1Char('\n')));
        counted = at;
        return line;
    };
    auto refuse = [&](int at, const QString& why) {
        if (errorLine)
            *errorLine = at;
        return fail(error, 0, why);
    };
    while (true) {
        const qsizetype start = text.indexOf(QStringLiteral("{{"), pos);
        if (start < 0)
            break;
        const int tagLine = lineAt(start);
        // Three braces are tested for because "{{{" also begins with "{{". For {{{a}}} the closing
        // sought is }}}, so pos lands after the last brace; looking for }} would leave one behind
        // as text.
        const bool triple = text.mid(start, 3) == QStringLiteral("{{{");
        const QString closing = triple ? QStringLiteral("}}}") : QStringLiteral("}}");
        const qsizetype end = text.indexOf(closing, start + (triple ? 3 : 2));
        if (end < 0)
            return refuse(
                tagLine,
                QStringLiteral("tanda %1 tidak ditutup dengan %2").arg(text.mid(start, triple ? 3 : 2), closing));
        QString tag = text.mid(start + (triple ? 3 : 2), end - start - (triple ? 3 : 2)).trimmed();
        pos = end + closing.size();
        QChar kind;
        // A triple tag has no kind sign, so {{{#a}}} keeps its # and fails the name test. An
        // ampersand is taken off but meets no branch below: {{&a}} counts as the variable a.
        if (!triple && !tag.isEmpty() && QStringLiteral("#^/!&>=").contains(tag[0])) {
            kind = tag[0];
            tag = tag.mid(1).trimmed();
        }
        // Comments leave before the name test, since they may hold any words.
        if (kind == QLatin1Char('!'))
            continue;
        if (kind == QLatin1Char('>'))
            return refuse(tagLine, QStringLiteral("templat lain ({{>%1}}) tidak dapat dipakai dalam laporan").arg(tag));
        if (kind == QLatin1Char('='))
            return refuse(tagLine, QStringLiteral("penggantian tanda {{= =}} tidak dapat dipakai dalam laporan"));
        if (!nameRe.match(tag).hasMatch())
            return refuse(
                tagLine,
                QStringLiteral("\"{{%1}}\" bukan nama isian").arg(text.mid(start + 2, end - start - 2).trimmed()));
        if (kind == QLatin1Char('#') || kind == QLatin1Char('^')) {
            if (open.size() >= MaxSectionNesting)
                return refuse(tagLine,
                              QStringLiteral("bagian {{%1%2}} bersarang terlalu dalam: paling banyak %3 "
                                             "bagian {{#...}} atau {{^...}} di dalam satu sama lain")
                                  .arg(kind)
                                  .arg(tag)
                                  .arg(MaxSectionNesting));
            open << Open{tag, tagLine};
        } else if (kind == QLatin1Char('/')) {
            if (open.isEmpty())
                return refuse(tagLine, QStringLiteral("{{/%1}} menutup bagian yang tidak dibuka").arg(tag));
            if (open.last().name != tag)
                return refuse(tagLine, QStringLiteral("{{/%1}} menutup bagian {{#%2}}").arg(tag, open.last().name));
            open.removeLast();
            continue;
        }
        // Variables and section openings of both kinds get here; closings have left already, so a
        // section is named once per opening. Repeated names are appended again.
        if (names && tag != QStringLiteral("."))
            names->append(tag);
    }
    // The innermost open section is reported at the line of its opening tag, since the end of the
    // text would not show where to look.
    if (!open.isEmpty())
        return refuse(open.last().line,
                      QStringLiteral("bagian {{#%1}} tidak ditutup dengan {{/%1}}").arg(open.last().name));
    return true;
}

bool parseTemplate(const QString& text, ReportTemplate* out, QString* error)
{
    ReportTemplate t;
    // Carried over because the final assignment replaces the whole struct, and loadTemplate sets
    // the name before it calls.
    t.fileName = out->fileName;
    QString section;
    QStringList seen;
    QStringList pageKeys; // the [page] settings the file makes
    QStringList textLines;
    QList<int> textLineNumbers; // the file's line of each of textLines (notes are left out)
    int textStart = 0;
    // Ends the section being read. It must run before section changes at a new header, and once
    // more after the last line, which no header follows. Emptying the two lists together keeps the
    // next section from starting with this one's text.
    auto closeText = [&]() -> bool {
        if (!isTextSection(section))
            return true;
        qsizetype dropped = 0;
        const QString body = trimBlankLines(textLines, &dropped);
        QString why;
        int at = 0;
        if (!checkMustache(body, nullptr, &why, &at)) {
            const int line = at > 0 ? int(textLineNumbers.value(dropped + at - 1, textStart)) : textStart;
            return fail(error, line, QStringLiteral("bagian [%1]: %2").arg(section, why));
        }
        if (section == QStringLiteral("report header"))
            t.reportHeader = body;
        else if (section == QStringLiteral("page header"))
            t.pageHeader = body;
        else if (section == QStringLiteral("report footer"))
            t.reportFooter = body;
        else if (section == QStringLiteral("lines"))
            t.lines = body;
        else
            t.pageFooter = body;
        textLines.clear();
        textLineNumbers.clear();
        return true;
    };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int line = i + 1;
        QString raw = lines[i];
        // Splitting at the line feed leaves the carriage return of Windows line ends, which text
        // sections would carry along, since they keep the raw line.
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char(';')))
            continue;
        // A header is recognised inside text as well: a printed line wholly in square brackets is
        // read as a section name, and refused if unknown or already used. A line such as "[a] b"
        // stays text.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            if (!closeText())
                return false;
            section = trimmed.mid(1, trimmed.size() - 2).simplified().toLower();
            if (!kSections.contains(section))
                return fail(error, line, QStringLiteral("bagian [%1] tidak dikenal").arg(section));
            if (seen.contains(section))
                return fail(error, line, QStringLiteral("bagian [%1] ditulis dua kali").arg(section));
            seen << section;
            textStart = line + 1;
            continue;
        }
        if (isTextSection(section)) {
            textLines << raw;
            textLineNumbers << line;
            continue;
        }
        if (trimmed.isEmpty())
            continue;
        if (section.isEmpty())
            return fail(error, line, QStringLiteral("teks sebelum bagian pertama, misalnya [report]"));
        if (section == QStringLiteral("columns")) {
            if (!columnLine(&t, trimmed, line, error))
                return false;
            QString why;
            if (!checkMustache(t.columns.last().content, nullptr, &why)
                || !checkMustache(t.columns.last().caption, nullptr, &why))
                return fail(error, line, why);
            continue;
        }
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        // eq is -1 without an equals sign and 0 without a name. Only the first sign splits the
        // line, so a value may hold others.
        if (eq <= 0)
            return fail(error, line, QStringLiteral("di bagian [%1] setiap baris ditulis nama = nilai").arg(section));
        const QString key = trimmed.left(eq).simplified().toLower();
        const QString value = trimmed.mid(eq + 1).trimmed();
        if (section == QStringLiteral("report")) {
            if (key == QStringLiteral("money format") || key == QStringLiteral("number format")) {
                if (!NumberFormat::fromExample(value, key.startsWith(QLatin1Char('m')) ? &t.money : &t.numbers))
                    return fail(error, line,
                                QStringLiteral("%1 \"%2\" tidak dikenal: tulis empat belas ribu lima ratus "
                                               "seperti yang diinginkan, misalnya 14.500, Rp 14.500 atau 14.500,00")
                                    .arg(key, value));
                continue;
            }
            if (key != QStringLiteral("data"))
                return fail(error, line, QStringLiteral("pengaturan [report] \"%1\" tidak dikenal").arg(key));
            for (const QString& kind : reportDataKinds())
                if (value.compare(kind, Qt::CaseInsensitive) == 0)
                    t.data = kind;
            if (t.data.isEmpty())
                return fail(error, line,
                            QStringLiteral("data harus Barang, Penjualan, Pembelian, PenjualanHarian, Riwayat "
                                           "atau Nota, bukan \"%1\"")
                                .arg(value));
        } else if (section == QStringLiteral("page")) {
            if (!pageSetting(&t, key, value, line, error))
                return false;
            pageKeys << key;
        } else {
            // The key is in lower case already: "Nama Toko" arrives as "nama toko" and is refused
            // for its space, while nama_toko passes. Such a name also meets the name rule of
            // checkMustache.
            static const QRegularExpression shopKey(QStringLiteral("^[a-z_][a-z0-9_]*$"));
            if (!shopKey.match(key).hasMatch())
                return fail(error, line,
                            QStringLiteral("nama \"%1\" di [shop] hanya boleh huruf, angka dan _").arg(key));
            t.shop << qMakePair(key, value);
        }
    }
    if (!closeText())
        return false;
    if (t.data.isEmpty())
        return fail(error, 0, QStringLiteral("bagian [report] dengan data = Barang atau data = Penjualan tidak ada"));
    if (t.data == kNota)
        return receiptTemplate(&t, seen, pageKeys, out, error);
    if (seen.contains(QStringLiteral("lines")))
        return fail(error, 0, QStringLiteral("bagian [lines] hanya dipakai templat nota (data = Nota)"));
    if (t.columns.isEmpty())
        return fail(error, 0, QStringLiteral("bagian [columns] tidak berisi satu kolom pun"));

    // The layout is built without margins to get the sheet's width after turning it: A4 upright
    // gives 210 mm, and 15 off each side leaves 180, while landscape gives 297 and leaves 267.
    QPageLayout paper(t.pageSize, t.orientation, QMarginsF());
    const double bodyMm = paper.fullRect(QPageLayout::Millimeter).width() - t.marginsMm.left() - t.marginsMm.right();
    double widthMm = 0;
    for (const ReportColumn& c : t.columns)
        widthMm += c.widthMm;
    // Tested before the columns, as margins that eat up the sheet would otherwise be reported as
    // columns that are too wide.
    if (bodyMm < 20)
        return fail(error, 0, QStringLiteral("margins lebih lebar dari kertasnya"));
    // The 0.01 mm forgives rounding in the sum of the widths, so columns that fill the space
    // exactly pass.
    if (widthMm > bodyMm + 0.01)
        return fail(error, 0,
                    QStringLiteral("kolom-kolom selebar %1 mm, lebih lebar dari ruang cetak %2 mm")
                        .arg(widthMm, 0, 'f', 1)
                        .arg(bodyMm, 0, 'f', 1));
    *out = t;
    return true;
}

bool loadTemplate(const QString& path, ReportTemplate* out, QString* error)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists()) {
        if (error)
            *error = QStringLiteral("Templat laporan %1 tidak ditemukan di folder program (%2).")
                         .arg(name, QFileInfo(path).absolutePath());
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Templat laporan %1 tidak dapat dibuka: %2.").arg(path, file.errorString());
        return false;
    }
    // Read no further than the limit: a wrong file of any size under the name is refused
    // without being taken into memory.
    const QByteArray bytes = file.read(MaxTemplateBytes + 1);
    // One byte beyond the limit was asked for, so a longer file shows itself here, while one of
    // exactly the limit passes.
    if (bytes.size() > MaxTemplateBytes) {
        if (error)
            *error = QStringLiteral("Templat laporan %1 terlalu besar: lebih dari %2 KB, padahal templat "
                                    "laporan paling besar %2 KB. Periksa apakah file yang tersimpan dengan "
                                    "nama %3 memang templat laporan.")
                         .arg(path)
                         .arg(MaxTemplateBytes / 1024)
                         .arg(name);
        return false;
    }
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF))) // a byte-order mark that some editors write first
        text.remove(0, 1);
    // fromUtf8 does not fail on bad bytes but puts U+FFFD in their place, so that character is the
    // sign of a wrong encoding; one really written in the file is refused too. The zero byte
    // catches UTF-16 text, whose plain letters each hold one.
    if (text.contains(QChar::ReplacementCharacter) || bytes.contains('\0')) {
        if (error)
            *error = QStringLiteral("Templat laporan %1 bukan teks UTF-8 yang dapat dibaca.").arg(path);
        return false;
    }
    ReportTemplate t;
    t.fileName = path;
    QString why;
    if (!parseTemplate(text, &t, &why)) {
        if (error)
            *error = QStringLiteral("Templat laporan %1 tidak dapat dibaca: %2.").arg(path, why);
        return false;
    }
    *out = t;
    return true;
}

} // namespace dorva::reports
