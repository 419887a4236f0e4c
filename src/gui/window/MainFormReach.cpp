// Links that reach the window from outside: a later start's parameters (a web link, the
// "morvane://" scheme the desktop hands us, the browsers' message host).
#include "gui/window/MainForm.h"

#include "core/adding/HandedLink.h"
#include "core/adding/VideoAdder.h"
#include "core/app/AppCore.h"
#include "core/settings/SettingsManager.h"
#include "gui/window/ClipboardBar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

int TMainForm::AddHandedLinks(const QStringList &args)
{
    QStringList links;
    int found = 0;
    for (const QString &arg : args) {
        const QString link = THandedLink::FromParam(arg);
        if (link.isEmpty())
            continue;
        ++found;
        links.append(link);
    }
    if (!links.isEmpty() && FInitialized) {
        const int before = int(FCore->Rows.Count());
        FOps->Adder->AddLinksAsRows(links);
        // A link already listed is shown where it is, so the hand-over is never silent.
        if (int(FCore->Rows.Count()) == before)
            ShowNote(QStringLiteral("Already in the list: ") + links.first());
    }
    return found;
}

void TMainForm::CreateClipboardBar(QWidget *parent, QVBoxLayout *layout)
{
    ClipboardBar = new TClipboardBar(parent);
    layout->addWidget(ClipboardBar);
    ClipboardBar->OnAdd = [this](const QStringList &links) { FOps->Adder->AddLinksAsRows(links); };
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMainForm::ClipboardChanged);
}

void TMainForm::ClipboardChanged()
{
    if (!FInitialized || !FCore->SettingsManager || !FCore->SettingsManager->Settings().WatchClipboard)
        return;
    QStringList fresh;
    for (const QString &link : THandedLink::LinksInText(QGuiApplication::clipboard()->text()))
        if (!FOps->Adder->IsInList(link))
            fresh.append(link);
    if (!fresh.isEmpty())
        ClipboardBar->Offer(fresh);
}
