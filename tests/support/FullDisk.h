#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace dorva::test {

// A disk that runs out of room, as a shop's disk does: no file can grow, while what is
// already there can still be read and rewritten in place.
class Disk {
public:
    virtual ~Disk() = default;
    // Where the shop's files go.
    virtual QString dir() const = 0;
    virtual void fill() = 0;
    virtual void free() = 0;
    QString path(const QString& name = QStringLiteral("DORVA.mdb")) const;

    // "shim": SQLite's own file layer with every growing write refused as a full disk
    // refuses it (works anywhere). "tmpfs": a real file system of 256 KB filled to the last
    // byte (needs root; null with the reason when it cannot be mounted).
    static std::unique_ptr<Disk> make(const QString& kind, QString* whyNot);
};

} // namespace dorva::test
