#include "admin/Upgrade.h"

#include "admin/Admin.h"
#include "database/SchemaUpgrade.h"
#include "database/ShopDatabase.h"

namespace dorva {

int runUpgrade(const ShopDatabase& shop, QTextStream& out, QTextStream& err)
{
    const QString& file = shop.path();
    QStringList added;
    const QString problem = UpgradeFile(shop, &added);
    if (!problem.isEmpty()) {
        err << problem << "\n";
        return AdminFailed;
    }
    if (added.isEmpty()) {
        out << file << " sudah lengkap; tidak ada yang ditambahkan.\n";
        return AdminOk;
    }
    out << "Ditambahkan ke " << file << ":\n";
    for (const QString& what : added)
        out << "  " << what << "\n";
    out << "Semua data yang sudah ada tetap seperti semula.\n";
    return AdminOk;
}

} // namespace dorva
