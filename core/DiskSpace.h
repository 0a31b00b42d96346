#pragma once

#include <QString>

#include <functional>

// Free space on a disk, as the program may use it; tests set what it reports.
namespace DiskSpace {

// The bytes free to the program on the disk that holds `folder`; -1 when the
// system does not tell.
qint64 available(const QString& folder);

// What available() reports instead (tests); an empty function gives the
// system's figure again.
void setProbe(std::function<qint64(const QString& folder)> probe);

}  // namespace DiskSpace
