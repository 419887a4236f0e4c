#pragma once

class TAppCore;

// Refills the conversion templates of the row at Index from the catalogue by the kind of
// the video's selected interface format: kind 0 gets the kind-0 templates and "Do not
// convert", kind 1 gets every template, anything else none. A restored row gets back the
// conversion it had when its format still offers it. Rows of the same kind share one list
// (copied only when a row's list is changed), so a long list costs no copies.
void FillRowEncodingTemplates(TAppCore &Core, int Index);
