#pragma once
#include <QString>

// True when the whole text is an e-mail address, optionally written as
// "Display Name <local@domain>". A trailing line break does not pass.
bool IsValidEmail(const QString &Text);
