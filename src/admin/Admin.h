#pragma once

#include "common/OperatorText.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace dorva {

// Exit codes of dorva-admin.
enum AdminExit : int {
    AdminOk = 0,
    AdminFailed = 1, // a file problem, an operator that exists or is missing, a refused password
    AdminUsage = 2, // the command line itself is wrong
};

// Runs one dorva-admin command (the arguments without the program name) and returns its
// exit code. A password is read from in: without echo when in is a terminal, otherwise as
// one line. Results go to out, problems to err; no password ever goes to either.
int runAdmin(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err);

QString adminUsage();

} // namespace dorva
