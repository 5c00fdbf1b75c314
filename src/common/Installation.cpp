#include "common/Installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace dorva::installation {

namespace {

struct Testing {
    QString shared;
    QString shop;
};

Testing& testing()
{
    static Testing t;
    return t;
}

QString withoutClosingSeparator(const QString& folder)
{
    QString clean = QDir::cleanPath(folder);
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

} // namespace

QString sharedFolder()
{
    if (!testing().shared.isEmpty())
        return withoutClosingSeparator(testing().shared);
#ifdef DORVA_SHARED_FROM_PROGRAM
    // Found from the program's own place, so that an installation unpacked under another
    // root (a test, a relocated package) still finds its own files. The build folder has no
    // such folder beside it and keeps its templates beside the program.
    if (!QCoreApplication::instance())
        return {};
    const QString folder =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QStringLiteral(DORVA_SHARED_FROM_PROGRAM);
    if (QFileInfo(folder).isDir())
        return withoutClosingSeparator(QFileInfo(folder).absoluteFilePath());
#endif
    return {};
}

QString shopFolder()
{
    if (!testing().shop.isEmpty())
        return withoutClosingSeparator(testing().shop);
    return withoutClosingSeparator(QDir::homePath() + QStringLiteral("/DORVA"));
}

void setForTesting(const QString& shared, const QString& shop)
{
    testing() = Testing{shared, shop};
}

} // namespace dorva::installation
