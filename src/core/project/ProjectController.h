#pragma once
#include "core/project/EximData.h"
#include "core/util/Task.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TAppCore;
class TListStore;
class TVideoItem;
using TVideoItemPtr = std::shared_ptr<TVideoItem>;

// The commands that save and restore the video list as a whole: link lists, project
// files, "Clear List", and the refill of a row's conversion templates. The window's
// menu handlers show the file dialogs and forward the chosen path here; the headless
// program calls the same methods. Imports and exports are tasks (the controller must
// outlive them): the window stays live while they run.
class TProjectController
{
public:
    explicit TProjectController(TAppCore &core);

    // ---- link lists
    // Lines of a link list. The byte-order mark decides the encoding (UTF-8, UTF-16 LE/BE);
    // without one the text is read in the locale's 8-bit encoding. CR, LF and CR LF end a
    // line. On a read failure the list is empty and errorMsg says why.
    static QStringList ReadLinkList(const QString &filePath, QString &errorMsg);
    // Writes every video's Url, one per line, UTF-8 without byte-order mark, LF.
    static bool WriteLinkList(const QString &filePath, const TVideoInfoList &videos, QString &errorMsg);

    // "Import from text": reads the list and adds its links through the batch adder.
    // A file that cannot be read is reported in an "Error" box.
    TTask<void> ImportFromText(QString filePath);
    // "Export to text". Does nothing without videos; a write failure is reported.
    void ExportToText(const QString &filePath);

    // ---- project files
    // "Export": writes every row into a project file and reports the result in a box.
    // Does nothing without videos. Gives the error message (empty on success).
    TTask<QString> ExportProject(QString filePath);
    // Imports a project file: the good videos become rows, then the last problem met
    // (if any) is shown in an "Error" box. Gives that message.
    TTask<QString> ImportProject(QString filePath);

    // ---- the list between runs
    // Writes the rows with every choice and their downloaded state to filePath (a project
    // file); an empty list removes the file instead. Returns the error (also logged).
    QString SaveSession(const QString &filePath);
    // Removes what saves that were killed halfway left beside filePath (the archive's
    // temporary "<name>.*" files); returns how many went.
    static int RemoveLeftoverSaves(const QString &filePath);
    // Brings back the rows of a saved list; gives how many. A missing file restores
    // nothing; a damaged one restores what it can and logs a warning.
    TTask<int> RestoreSession(QString filePath);
    // Brings back the rows the list's own store kept (with their states) and lets it follow
    // the list from then on; gives how many.
    TTask<int> RestoreKeptList(TListStore *store);

    // ---- list
    // "Clear List": after a confirmation, stops running downloads and removes every row.
    // Returns true when the list was cleared.
    bool ClearList();

    // Refills the row's conversion templates from the catalogue (FillRowEncodingTemplates).
    void UpdateUIItemEncodingTemplates(int Index);

    // The bytes of the picture a row shows, in their own encoding (JPEG for a downloaded
    // thumbnail); empty when the row has none. By default the picture an imported row
    // brought along, else the video's thumbnail file; the window may hand over the
    // picture its row widget holds.
    std::function<QByteArray(int index)> RowPicture;
    // How the row's picture is read on the writer's thread of an export: gathered on this
    // thread, run on that one (bytes, a file, the list's store). By default the picture an
    // imported row brought along, else the video's thumbnail file.
    std::function<std::function<QByteArray()>(const TVideoItem &item)> PictureReader;

    // Where the links and videos read from files go: whoever owns both this and the
    // adder connects them (unset: nothing is added). StopRow by default is the row's Stop.
    std::function<TTask<void>(const QStringList &lines)> AddVideosInBatch;
    std::function<void(const TEximData &record)> AddImportedVideo;
    std::function<void(TVideoItem &item)> StopRow;

private:
    QByteArray DefaultRowPicture(int index) const;
    // Reads the project file on a worker thread and adds its videos as rows while it is
    // read; gives how many were added and the read error. showCount puts "Importing n of m"
    // on the progress window.
    struct TAddedRows
    {
        int Added = 0;
        QString ErrorMsg;
    };
    TTask<TAddedRows> AddRowsFromFile(QString filePath, bool showCount);
    // Removes the rows from position first on.
    void RemoveRowsFrom(qsizetype first);
    // Lets go of rows taken out of the list, a slice per turn of the event loop.
    static void ReleaseRows(std::shared_ptr<std::vector<QList<TVideoItemPtr>>> rows);
    // Writes every row into a project file; withState adds whether each was downloaded.
    QString WriteRows(const QString &filePath, bool withState);
    // The same off this thread: the rows are copied here a block at a time as the writer's
    // thread takes them, and the file is written as they come (the window stays live).
    TTask<QString> WriteRowsInBackground(QString filePath, bool withState);
    TEximData RecordOf(const TVideoItem &item, bool withState, bool readPicture) const;

    TAppCore &FCore;
};
