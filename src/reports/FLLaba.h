#pragma once

#include "entry/Earnings.h"
#include "ui/Form.h"

#include <QList>
#include <QStringList>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QThread;

namespace dorva {

// What earns: from one day to another, each day's and each goods' sales, returns, cost of the
// goods sold (less that of the goods returned) and gross profit, and their totals. A cost not
// known shows as "?", with the lines it is missing for.
class FLLaba final : public ui::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FLLaba)

public:
    explicit FLLaba(QWidget* parent = nullptr);
    // A reading still under way is left to end by itself, on its own connection.
    ~FLLaba() override;

    // How many readings of the sums are under way, in this window or one already closed.
    static int readingsUnderWay();

    QLabel* Label1;
    QLineEdit* TxtDari;
    QLabel* Label2;
    QLineEdit* TxtSampai;
    QPushButton* CmdTampil;
    QLabel* Label3;
    QTableWidget* GrdHarian;
    QLabel* Label4;
    QTableWidget* GrdBarang;
    QLabel* LblTotal;
    QPushButton* CmdKeluar;

    // What a reading found, handed from its thread to the window.
    struct Reading;

protected:
    void Form_Load() override;

private:
    void CmdTampil_Click();
    void Reading_Finished();
    void GoodsRows_Timer();
    void CmdKeluar_Click();
    // Starts a reading of the days from first to last on a thread of its own.
    void read(const QDate& first, const QDate& last, EarningsPart part);

    QThread* m_thread = nullptr;
    std::shared_ptr<Reading> m_reading;
    QList<QStringList> m_goodsRows; // the goods' rows still to be put into their grid
    int m_goodsShown = 0;
};

} // namespace dorva
