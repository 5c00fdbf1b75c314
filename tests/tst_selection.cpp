#include "reports/Selection.h"

#include <QtTest>

using dorva::reports::parseSelection;
using dorva::reports::Selection;
using dorva::reports::selectionFormula;

class SelectionTest final : public QObject {
    Q_OBJECT

private slots:
    void written_data();
    void written();
    void readBack_data();
    void readBack();
    void refused_data();
    void refused();
};

void SelectionTest::written_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("formula");
    QTest::newRow("plain") << "J-001"
                           << "{Penjualan.KodeJual} = 'J-001'";
    QTest::newRow("blanks kept") << "   "
                                 << "{Penjualan.KodeJual} = '   '";
    QTest::newRow("one quote doubled") << "J'1"
                                       << "{Penjualan.KodeJual} = 'J''1'";
    QTest::newRow("injection attempt") << "x' OR '1'='1"
                                       << "{Penjualan.KodeJual} = 'x'' OR ''1''=''1'";
    QTest::newRow("only quotes") << "''"
                                 << "{Penjualan.KodeJual} = ''''''";
}

void SelectionTest::written()
{
    QFETCH(QString, code);
    QFETCH(QString, formula);
    QCOMPARE(selectionFormula("Penjualan", "KodeJual", code), formula);
}

// Whatever code is written into a selection comes back out of it unchanged: the value is
// never read as anything but the one text.
void SelectionTest::readBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::newRow("as written") << "{Penjualan.KodeJual} = 'J-001'"
                                << "Penjualan"
                                << "KodeJual"
                                << "J-001";
    QTest::newRow("no blanks") << "{Penjualan.KodeJual}='J-001'"
                               << "Penjualan"
                               << "KodeJual"
                               << "J-001";
    QTest::newRow("blanks everywhere") << "  { Penjualan . KodeJual }  =  'J-001'  "
                                       << "Penjualan"
                                       << "KodeJual"
                                       << "J-001";
    QTest::newRow("empty value") << "{Penjualan.KodeJual} = ''"
                                 << "Penjualan"
                                 << "KodeJual"
                                 << "";
    QTest::newRow("blank value kept") << "{Penjualan.KodeJual} = '  '"
                                      << "Penjualan"
                                      << "KodeJual"
                                      << "  ";
    QTest::newRow("doubled quote") << "{Penjualan.KodeJual} = 'J''1'"
                                   << "Penjualan"
                                   << "KodeJual"
                                   << "J'1";
    QTest::newRow("injection stays one text")
        << selectionFormula("Penjualan", "KodeJual", "x' OR '1'='1") << "Penjualan"
        << "KodeJual"
        << "x' OR '1'='1";
    QTest::newRow("braces and equals inside") << "{Barang.KodeBarang} = '{a} = ''b'''"
                                              << "Barang"
                                              << "KodeBarang"
                                              << "{a} = 'b'";
    QTest::newRow("unicode") << "{Penjualan.KodeJual} = 'Jü-1'"
                             << "Penjualan"
                             << "KodeJual"
                             << "Jü-1";
    QTest::newRow("nothing: every record") << "   "
                                           << ""
                                           << ""
                                           << "";
}

void SelectionTest::readBack()
{
    QFETCH(QString, text);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, value);
    Selection s;
    QString error;
    QVERIFY2(parseSelection(text, &s, &error), qPrintable(error));
    QCOMPARE(s, (Selection{table, column, value}));
}

void SelectionTest::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");
    QTest::newRow("pasted, quote not doubled") << "{Penjualan.KodeJual} = 'x' OR '1'='1'"
                                               << "teks lain";
    QTest::newRow("no braces") << "Penjualan.KodeJual = 'J-001'"
                               << "{Tabel.Kolom}";
    QTest::newRow("no column") << "{Penjualan} = 'J-001'"
                               << "titik";
    QTest::newRow("empty column") << "{Penjualan.} = 'J-001'"
                                  << "nama kolom";
    QTest::newRow("no table") << "{.KodeJual} = 'J-001'"
                              << "nama tabel";
    QTest::newRow("unclosed brace") << "{Penjualan.KodeJual = 'J-001'"
                                    << "}";
    QTest::newRow("other operator") << "{Penjualan.KodeJual} <> 'J-001'"
                                    << "=";
    QTest::newRow("number, not text") << "{Penjualan.TotalBayar} = 5"
                                      << "petik";
    QTest::newRow("double quotes") << "{Penjualan.KodeJual} = \"J-001\""
                                   << "petik";
    QTest::newRow("unclosed text") << "{Penjualan.KodeJual} = 'J-001"
                                   << "petik";
    QTest::newRow("second condition") << "{Penjualan.KodeJual} = 'a' or {Penjualan.KodeJual} = 'b'"
                                      << "teks lain";
    QTest::newRow("comment trick") << "{Penjualan.KodeJual} = 'a' --"
                                   << "teks lain";
    QTest::newRow("name with blank") << "{Penjualan.Kode Jual} = 'a'"
                                     << "}";
    QTest::newRow("name begins with digit") << "{1Penjualan.KodeJual} = 'a'"
                                            << "nama tabel";
}

void SelectionTest::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, says);
    Selection s{"keep", "this", "value"};
    QString error;
    QVERIFY(!parseSelection(text, &s, &error));
    QVERIFY2(error.startsWith("Rumus pemilihan laporan tidak dapat dibaca"), qPrintable(error));
    QVERIFY2(error.contains(says), qPrintable(error));
    QCOMPARE(s, (Selection{"keep", "this", "value"}));
}

QTEST_APPLESS_MAIN(SelectionTest)
#include "tst_selection.moc"
