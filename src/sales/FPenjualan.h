#pragma once

#include "ui/Form.h"

namespace dorva {

// Placeholder until the window is built.
class FPenjualan final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FPenjualan)

public:
    explicit FPenjualan(QWidget* parent = nullptr);
};

} // namespace dorva
