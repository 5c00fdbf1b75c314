#pragma once

#include "ui/Form.h"

class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;

namespace dorva {

// The main window: a workspace for the child windows and the menu that opens them.
class FUtama final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FUtama)

public:
    explicit FUtama(QWidget* parent = nullptr);

    QMenuBar* MenuBar;
    QMdiArea* MdiArea;

    QMenu* MenuFile;
    QAction* MenuLogout;
    QAction* MenuGaris1;
    QAction* MenuExit;
    QMenu* MenuMaster;
    QAction* MenuBarang;
    // Only on a file made ready for the till; null otherwise.
    QAction* MenuBarcode = nullptr;
    QAction* MenuPengaturan = nullptr;
    QAction* MenuLabel = nullptr;
    QMenu* MenuTraksaksi;
    QAction* MenuTPembelian;
    QAction* MenuTPenjualan;
    // Only on a file prepared for the till; null otherwise.
    QAction* MenuTKasir = nullptr;
    QMenu* MenuLap;
    QAction* MenuLBarang;
    QMenu* MenuLTrans;
    QAction* MenuLTBeli;
    QAction* MenuLTJual;
    // Only on a file that records dates of sales or purchases; null on a four-table file.
    QAction* MenuLTHarian = nullptr;
    // Only on a file prepared for the till; null otherwise.
    QAction* MenuLTCetakUlang = nullptr;
    // Only on a file that keeps the record of what happened (Riwayat); null otherwise.
    QAction* MenuLRiwayat = nullptr;
    QAction* MenuLStokMenipis = nullptr;
    QAction* MenuTOpname = nullptr;
    QAction* MenuTRetur = nullptr;
    QAction* MenuLTOpname = nullptr;
    QAction* MenuLLaba = nullptr;

    void MenuLogout_Click();
    void MenuExit_Click();
    void MenuBarang_Click();
    void MenuBarcode_Click();
    void MenuPengaturan_Click();
    void MenuLabel_Click();
    void MenuLStokMenipis_Click();
    void MenuTOpname_Click();
    void MenuTRetur_Click();
    void MenuLTOpname_Click();
    void MenuLLaba_Click();
    void MenuTPembelian_Click();
    void MenuTPenjualan_Click();
    void MenuLBarang_Click();
    void MenuLTBeli_Click();
    void MenuLTJual_Click();
    void MenuLTHarian_Click();
    void MenuTKasir_Click();
    void MenuLTCetakUlang_Click();
    void MenuLRiwayat_Click();

    // The window's outer size when it is not maximised.
    QSize designSize() const;

private:
    // Whether the one logged in may use what is the owner's; a cashier is told.
    bool ownersOnly(const QString& what);

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace dorva
