#include "reports/ReportEngine.h"

#include "common/Session.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "records/DataSource.h"
#include "reports/HistoryReport.h"
#include "reports/Selection.h"
#include "reports/TakingsReport.h"

#include <QDateTime>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace dorva::reports {

namespace {

// Field names by position: the known columns of the table, then any further column of
// the shop's file under its own name (a name that cannot be told apart stays empty).
QStringList fieldNamesOf(DataSource& source, const QString& table)
{
    QStringList names = schema::columnsOf(table);
    const int n = source.columnCount();
    while (names.size() > n)
        names.removeLast();
    for (int i = int(names.size()); i < n; ++i) {
        const QString c = source.columnName(i);
        names << (names.contains(c, Qt::CaseInsensitive) ? QString() : c);
    }
    return names;
}

// How each field of a table is written: amounts by the template's money format, stock and
// quantities by its number format, everything else as stored. Kept with the report's rows,
// so it holds its own copies of the formats.
class FieldFormats {
public:
    FieldFormats() = default;
    FieldFormats(const ReportTemplate& t, const QString& table)
    {
        const auto is = [&](const char* name) { return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        for (int i = 0; i < schema::columnsOf(table).size(); ++i) {
            const bool amount = (is(schema::Barang) && i == 2) || (is(schema::Penjualan) && i == 1)
                || (is(schema::DetailPenjualan) && i == 3) || (is(schema::Pembelian) && i == 1)
                || (is(schema::DetailPembelian) && (i == 3 || i == 4));
            if (amount)
                m_formats.push_back(t.money);
            else if (schema::isNumberColumn(table, i))
                m_formats.push_back(t.numbers);
            else
                m_formats.push_back(std::nullopt);
        }
    }
    QString text(int position, const QVariant& value) const
    {
        if (position >= 0 && position < int(m_formats.size()) && m_formats[size_t(position)])
            return m_formats[size_t(position)]->formatValue(value);
        return valueText(value);
    }

private:
    std::vector<std::optional<NumberFormat>> m_formats;
};

// The records of one data source, read through its cursor one page at a time.
class TableRows : public ReportRows {
public:
    TableRows(DataSource* source, QStringList names, FieldFormats formats)
        : m_source(source)
        , m_names(std::move(names))
        , m_formats(std::move(formats))
    {
    }
    QStringList fieldNames() const override { return m_names; }
    qint64 count() override { return std::max<qint64>(0, m_source->recordCount()); }
    bool read(qint64 first, qint64 count, const std::function<void(qint64, const QStringList&)>& visit) override
    {
        if (count <= 0)
            return true;
        if (!m_source->moveTo(first))
            return false;
        const int columns = m_source->columnCount();
        for (qint64 k = 0; k < count && !m_source->isEOF(); ++k) {
            QStringList values;
            values.reserve(m_names.size() + 1);
            for (int i = 0; i < columns && i < m_names.size(); ++i)
                values << m_formats.text(i, m_source->field(i));
            extend(&values);
            visit(first + k, values);
            m_source->moveNext();
        }
        return true;
    }

protected:
    virtual void extend(QStringList*) { }
    DataSource* m_source;
    QStringList m_names;
    FieldFormats m_formats;
};

// The lines of a sale or a purchase, each with the name of its goods looked up by its exact code.
class SaleLines final : public TableRows {
public:
    SaleLines(DataSource* lines, DataSource* goods, QStringList names, FieldFormats formats)
        : TableRows(lines, names << QStringLiteral("NamaBarang"), std::move(formats))
        , m_goods(goods)
    {
    }

protected:
    void extend(QStringList* values) override
    {
        const QString code = values->value(1); // DetailPenjualan.KodeBarang
        QString name;
        if (m_goods->findFirst(0, code, Comparison::Exact))
            name = valueText(m_goods->field(1)); // Barang.NamaBarang
        while (values->size() < m_names.size() - 1)
            values->append(QString());
        values->append(name);
    }

private:
    DataSource* m_goods;
};

// A report of one entry with its lines: a sale or a purchase.
struct Document {
    QString header;
    QString lines;
    QString group; // the entry's fields in the template: {{#sale}}, {{#purchase}}
};

Document documentOf(const QString& data)
{
    if (data == QLatin1String(schema::Pembelian))
        return {schema::Pembelian, schema::DetailPembelian, QStringLiteral("purchase")};
    return {schema::Penjualan, schema::DetailPenjualan, QStringLiteral("sale")};
}

class NoRows final : public ReportRows {
public:
    explicit NoRows(QStringList names)
        : m_names(std::move(names))
    {
    }
    QStringList fieldNames() const override { return m_names; }
    qint64 count() override { return 0; }
    bool read(qint64, qint64, const std::function<void(qint64, const QStringList&)>&) override { return true; }

private:
    QStringList m_names;
};

} // namespace

Report::~Report()
{
    m_layout.reset(); // the layout's records read through the data sources below
}

QString Report::text() const
{
    QStringList pages;
    for (int p = 0; p < pageCount(); ++p)
        pages << pageText(p);
    return pages.join(QLatin1Char('\f'));
}

std::shared_ptr<Report> produceReport(const ReportRequest& request, QString* error, bool* nothingSelected)
{
    error->clear();
    if (nothingSelected)
        *nothingSelected = false;
    ReportTemplate t;
    if (!loadTemplate(request.templateFile, &t, error))
        return nullptr;
    const QString templateName = QFileInfo(request.templateFile).fileName();
    if (t.data == QLatin1String("Nota")) {
        *error = QStringLiteral("Templat %1 adalah templat nota: nota dicetak dari Kasir setelah pembayaran "
                                "(atau dengan \"Cetak Ulang\"), bukan sebagai laporan.")
                     .arg(templateName);
        return nullptr;
    }

    Selection selection;
    if (!parseSelection(request.selection, &selection, error))
        return nullptr;
    if (!selection.isEmpty()) {
        const QStringList columns = schema::columnsOf(t.data);
        qsizetype found = -1;
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns[i].compare(selection.column, Qt::CaseInsensitive) == 0)
                found = i;
        if (selection.table.compare(t.data, Qt::CaseInsensitive) != 0 || found < 0) {
            *error = QStringLiteral("Rumus pemilihan laporan menyebut {%1.%2}, tetapi laporan %3 "
                                    "memilih dari kolom-kolom tabel %4.")
                         .arg(selection.table, selection.column, templateName, t.data);
            return nullptr;
        }
        selection.table = t.data;
        selection.column = columns[found];
    }

