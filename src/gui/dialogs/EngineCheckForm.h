#pragma once
#include "gui/window/DialogPrompts.h"
#include "core/update/EngineCheck.h"

#include <QDialog>

#include <memory>

class QGridLayout;
class QLabel;
class QPushButton;
class TAppCore;

// "Check engines": the download engine, the JavaScript runtime, FFmpeg and ffprobe, each
// with its path and version, "works" or what is wrong, and a button for each fix the
// program can make itself (update, install, roll back). Created per use, modal.
class TEngineCheckForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEngineCheckForm(TAppCore &Core, QWidget *parent = nullptr);
    ~TEngineCheckForm() override;

    // Message boxes; tests replace them.
    TDialogPrompts Prompts = TDialogPrompts::Standard();

    // Looks at every program again and shows the result when every one answered (Checked).
    void Refresh();
    // Shows a result without looking (tests, screenshots).
    void ShowStatuses(const QList<TEngineStatus> &Statuses);
    const QList<TEngineStatus> &Statuses() const { return FStatuses; }

    // Runs one fix, then looks again (Checked tells when the new result shows).
    void RunFix(TManagedEngine Engine, TEngineStatus::TFix Fix);

    QPushButton *RefreshBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

Q_SIGNALS:
    // A check that Refresh started has shown its result.
    void Checked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Clear();
    void FixDone(bool ok);

    TAppCore &FCore;
    QWidget *FRows = nullptr;
    QGridLayout *FGrid = nullptr;
    QLabel *FSummary = nullptr;
    QList<TEngineStatus> FStatuses;
    bool FChecked = false;
    bool FBusy = false;
    std::unique_ptr<TEngineCheck> FCheck;
    std::unique_ptr<TResultJob<QList<TEngineStatus>>> FCheckJob;
    std::unique_ptr<TEngineUpdate> FFix;
    std::unique_ptr<TResultJob<bool>> FFixJob;
};
