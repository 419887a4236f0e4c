#pragma once
#include <QString>

namespace mvdplatform {

// Per-user registration of a file type: files named *.<ext> open with exePath.
// Every step is best effort; a step that fails is skipped.
// On Linux (XDG): a MIME type package under <data home>/mime/packages, a .desktop entry
// under <data home>/applications, the default application in mimeapps.list, then the
// desktop databases are refreshed when their tools exist.
void RegisterFileType(const QString &ext, const QString &progId, const QString &exePath,
                      const QString &description);

// MIME type name used for the project files (*.mrq).
QString ProjectMimeType();

} // namespace mvdplatform
