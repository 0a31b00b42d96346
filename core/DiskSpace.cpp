/*
 * Reports a disk's free bytes from QStorageInfo, unless setProbe has stored a function, which then
 * answers every call instead.
 */
#include "DiskSpace.h"

#include <QStorageInfo>

namespace {
std::function<qint64(const QString&)>& probe()
{
    // One probe shared by all callers, empty until setProbe fills it.
    static std::function<qint64(const QString&)> p;
    return p;
}
}  // namespace

namespace DiskSpace {

qint64 available(const QString& folder)
{
    if (probe()) {
        return probe()(folder);
    }
    const QStorageInfo disk(folder);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}

void setProbe(std::function<qint64(const QString& folder)> p)
{
    probe() = std::move(p);
}

}  // namespace DiskSpace
