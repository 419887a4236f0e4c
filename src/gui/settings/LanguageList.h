#pragma once
#include <QString>

class QComboBox;
class QWidget;

// The choice of the program's language: the system's first, then every language shipped
// beside the executable by its own name ("Deutsch"); the item data is the code ("" for the
// system's).
class TLanguageList
{
public:
    static QComboBox *Create(QWidget *parent, const QString &appDir);
};
