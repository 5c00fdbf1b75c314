/*
 * Finds the folder the reports work from and picks which copy of a template to read; a folder set
 * for a test goes before both the shop folder and the program's own.
 */
#include "reports/ProgramFolder.h"

#include "common/Installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
    QString folder = overridden();
    if (folder.isEmpty())
        folder = installation::isSystemWide() ? installation::shopFolder() : QCoreApplication::applicationDirPath();
    QString clean = QDir::cleanPath(folder);
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

QString templateFile(const QString& named)
{
    if (QFileInfo::exists(named))
        return named;
    const QString shared = installation::sharedFolder();
    if (shared.isEmpty())
        return named;
    // Only the file name is carried over, so any folders in the given path play no part in the
    // shared one.
    const QString installed = shared + QLatin1Char('/') + QFileInfo(named).fileName();
    return QFileInfo::exists(installed) ? installed : named;
}

void setProgramFolderForTesting(const QString& folder)
{
    overridden() = folder;
}

} // namespace dorva::reports
