#pragma once
#include <memory>

class QWidget;
class TSettingsManager;

// Where no keyring keeps the account password, the window asks for it once it is shown
// (without blocking it) and keeps the answer in memory for this run.
class TPasswordPrompt
{
public:
    static void AskIfNeeded(QWidget *parent, const std::shared_ptr<TSettingsManager> &settings);
};
