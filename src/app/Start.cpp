#include "app/Start.h"

#include "admin/store/AdminStore.h"
#include "app/FLogin.h"
#include "app/FOperatorPertama.h"
#include "common/Installation.h"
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
    if (!AdminStore::databaseThere(file)) {
        const QString problem = AdminStore::create(file);
        if (!problem.isEmpty()) {
            ui::MsgBox(problem, ui::BoxStyle::CriticalOk);
            return false;
        }
    }
    // A file that cannot be opened is left to the login window, which says what is wrong
    // with it as it does anywhere.
    QString problem;
    if (auto store = AdminStore::open(file, &problem)) {
        const auto names = store->operatorNames();
        if (names && names->isEmpty()) {
            ui::Windows::show<FOperatorPertama>()->setDatabaseFile(file);
            return true;
        }
    }
    ui::Windows::show<FLogin>();
    return true;
}

} // namespace dorva
