#include "reports/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace dorva::reports {

namespace {
QString& overridden()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    const QString folder = overridden().isEmpty() ? QCoreApplication::applicationDirPath() : overridden();
    QString clean = QDir::cleanPath(folder);
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

void setProgramFolderForTesting(const QString& folder) { overridden() = folder; }

} // namespace dorva::reports
