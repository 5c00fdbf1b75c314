#pragma once

#include "ui/Form.h"

namespace dorva {

// Placeholder until the window is built.
class FLBarang final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLBarang)

public:
    explicit FLBarang(QWidget* parent = nullptr);
};

} // namespace dorva
