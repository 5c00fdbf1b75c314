#include "admin/Upgrade.h"

#include "admin/Admin.h"
#include "database/SchemaUpgrade.h"

namespace dorva {

int runUpgrade(const QString& file, QTextStream& out, QTextStream& err)
{
    QStringList added;
    const QString problem = UpgradeFile(file, &added);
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
