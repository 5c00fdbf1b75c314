/*
 * Builds the login window and turns a click on "Login" into a check of the typed name and password
 * against Operator, read through Adodc1. The constructor sets up controls, tab order and record
 * source, and connects the two buttons last. The outcome of the check then decides the way on: an
 * accepted operator goes into the session and the main window takes over, while in the other cases
 * this window stays open for another try.
 */
#include "app/FLogin.h"

#include "app/FUtama.h"
#include "common/Session.h"
#include "database/Schema.h"
#include "entry/Login.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/Windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dorva {

namespace {

QFont labelFont()
{
    // MS Sans Serif 9.75 where the shop has it, else the desktop's sans-serif face.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QPushButton* button(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    // Qt's dialogs press a default or auto-default button on Enter; with both flags off neither
    // button is picked that way.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

FLogin::FLogin(QWidget* parent)
    : ui::Form(false, parent)
    , Label1(new QLabel(QStringLiteral("Username"), this))
    , Label2(new QLabel(QStringLiteral("Password"), this))
    , Text1(new QLineEdit(this))
    , Text2(new QLineEdit(this))
    , Command1(button(QStringLiteral("Login"), this))
    , Command2(button(QStringLiteral("Exit"), this))
    , Adodc1(this)
{
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("User Login"));
    // A fixed single border with only the close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // A twip is 1/1440 inch, so at 96 dots per inch 3210 by 1950 is 214 by 130 pixels. The fields
    // and "Exit" share a right edge at 3015 (1440 + 1575 and 1800 + 1215).
    ui::setClientTwips(this, 3210, 1950);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2->setObjectName(QStringLiteral("Text2"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Adodc1.setObjectName(QStringLiteral("Adodc1"));

    Label1->setFont(labelFont());
    Label2->setFont(labelFont());
    ui::placeLabelTwips(Label1, 240, 240);
    ui::placeLabelTwips(Label2, 240, 720);
    ui::placeTwips(Text1, 1440, 240, 1575, 375);
    ui::placeTwips(Text2, 1440, 720, 1575, 375);
    ui::placeTwips(Command1, 240, 1200, 1215, 495);
    ui::placeTwips(Command2, 1800, 1200, 1215, 495);
    Label1->setBuddy(Text1);
    Label2->setBuddy(Text2);

    // Longer text is cut as it is typed or pasted. FOperatorPertama limits its fields by
    // MaxOperatorText, and the two limits have to agree, or an operator made there could not log
    // in here.
    Text1->setMaxLength(25);
    Text2->setMaxLength(25);
    Text2->setEchoMode(QLineEdit::Password);
    ui::setPasswordChar(Text2, QLatin1Char('*'));

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Command2);
    Text1->setFocus();

    // The whole table is the source, with no filter by name: the matching is left to CheckLogin.
    Adodc1.setRecordSource(RecordSource::wholeTable(QString::fromLatin1(schema::Operator)));

    ui::centreOnScreen(this);

    connect(Command1, &QPushButton::clicked, this, &FLogin::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FLogin::Command2_Click);
}

void FLogin::Command1_Click()
{
    // The walk over Operator, the wait after wrong passwords and the record of the attempt
    // are the data room's (entry/Login.h).
    const LoginResult result = CheckLogin(Adodc1, Text1->text(), Text2->text());
    switch (result.outcome) {
    case LoginResult::Outcome::Accepted:
        // Held in memory until the logout: saved sales and purchases carry the name, and what
        // the operator may do follows the role.
        setLoggedInOperator(result.name, result.role);
        // The session has to be set before FUtama is shown, as its constructor asks
        // MayActAsOwner() which menu entries to grey. Nothing after the unload touches a member of
        // this window.
        ui::Windows::unload<FLogin>();
        ui::Windows::show<FUtama>();
        return;
    case LoginResult::Outcome::Refused:
        // With waitSeconds at 0 the box holds the refusal alone; above 0 the wait follows after a
        // blank line. The fields keep what was typed.
        ui::MsgBox(result.waitSeconds > 0
                       ? QStringLiteral("Username dan Password Salah\n\n") + WaitMessage(result.waitSeconds)
                       : QStringLiteral("Username dan Password Salah"),
                   ui::BoxStyle::CriticalOk);
        return;
    case LoginResult::Outcome::Waiting: ui::MsgBox(WaitMessage(result.waitSeconds), ui::BoxStyle::CriticalOk); return;
    case LoginResult::Outcome::Failed: return; // told already
    }
}

void FLogin::Command2_Click()
{
    ui::Windows::endProgram();
}

} // namespace dorva
