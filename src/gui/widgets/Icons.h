#pragma once
#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn in code so they stay sharp at any scale and need no
// files. Colours are chosen to read on the light and on the dark look.
class TIcons
{
public:
    enum TToolbarImage {
        tiPaste = 0,
        tiDownloadAll = 1,
        tiSettings = 2,
        tiAddLink = 3,
        tiDonate = 4,
        tiStopAll = 5,
        tiFolder = 6,
        tiPauseAll = 7,
        tiResumeAll = 8,
    };
    enum TRowImage {
        riDownload = 0,
        riDelete = 1,
        riStop = 3,
        riPause = 4,
    };

    static QIcon Toolbar(int image);
    static QIcon Row(int image);
    // One icon per log type: info, error, warning.
    static QIcon LogType(int logType);
    static QPixmap ProgramPicture(int size);
    static QIcon ProgramIcon();
};
