#pragma once

#include <QString>

#include <memory>

namespace dorva {

// Which copies of the program have a shop's file open, for the dorva-admin commands that
// replace or change the file under them (restore, upgrade). Told by locks on a small file
// beside the database ("DORVA.mdb-pakai"): each program that opens the database holds a lock
// on one byte of its own there for as long as it keeps the file open, and the system lets go
// of it when the program ends in any way. The locks belong to the open lock file, not to the
// process, so they hold on a shared folder as the database's own locks do, and a test can
// play a second program in the same process.
//
// Byte 0 is the gate: the admin tool holds it while it works, and a program opening the file
// meanwhile waits for it as for any lock, then is refused with the reason.
class FileUse final {
public:
    ~FileUse();
    FileUse(const FileUse&) = delete;
    FileUse& operator=(const FileUse&) = delete;

    // The program opening the file at path (absolute). Null with *refusal set while
    // dorva-admin works on the file past the busy wait. When the lock file cannot be made or
    // locked at all the open goes on unregistered: the program's check before every write
    // (Database) still stops a write into a file changed under it.
    static std::unique_ptr<FileUse> registerOpen(const QString& path, QString* refusal);

    // dorva-admin taking the file for itself: null with *problem set (in Indonesian, ending
    // with "Tidak ada yang diubah.") while any program has it open, saying how many, or when
    // that cannot be known. While the object stands no program opens the file.
    static std::unique_ptr<FileUse> takeAlone(const QString& path, QString* problem);

    static QString lockFileOf(const QString& path);

private:
    explicit FileUse(int fd);
    int m_fd = -1;
};

} // namespace dorva
