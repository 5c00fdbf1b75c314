/*
 * Asks for an owner's name and password and hands the owner's name to a callback once they are
 * accepted. request() builds the window, ties its accepted signal to the callback and opens it,
 * and control goes back to the event loop. OK passes both texts, the Adodc1 source and m_what to
 * Approve, whose outcome decides whether the window closes with m_owner filled or stays open for
 * another try. Cancelling closes it without calling back.
 */
#include "ui/FPersetujuan.h"

#include "database/Schema.h"
#include "entry/Login.h"
#include "ui/Controls.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dorva::ui {

namespace {
// QDialog gives its push buttons autoDefault, so Enter in a text box would press one; both flags
// are cleared to stop that.
QPushButton* button(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}
} // namespace

FPersetujuan::FPersetujuan(const QString& what, QWidget* parent)
    : QDialog(parent)
    , Label1(new QLabel(QStringLiteral("Nama pemilik"), this))
    , Label2(new QLabel(QStringLiteral("Password"), this))
    , Label3(new QLabel(this))
    , Text1(new QLineEdit(this))
    , Text2(new QLineEdit(this))
    , CmdOK(button(QStringLiteral("OK"), this))
    , CmdBatal(button(QStringLiteral("Batal"), this))
    , Adodc1(this)
    , m_what(what)
{
    setObjectName(QStringLiteral("FPersetujuan"));
    setWindowTitle(QStringLiteral("Persetujuan Pemilik"));
    setModal(true);
    setClientTwips(this, 4800, 2895);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2->setObjectName(QStringLiteral("Text2"));
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdBatal->setObjectName(QStringLiteral("CmdBatal"));
    Adodc1.setObjectName(QStringLiteral("Adodc1"));

    Label3->setText(QStringLiteral("Perlu persetujuan pemilik: %1").arg(what));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for three lines of what is asked: a goods name and a sale code can be long.
    placeTwips(Label3, 240, 120, 4320, 780);
    placeLabelTwips(Label1, 240, 1020);
    placeLabelTwips(Label2, 240, 1500);
    // Boxes and buttons end at 4560 twips (1680 + 2880, 3465 + 1095), which leaves 240 of the 4800
    // wide window, the same margin as on the left.
    placeTwips(Text1, 1680, 1020, 2880, 375);
    placeTwips(Text2, 1680, 1500, 2880, 375);
    placeTwips(CmdOK, 2160, 2160, 1095, 495);
    placeTwips(CmdBatal, 3465, 2160, 1095, 495);
    Label1->setBuddy(Text1);
    Label2->setBuddy(Text2);
    Text1->setMaxLength(25);
    Text2->setMaxLength(25);
    Text2->setEchoMode(QLineEdit::Password);
    setPasswordChar(Text2, QLatin1Char('*'));
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, CmdOK);
    setTabOrder(CmdOK, CmdBatal);
    Text1->setFocus();

    Adodc1.setRecordSource(RecordSource::wholeTable(QString::fromLatin1(schema::Operator)));

    connect(CmdOK, &QPushButton::clicked, this, &FPersetujuan::CmdOK_Click);
    connect(CmdBatal, &QPushButton::clicked, this, &FPersetujuan::CmdBatal_Click);
}

FPersetujuan* FPersetujuan::request(const QString& what, QWidget* parent, std::function<void(const QString&)> approved)
{
    auto* window = new FPersetujuan(what, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The callback runs inside accept(). WA_DeleteOnClose deletes through the event loop, so
    // window can still be read here. approved must hold a function, since calling an empty one
    // throws.
    connect(window, &QDialog::accepted, window,
            [window, approved = std::move(approved)] { approved(window->approvedBy()); });
    window->open();
    return window;
}

void FPersetujuan::CmdOK_Click()
{
    const LoginResult result = Approve(Adodc1, Text1->text(), Text2->text(), m_what);
    switch (result.outcome) {
    case LoginResult::Outcome::Accepted:
        // Set before accept(), which emits accepted at once: the handler from request() reads it
        // through approvedBy().
        m_owner = result.name;
        accept();
        return;
    case LoginResult::Outcome::Refused:
        // The same words whether the name is no owner's, no one's, or the password is wrong.
        MsgBox(result.waitSeconds > 0
                   ? QStringLiteral("Nama atau password pemilik salah.\n\n") + WaitMessage(result.waitSeconds)
                   : QStringLiteral("Nama atau password pemilik salah."),
               BoxStyle::CriticalOk);
        // The name stays, so only the password has to be typed again.
        Text2->clear();
        Text2->setFocus();
        return;
    // Both boxes keep their text, so OK can be pressed again after the wait.
    case LoginResult::Outcome::Waiting: MsgBox(WaitMessage(result.waitSeconds), BoxStyle::CriticalOk); return;
    case LoginResult::Outcome::Failed: return; // told already
    }
}

void FPersetujuan::CmdBatal_Click()
{
    reject();
}

} // namespace dorva::ui
