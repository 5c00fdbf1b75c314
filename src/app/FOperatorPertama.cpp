/*
 * Takes a name and a password typed twice, and writes them as an operator to the shop handed over
 * through setDatabase. That call has to come before "Simpan" is used, and StartProgram makes it as
 * soon as the window is shown. Saving runs from the checks on the fields, through opening the
 * store and hashing the password, to adding the row. A problem on the way is told and leaves the
 * window open; success leads to the login window.
 */
#include "app/FOperatorPertama.h"

#include "admin/store/AdminStore.h"
#include "app/FLogin.h"
#include "common/OperatorText.h"
#include "database/Password.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dorva {

FOperatorPertama::FOperatorPertama(QWidget* parent)
    : ui::Form(false, parent)
    , Text1(ui::makeTextBox(this, "Text1"))
    , Text2(ui::makeTextBox(this, "Text2"))
    , Text3(ui::makeTextBox(this, "Text3"))
    , Command1(ui::makeButton(this, "Command1", QStringLiteral("Simpan")))
    , Command2(ui::makeButton(this, "Command2", QStringLiteral("Batal")))
{
    // The labels are made here and not in the initialiser list because they need the text boxes.
    // Members are initialised in the order the class declares them, labels first, so Text1 to
    // Text3 would still be unset there.
    Label1 = ui::makeLabel(this, "Label1", QStringLiteral("Username"), Text1);
    Label2 = ui::makeLabel(this, "Label2", QStringLiteral("Password"), Text2);
    Label3 = ui::makeLabel(this, "Label3", QStringLiteral("Ulangi Password"), Text3);
    Label4 = ui::makeLabel(this, "Label4", QString(), nullptr);

    setObjectName(QStringLiteral("FOperatorPertama"));
    setWindowTitle(QStringLiteral("Operator Pertama"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    ui::setClientTwips(this, 5040, 3240);

    Label4->setWordWrap(true);
    // Label4 stays empty until setDatabase fills it. It wraps because a path can be long, and ends
    // at 840 (240 + 600), above the first field at 960.
    ui::placeTwips(Label4, 240, 240, 4560, 600);
    ui::placeLabelTwips(Label1, 240, 1020);
    ui::placeLabelTwips(Label2, 240, 1500);
    ui::placeLabelTwips(Label3, 240, 1980);
    ui::placeTwips(Text1, 2040, 960, 2760, 375);
    ui::placeTwips(Text2, 2040, 1440, 2760, 375);
    ui::placeTwips(Text3, 2040, 1920, 2760, 375);
    ui::placeTwips(Command1, 240, 2520, 1215, 495);
    ui::placeTwips(Command2, 3585, 2520, 1215, 495);

    // The login fields take as much, no more.
    for (QLineEdit* box : {Text1, Text2, Text3})
        box->setMaxLength(MaxOperatorText);
    Text2->setEchoMode(QLineEdit::Password);
    Text3->setEchoMode(QLineEdit::Password);

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Command1);
    setTabOrder(Command1, Command2);
    Text1->setFocus();

    ui::centreOnScreen(this);

    connect(Command1, &QPushButton::clicked, this, &FOperatorPertama::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FOperatorPertama::Command2_Click);
}

// Keeps its own copy of the shop, which Command1_Click opens later, and names its path in the text
// at the top.
void FOperatorPertama::setDatabase(const ShopDatabase& shop)
{
    m_shop = shop;
    Label4->setText(QStringLiteral("Belum ada operator di %1. Buat operator pertama untuk login.").arg(m_shop.path()));
}

// The checks run in the order of the fields and stop at the first problem, with the focus put
// where it has to be mended. The store is opened only once all three have passed.
void FOperatorPertama::Command1_Click()
{
    const QString name = Text1->text();
    if (const QString problem = OperatorNameProblem(name); !problem.isEmpty()) {
        ui::MsgBox(problem, ui::BoxStyle::InformationOk);
        Text1->setFocus();
        return;
    }
    if (const QString problem = OperatorPasswordProblem(Text2->text()); !problem.isEmpty()) {
        ui::MsgBox(problem, ui::BoxStyle::InformationOk);
        Text2->setFocus();
        return;
    }
    if (Text2->text() != Text3->text()) {
        ui::MsgBox(QStringLiteral("Kedua password tidak sama."), ui::BoxStyle::InformationOk);
        // Only the repeat is emptied; the first password stays, so if the slip was there it has to
        // be typed again as well.
        Text3->clear();
        Text3->setFocus();
        return;
    }

    // Carries the outcome of all the steps below: empty means the operator was added, so each step
    // that fails has to leave words in it.
    QString problem;
    auto store = AdminStore::open(m_shop, &problem);
    // Hashed only when the store is open, so an empty hash alone does not tell of a failure. The
    // next test looks at store too, and so keeps the reason open() gave.
    const QString hash = store ? HashPassword(Text2->text()) : QString();
    if (store && hash.isEmpty())
        problem = QStringLiteral("Password tidak dapat diamankan (libsodium gagal).");
    if (store && !hash.isEmpty()) {
        // StartProgram shows this window when it finds no operators, but a row with the same name
        // may have been added since, which ends in Exists.
        switch (store->addOperator(name, hash)) {
        case AdminStore::Result::Done: break;
        case AdminStore::Result::Exists:
            problem = QStringLiteral("Operator \"%1\" sudah ada di %2.").arg(name, m_shop.path());
            break;
        default: problem = store->error(); break;
        }
    }
    if (!problem.isEmpty()) {
        // What was typed stays, so the user can try again once the file is put right.
        ui::MsgBox(problem, ui::BoxStyle::CriticalOk);
        return;
    }
    // The new operator is not logged in by this: the session is untouched, and the name and
    // password are asked for again in FLogin.
    ui::Windows::unload<FOperatorPertama>();
    ui::Windows::show<FLogin>();
}

void FOperatorPertama::Command2_Click()
{
    ui::Windows::endProgram();
}

} // namespace dorva
