#pragma once
#include "core/video/Format.h"

// One user-facing format of one video, or one entry of the catalogue.
class TInterfaceFormat
{
public:
    TInterfaceFormat() : FAvailableFormats(std::make_shared<TFormatList>()) {}

    int32_t Index() const { return FIndex; }
    void SetIndex(int32_t v) { FIndex = v; }
    const QString &Text() const { return FText; }
    void SetText(const QString &v) { FText = v; }
    const TFormatListPtr &AvailableFormats() const { return FAvailableFormats; }
    void SetAvailableFormats(TFormatListPtr v) { FAvailableFormats = v ? std::move(v) : std::make_shared<TFormatList>(); }
    int32_t SelectedFormatIndex() const { return FSelectedFormatIndex; }
    void SetSelectedFormatIndex(int32_t v) { FSelectedFormatIndex = v; }

    // The catalogue's type id (0 audio, 1 video); selects which conversion templates fit.
    int8_t InterfaceFormatType = 0;

    // The concrete format to download. An out-of-range selection falls back to the first
    // entry and resets the selection. Null only when the list is empty.
    TFormatPtr Format()
    {
        if (FSelectedFormatIndex >= 0 && FSelectedFormatIndex < FAvailableFormats->size())
            return FAvailableFormats->at(FSelectedFormatIndex);
        FSelectedFormatIndex = 0;
        return FAvailableFormats->isEmpty() ? TFormatPtr() : FAvailableFormats->first();
    }

private:
    int32_t FIndex = 0;
    QString FText;
    TFormatListPtr FAvailableFormats;
    int32_t FSelectedFormatIndex = 0;
};

using TInterfaceFormatPtr = std::shared_ptr<TInterfaceFormat>;
using TInterfaceFormatList = QList<TInterfaceFormatPtr>;
