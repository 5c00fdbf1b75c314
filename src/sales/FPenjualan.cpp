#include "sales/FPenjualan.h"

namespace dorva {

FPenjualan::FPenjualan(QWidget* parent)
    : ui::Form(true, parent)
{
    setWindowTitle(QStringLiteral("Transaksi Penjualan"));
}

} // namespace dorva
