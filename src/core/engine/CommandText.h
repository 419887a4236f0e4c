#pragma once
#include <QString>
#include <QStringList>

// The text of an argument list as logs and the program's output show it, made from the
// very list the child gets: each argument after a blank, in double quotes when it is empty
// or holds a blank or a quote (a quote inside as \"). The value after a password option
// is shown as "********", so the text can go into any log.
QString CommandText(const QStringList &args);
