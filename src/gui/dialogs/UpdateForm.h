#pragma once
#include "gui/widgets/SubWindow.h"
#include "core/update/UpdateData.h"

#include <QTextBrowser>

#include <functional>

class QLabel;
class QPushButton;
class QUrl;
class TAppCore;

// An HTML view for text that came from the network: it renders the markup but never
// fetches anything (no images, style sheets or pages, remote or local) and never follows
// a link by itself.
class TChangeLogView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TChangeLogView(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
};

// "New Version": announces a newer release with its change log and opens the download
// page in the browser. Created once with the program and shown again for every
// announcement; it leaves the main window enabled.
class TUpdateForm : public TSubWindow
{
    Q_OBJECT
public:
    explicit TUpdateForm(TAppCore &Core);

    // Fills the dialog from the announcement and shows it (not modal).
    void ShowNewVersion(const TUpdateData &UpdateData);
    // The address the Download button opens: the maker's site for an empty link, the site
    // followed by the link when it does not begin with the site. Empty when no site is set.
    QString ResolvedDownloadLink() const;
    QString DownloadLinkText() const { return FDownloadLink; }

    void DownloadBtnClick();
    void CancelBtnClick();

    // Opens an address in the user's browser; tests replace it.
    std::function<void(const QUrl &)> OpenUrl;

    QLabel *VersionLabel = nullptr;
    QLabel *ChangeLogLabel = nullptr;
    TChangeLogView *WebBrowser1 = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *DownloadBtn = nullptr;

private:
    QString MakerSiteUrl() const;

    TAppCore &FCore;
    QString FDownloadLink;
};
