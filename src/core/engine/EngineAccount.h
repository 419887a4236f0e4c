#pragma once
#include "core/settings/Settings.h"

#include <QString>
#include <QStringList>

// The site account handed to the engine: appends "-u USER -p PASSWORD" to the argument
// list (each value one argument) and returns the same as it reads in a command text,
// " -u USER -p \"PASSWORD\" ", or an empty text when no account is to be used.
QString AppendEngineAccount(const TSettings &settings, QStringList &args);
