#include "reports/FLBarang.h"

namespace dorva {

FLBarang::FLBarang(QWidget* parent)
    : ui::Form(true, parent)
{
    setWindowTitle(QStringLiteral("Laporan Master Barang"));
}

} // namespace dorva
