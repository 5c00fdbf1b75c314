#include "reports/FLPenjualan.h"

namespace dorva {

FLPenjualan::FLPenjualan(QWidget* parent)
    : ui::Form(true, parent)
{
    setWindowTitle(QStringLiteral("Laporan Transaksi Penjualan"));
}

} // namespace dorva
