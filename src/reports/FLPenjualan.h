#pragma once

#include "ui/Form.h"

namespace dorva {

// Placeholder until the window is built.
class FLPenjualan final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLPenjualan)

public:
    explicit FLPenjualan(QWidget* parent = nullptr);
};

} // namespace dorva
