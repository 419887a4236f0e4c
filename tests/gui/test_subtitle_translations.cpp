// The subtitle dialog keeps a site's machine translations one entry away: the list shows the
// tracks people read and "Translated automatically...", which opens the full list.
#include "gui/dialogs/SubtitleSelectionForm.h"
#include "TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QtTest>

class TestSubtitleTranslations : public QObject
{
    Q_OBJECT

    static QStringList Texts(QComboBox *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }

private Q_SLOTS:
    void translationsAreOneEntryAway()
    {
        TSubtitleSelectionForm form;
        QList<int> picked;
        form.SetOnSelectedSubtitleChanged([&picked](int index) { picked << index; });
        const TSubtitleList main{NoSubtitlesItem(), {QStringLiteral("en"), QStringLiteral("English (automatic)"), QStringLiteral("vtt"), true}};
        TSubtitleList translated;
        for (const char *code : {"de", "fr", "iw"})
            translated << TSubtitleItem{QLatin1String(code), QLatin1String(code) + QStringLiteral(" (translated automatically)"),
                                        QStringLiteral("vtt"), true};
        form.PopulateList(main, 1, translated);
        QComboBox *list = form.SubtitlesList();
        QCOMPARE(Texts(list), (QStringList{QStringLiteral("No subtitles"), QStringLiteral("English (automatic)"),
                                           QStringLiteral("Translated automatically...")}));
        QCOMPARE(list->currentIndex(), 1);

        // The entry opens the full list and chooses nothing by itself.
        Q_EMIT list->activated(2);
        QVERIFY(picked.isEmpty());
        QCOMPARE(list->count(), 5);
        QCOMPARE(list->currentIndex(), 1);
        QCOMPARE(list->itemText(4), QStringLiteral("iw (translated automatically)"));
        // A pick there is told by its place in the full list.
        Q_EMIT list->activated(4);
        QCOMPARE(picked, QList<int>{4});
        Q_EMIT list->activated(0);
        QCOMPARE(picked, (QList<int>{4, 0}));

        // Without translations the list is the tracks alone.
        form.PopulateList(main, 0);
        QCOMPARE(Texts(list), (QStringList{QStringLiteral("No subtitles"), QStringLiteral("English (automatic)")}));
    }
};

MVD_GUI_TEST_MAIN(TestSubtitleTranslations)
#include "test_subtitle_translations.moc"
