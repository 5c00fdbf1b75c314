/*
 * Makes the value that says where a shop's data is and keeps the one the whole process shares
 * behind a mutex; a settings file is read in at(), and copies carry its outcome along.
 */
#include "database/ShopDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace dorva {

namespace {

// Named on the window thread at start-up; a report written in the background reads it too.
std::mutex g_programMutex;
ShopDatabase g_program;

} // namespace

ShopDatabase ShopDatabase::at(const QString& path)
{
    ShopDatabase shop;
    shop.m_given = path;
    shop.m_path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(shop.m_path).fileName().compare(QLatin1String("DORVA.mdb"), Qt::CaseInsensitive) == 0)
        shop.m_server = readServerSetting(serverSettingFile(shop.m_path));
    return shop;
}

ShopDatabase ShopDatabase::namedAs(const QString& path) const
{
    ShopDatabase shop = *this;
    shop.m_given = path;
    return shop;
}

ShopDatabase ShopDatabase::program()
{
    {
        const std::lock_guard lock(g_programMutex);
        if (g_program.isNamed())
            return g_program;
    }
    // Made anew at each call and not stored, so a shop named later by nameProgram() takes over at
    // once.
    return at(QStringLiteral("DORVA.mdb"));
}

void ShopDatabase::nameProgram(const ShopDatabase& shop)
{
    const std::lock_guard lock(g_programMutex);
    g_program = shop;
}

} // namespace dorva