    std::shared_ptr<Report> report(new Report());
    report->m_request = request;
    if (!report->m_request.database.isNamed())
        report->m_request.database = ShopDatabase::at(request.databaseFile);
    const ShopDatabase& shop = report->m_request.database;
    if (report->m_request.printed.isEmpty())
        report->m_request.printed = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    auto source = [&](const RecordSource& rs) -> DataSource* {
        report->m_sources.push_back(std::make_unique<DataSource>());
        DataSource* ds = report->m_sources.back().get();
        ds->setDatabase(shop);
        ds->setRecordSource(rs);
        return ds;
    };

    ReportValues values;
    values.values << qMakePair(QStringLiteral("printed"), QVariant(report->m_request.printed));
    std::shared_ptr<ReportRows> rows;

    if (t.data == QLatin1String(schema::Barang)) {
        DataSource* goods =
            source(selection.isEmpty() ? RecordSource::wholeTable(schema::Barang)
                                       : RecordSource::where(schema::Barang, selection.column, selection.value));
        if (!goods->refresh())
            return nullptr; // the data source has shown what is wrong with the file
        rows =
            std::make_shared<TableRows>(goods, fieldNamesOf(*goods, schema::Barang), FieldFormats(t, schema::Barang));
    } else if (t.data == QLatin1String("PenjualanHarian")) {
        rows = takingsRows(report->m_request, t, &values, error);
        if (!rows)
            return nullptr;
    } else if (t.data == QLatin1String(schema::History)) {
        rows = historyRows(report->m_request, &values, error);
        if (!rows)
            return nullptr;
    } else {
        // The sale (or purchase) report shows the one the selection keeps; without a
        // selection, or when it keeps none, it shows that none was selected.
        const Document doc = documentOf(t.data);
        if (doc.header == QLatin1String(schema::Pembelian)) {
            // Purchases are the owner's, also to look at, whichever window asks.
            if (!MayActAsOwner()) {
                *error = QStringLiteral("Hanya pemilik yang boleh melihat laporan pembelian.");
                return nullptr;
            }
            const FileExtensions extensions = ReadFileExtensions(shop);
            if (!extensions.purchases) {
                *error = extensions.purchasesProblem;
                return nullptr;
            }
        }
        ValueGroup sale;
        sale.names = schema::columnsOf(doc.header);
        sale.present = false;
        QVariant saleCode;
        if (!selection.isEmpty()) {
            DataSource* sales = source(RecordSource::where(doc.header, selection.column, selection.value));
            if (!sales->refresh())
                return nullptr;
            if (sales->isEOF()) {
                // Said at once, naming the code as it was typed, instead of a page that only
                // says there is nothing on it.
                *error = QStringLiteral("Tidak ada %1 dengan kode \"%2\".")
                             .arg(doc.header == QLatin1String(schema::Pembelian) ? QStringLiteral("pembelian")
                                                                                 : QStringLiteral("penjualan"),
                                  selection.value);
                if (nothingSelected)
                    *nothingSelected = true;
                return nullptr;
            }
            sale.present = true;
            const FieldFormats formats(t, doc.header);
            for (int i = 0; i < sale.names.size(); ++i)
                sale.values << formats.text(i, sales->field(i));
            saleCode = sales->field(0);
        }
        values.groups.insert(doc.group, sale);
        QStringList lineNames = schema::columnsOf(doc.lines);
        if (sale.present) {
            DataSource* lines = source(RecordSource::where(doc.lines, lineNames.value(0), saleCode));
            DataSource* goods = source(RecordSource::wholeTable(schema::Barang));
            if (!lines->refresh() || !goods->refresh())
                return nullptr;
            rows =
                std::make_shared<SaleLines>(lines, goods, fieldNamesOf(*lines, doc.lines), FieldFormats(t, doc.lines));
        } else {
            rows = std::make_shared<NoRows>(lineNames << QStringLiteral("NamaBarang"));
        }
    }

    QString why;
    report->m_layout = ReportLayout::create(t, rows, values, &why);
    if (!report->m_layout) {
        *error = QStringLiteral("Templat laporan %1 tidak dapat dipakai: %2.").arg(request.templateFile, why);
        return nullptr;
    }
    return report;
}

} // namespace dorva::reports
