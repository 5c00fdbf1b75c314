#pragma once

#include <QString>

namespace dorva {

// The goods window is browsing, adding a record or changing the current one. The mode is
// shown by the captions of the two buttons: the one that is not at rest is the one that saves.
enum class GoodsMode { Browse, Adding, Changing };

// What each control of the goods window shows and takes in one mode.
struct GoodsModeControls {
    QString tambahCaption;
    QString ubahCaption;
    bool tambahEnabled;
    bool ubahEnabled;
    bool hapusEnabled;
    bool searchEnabled; // FrmCari
    bool navigationEnabled; // FrmNavigasi
    bool dataEnabled; // FrmData, the detail fields
    bool gridEnabled;
};

GoodsModeControls goodsModeControls(GoodsMode mode);

// The mode as the captions of CmdTambah and CmdUbah tell it.
GoodsMode goodsModeFromCaptions(const QString& tambahCaption, const QString& ubahCaption);

} // namespace dorva
