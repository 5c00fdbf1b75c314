#include "admin/Input.h"

#include <QFile>

#include <cerrno>

#include <unistd.h>

namespace dorva::admin {

bool isStdin(QTextStream& in)
{
    const auto* file = qobject_cast<QFile*>(in.device());
    return file && file->handle() == STDIN_FILENO;
}

std::optional<QString> readStdinLine()
{
    QByteArray bytes;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (bytes.isEmpty()) {
                return std::nullopt;
            }
            break;
        }
        if (c == '\n')
            break;
        bytes.append(c);
    }
    c = 0;
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    QString line = QString::fromUtf8(bytes);
    // The line may be a password: its bytes do not stay behind in memory.
    bytes.fill('\0');
    return line;
}

std::optional<QString> readLine(QTextStream& in)
{
    if (isStdin(in))
        return readStdinLine();
    QString line;
    if (!in.readLineInto(&line))
        return std::nullopt;
    return line;
}

} // namespace dorva::admin
