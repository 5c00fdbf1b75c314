#include "admin/Admin.h"

#include <QFile>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    QFile input;
    QFile output;
    QFile errors;
    input.open(STDIN_FILENO, QIODevice::ReadOnly);
    output.open(stdout, QIODevice::WriteOnly);
    errors.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    QTextStream in(&input);
    QTextStream out(&output);
    QTextStream err(&errors);
    return dorva::runAdmin(args, in, out, err);
}
