#include "goods/FBarang.h"

namespace dorva {

FBarang::FBarang(QWidget* parent)
    : ui::Form(true, parent)
{
    setWindowTitle(QStringLiteral("Master Barang"));
}

} // namespace dorva
