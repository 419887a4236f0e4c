#include "TestCatalogue.h"

namespace mvdtest {

TInterfaceFormatPtr MakeCatalogueEntry(int id, const QString &title, int8_t type, const QList<TTestFormat> &formats)
{
    auto entry = std::make_shared<TInterfaceFormat>();
    entry->SetIndex(id);
    entry->SetText(title);
    entry->InterfaceFormatType = type;
    auto list = std::make_shared<TFormatList>();
    int rowId = id * 100;
    for (const TTestFormat &f : formats) {
        auto fmt = std::make_shared<TFormat>();
        fmt->Id = ++rowId;
        fmt->FormatCode = f.Code;
        fmt->FileType = f.FileType;
        fmt->TempOutputFormat = f.Temp;
        fmt->InterfaceFormatId = id;
        list->append(fmt);
    }
    entry->SetAvailableFormats(list);
    return entry;
}

TInterfaceFormatList YoutubeLikeCatalogue()
{
    return TInterfaceFormatList{
        MakeCatalogueEntry(4, QStringLiteral("M4A audio"), 0, {{QStringLiteral("140"), ftAudio, tofM4a}}),
        MakeCatalogueEntry(1, QStringLiteral("MP4 1080p"), 1, {{QStringLiteral("137"), ftVideoOnly, tofMp4}}),
        MakeCatalogueEntry(2, QStringLiteral("MP4 720p"), 1,
                           {{QStringLiteral("22"), ftVideoWithAudio, tofMp4}, {QStringLiteral("136"), ftVideoOnly, tofMp4}}),
        MakeCatalogueEntry(3, QStringLiteral("WEBM 1080p"), 1, {{QStringLiteral("248"), ftVideoOnly, tofWebm}}),
        MakeCatalogueEntry(5, QStringLiteral("OPUS audio"), 0,
                           {{QStringLiteral("251"), ftAudio, tofOpus}, {QStringLiteral("250"), ftAudio, tofOpus}}),
        MakeCatalogueEntry(6, QStringLiteral("MP4 360p"), 1,
                           {{QStringLiteral("18"), ftVideoWithAudio, tofMp4}, {QStringLiteral("134"), ftVideoOnly, tofMp4}}),
    };
}

TLangCodeList TestLangCodes()
{
    return TLangCodeList{{QStringLiteral("en"), QStringLiteral("English")},
                         {QStringLiteral("de"), QStringLiteral("German")},
                         {QStringLiteral("fr"), QStringLiteral("French")},
                         {QStringLiteral("x"), QStringLiteral("One letter")}};
}

} // namespace mvdtest
