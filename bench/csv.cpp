// dorva-bench-csv: the round trip of a goods table through CSV at a shop's largest size.
// Writes 100k goods as a spreadsheet would, imports them, exports the table, imports that
// export into a fresh file and exports again; the two exports must be the same bytes and the
// round trip (export, import, export) must take at most 5 s. Exits 1 otherwise.
// Usage: dorva-bench-csv [--goods N] [--dir FOLDER]

#include "admin/Admin.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace dorva;

namespace {

// One dorva-admin command as the tool runs it, its output straight into a file.
double timed(const QStringList& args, const QString& outFile = {})
{
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QFile output(outFile.isEmpty() ? QStringLiteral("/dev/null") : outFile);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(outFile));
        std::exit(2);
    }
    QString errors;
    QTextStream in(&input);
    QTextStream out(&output);
    QTextStream err(&errors);
    QElapsedTimer t;
    t.start();
    const int code = runAdmin(args, in, out, err);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (code != AdminOk) {
        std::fprintf(stderr, "dorva-admin %s failed: %s\n", qPrintable(args.join(' ')), qPrintable(errors));
        std::exit(2);
    }
    return ms;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int goods = 100000;
    QString dir;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--goods") && i + 1 < args.size())
            goods = args[++i].toInt();
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dir = args[++i];
        else {
            std::fprintf(stderr, "usage: dorva-bench-csv [--goods N] [--dir FOLDER]\n");
            return 2;
        }
    }
    QTemporaryDir temp;
    if (dir.isEmpty())
        dir = temp.path();
    QDir().mkpath(dir);
    const QDir d(dir);
    for (const char* name : {"a.mdb", "b.mdb", "a.mdb-wal", "a.mdb-shm", "b.mdb-wal", "b.mdb-shm"})
        QFile::remove(d.filePath(QLatin1String(name)));

    // The spreadsheet: names with separators, quotes and letters beyond Latin, prices with cents.
    QByteArray sheet = "KodeBarang,NamaBarang,HargaBarang,Stok\r\n";
    for (int i = 1; i <= goods; ++i) {
        sheet += "BRG-" + QByteArray::number(i).rightJustified(3, '0') + ',';
        switch (i % 4) {
        case 0: sheet += "\"Gula, " + QByteArray::number(i % 5 + 1) + " kg\""; break;
        case 1: sheet += "\"Teh \"\"Celup\"\" isi " + QByteArray::number(i % 50) + "\""; break;
        case 2: sheet += "Kopi Toraja \xE2\x98\x95 " + QByteArray::number(i); break;
        default: sheet += "Barang nomor " + QByteArray::number(i); break;
        }
        sheet += ',' + (i % 3 == 0 ? QByteArray::number(i) + ".5" : QByteArray::number(i * 250)) + ','
            + QByteArray::number(i % 997) + "\r\n";
    }
    const QString sheetFile = d.filePath(QStringLiteral("sheet.csv"));
    QFile f(sheetFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(sheet) != sheet.size())
        return 2;
    f.close();

    const QString a = d.filePath(QStringLiteral("a.mdb"));
    const QString b = d.filePath(QStringLiteral("b.mdb"));
    const QString e1 = d.filePath(QStringLiteral("export-1.csv"));
    const QString e2 = d.filePath(QStringLiteral("export-2.csv"));
    timed({QStringLiteral("init"), a});
    timed({QStringLiteral("init"), b});
    const double importSheet = timed({QStringLiteral("import"), QStringLiteral("Barang"), sheetFile, a});
    const double export1 = timed({QStringLiteral("export"), QStringLiteral("Barang"), a}, e1);
    const double import2 = timed({QStringLiteral("import"), QStringLiteral("Barang"), e1, b});
    const double export2 = timed({QStringLiteral("export"), QStringLiteral("Barang"), b}, e2);

    const QByteArray first = contents(e1);
    const QByteArray second = contents(e2);
    const bool same = !first.isEmpty() && first == second;
    const double roundTrip = export1 + import2 + export2;
    std::printf("%-44s %10s\n", "step", "ms");
    std::printf("%-44s %10.1f\n", "import the spreadsheet", importSheet);
    std::printf("%-44s %10.1f\n", "export", export1);
    std::printf("%-44s %10.1f\n", "import the export into a fresh file", import2);
    std::printf("%-44s %10.1f\n", "export again", export2);
    std::printf("%-44s %10.1f   budget <= 5000 ms: %s\n", "round trip (export, import, export)", roundTrip,
                roundTrip <= 5000 ? "yes" : "NO");
    std::printf("%d goods, %lld bytes of CSV; the two exports are %s\n", goods, qlonglong(first.size()),
                same ? "the same bytes" : "DIFFERENT");
    return same && roundTrip <= 5000 ? 0 : 1;
}
