#pragma once

// What the files of Database share, and nothing outside them includes: Database.cpp (opening,
// the file's checks and its writer) and DatabaseServer.cpp (a server's connections made ahead).

#include "database/Database.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace dorva::parts {

// Every database the program has open, by its DORVA.mdb path, under the mutex (a report
// written in the background opens it from a thread of its own).
extern std::mutex g_openFilesMutex;
std::map<QString, std::weak_ptr<Database>>& openFiles();
// A database on a server stays open for the program's life once opened.
std::map<QString, std::shared_ptr<Database>>& keptOnServer();

// One connection made before the database opened (Database::prepare), to this server; null
// when none waits.
sql::Connection* takeMadeBefore(const QString& conninfo);
// The threads that make connections ahead end when the program's QCoreApplication goes, or
// else at exit; set up once.
void stopKeepersBeforeExit();

} // namespace dorva::parts
