#pragma once
#include "core/catalogue/EncodingTemplate.h"
#include "core/video/VideoInfo.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>

// One video of a project file: its preview picture (the bytes of "ss.jpg"), the row's
// conversion templates and the video itself.
//
// For an export the record borrows the row's template list and video: the template
// list is an implicitly shared QList (no copy is made, and discarding the record never
// touches the row's list) and the video is shared, so dropping the record never frees
// anything that belongs to the row. For an import the reader fills all three and the
// importer hands the video over to the core's list.
class TEximData
{
public:
    TEximData() : FVideoInfo(std::make_shared<TVideoInfo>()) {}

    const QByteArray &ImageData() const { return FImageData; }
    QByteArray &ImageData() { return FImageData; }
    void SetImageData(const QByteArray &data) { FImageData = data; }

    const TEncodingTemplateList &Templates() const { return FTemplates; }
    TEncodingTemplateList &Templates() { return FTemplates; }
    void SetTemplates(const TEncodingTemplateList &templates) { FTemplates = templates; }

    const TVideoInfoPtr &VideoInfo() const { return FVideoInfo; }
    void SetVideoInfo(TVideoInfoPtr video) { FVideoInfo = video ? std::move(video) : std::make_shared<TVideoInfo>(); }

    // The row's conversion: the catalogue Id of its selected template (-1 "Do not
    // convert"); unset for files written before rows kept it.
    std::optional<int> SelectedEncodingId;
    // The row had been downloaded (a saved session only; project exports leave it false).
    bool Done = false;
    // How the row stood in the list kept between runs (never in project files): failed
    // with these words, or paused (it was downloading).
    QString FailedText;
    QString FailedDetail;
    bool Paused = false;

private:
    QByteArray FImageData;
    TEncodingTemplateList FTemplates;
    TVideoInfoPtr FVideoInfo;
};

using TEximDataList = QList<TEximData>;
