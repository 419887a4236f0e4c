#include "TestEnv.h"
#include "utils/Logger.h"

#include <QDir>
#include <QFile>

class TestLogger : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lineLayout()
    {
        const QDateTime t(QDate(2022, 10, 5), QTime(14, 3, 22, 123));
        const QString line = TFileLogger::FormatLine(QStringLiteral("App"), t, TFileLogger::Error, QStringLiteral("a|b"));
        QVERIFY(line.startsWith(QStringLiteral("App|2022.10.05 14:03:22.123|error|a-b|")));
    }
};

MVD_TEST_MAIN(TestLogger)
#include "test_logger.moc"
