#pragma once
#include <QCoreApplication>
#include <QString>

class QWidget;

// The program's standard message boxes: "Confirm" asks with the question icon and
// Yes/No, "Error" reports with the error icon and OK.
class TMessageBoxes
{
public:
    static bool Confirm(QWidget *parent, const QString &text, const QString &caption = QCoreApplication::translate("TMessageBoxes", "Confirm"));
    static void Error(QWidget *parent, const QString &text, const QString &caption = QCoreApplication::translate("TMessageBoxes", "Error"));
    static void Info(QWidget *parent, const QString &caption, const QString &text);
};
