/*
 * Turns a mode into button captions and enabled states, and reads the mode back from those
 * captions, so both directions must use the same constants.
 */
#include "goods/GoodsMode.h"

namespace dorva {

namespace {
const QString kTambah = QStringLiteral("Tambah");
const QString kUbah = QStringLiteral("Ubah");
const QString kSimpan = QStringLiteral("Simpan");
} // namespace

GoodsModeControls goodsModeControls(GoodsMode mode)
{
    switch (mode) {
    case GoodsMode::Adding: return {kSimpan, kUbah, true, false, false, false, false, true, false};
    case GoodsMode::Changing: return {kTambah, kSimpan, false, true, false, false, false, true, false};
    case GoodsMode::Browse: break;
    }
    return {kTambah, kUbah, true, true, true, true, true, false, true};
}

GoodsMode goodsModeFromCaptions(const QString& tambahCaption, const QString& ubahCaption)
{
    // Tested first, so Adding wins if neither caption is at rest.
    if (tambahCaption != kTambah)
        return GoodsMode::Adding;
    if (ubahCaption != kUbah)
        return GoodsMode::Changing;
    return GoodsMode::Browse;
}

} // namespace dorva
