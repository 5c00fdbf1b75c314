#include "app/Start.h"

#include "admin/store/AdminStore.h"
#include "app/FLogin.h"
#include "app/FOperatorPertama.h"
#include "common/Installation.h"
#include "database/Database.h"
#include "database/ShopDatabase.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

namespace dorva {

bool StartProgram()
{
    if (!installation::isSystemWide()) {
        // The shop's database is named here, once: DORVA.mdb in the working folder, or the
        // server a DORVA.conf beside it names. Every window takes it from here.
        ShopDatabase::nameProgram(ShopDatabase::at(QStringLiteral("DORVA.mdb")));
        ui::Windows::show<FLogin>();
        return true;
    }
    // The desktop pairs the windows with the menu entry and shows its icon on them.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.dorva.dorva"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.dorva.dorva"), QApplication::windowIcon()));

    // The windows open DORVA.mdb in the working folder and the reports the one in the shop
    // folder: with the shop folder as the working folder both read the same file.
    const QString folder = installation::shopFolder();
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
        ui::MsgBox(QStringLiteral("Folder toko %1 tidak dapat dibuat atau dibuka. Periksa hak akses folder "
                                  "rumah Anda.")
                       .arg(folder),
                   ui::BoxStyle::CriticalOk);
        return false;
    }
    const QString file = folder + QStringLiteral("/DORVA.mdb");
    // The shop's database is named here, once, for every window; the windows call it the
    // working folder's DORVA.mdb, which it is.
    const ShopDatabase shop = ShopDatabase::at(file);
    ShopDatabase::nameProgram(shop.namedAs(QStringLiteral("DORVA.mdb")));
    if (!AdminStore::databaseThere(shop)) {
        const QString problem = AdminStore::create(shop);
        if (!problem.isEmpty()) {
            ui::MsgBox(problem, ui::BoxStyle::CriticalOk);
            return false;
        }
    }
    // A file that cannot be opened is left to the login window, which says what is wrong
    // with it as it does anywhere.
    QString problem;
    if (auto store = AdminStore::open(shop, &problem)) {
        const auto names = store->operatorNames();
        if (names && names->isEmpty()) {
            ui::Windows::show<FOperatorPertama>()->setDatabase(shop);
            return true;
        }
    }
    ui::Windows::show<FLogin>();
    // While the operator types: the connections to a server, so that the login makes none.
    Database::prepare(shop);
    return true;
}

} // namespace dorva
