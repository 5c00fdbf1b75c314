#pragma once

#include "ui/Form.h"

namespace dorva {

// Placeholder until the window is built.
class FBarang final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FBarang)

public:
    explicit FBarang(QWidget* parent = nullptr);
};

} // namespace dorva
