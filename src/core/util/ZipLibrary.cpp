#include "core/util/ZipLibrary.h"

#include "platform/LazyLibrary.h"

namespace {

const char kMissing[] = "the ZIP library (libzip) could not be loaded";

zip_t *OpenMissing(const char *, int, int *errorp)
{
    if (errorp)
        *errorp = ZIP_ER_INTERNAL;
    return nullptr;
}

void ErrorInitMissing(zip_error_t *error)
{
    *error = zip_error_t{};
}

void ErrorInitWithCodeMissing(zip_error_t *error, int code)
{
    *error = zip_error_t{};
    error->zip_err = code;
}

void ErrorFiniMissing(zip_error_t *)
{
}

const char *ErrorStrerrorMissing(zip_error_t *)
{
    return kMissing;
}

TZipApi LoadZip()
{
    TZipApi api;
    QLibrary lib(QStringLiteral("zip"), 4);
    bool all = LazyLibrary::Load(lib);
#define MVD_ZIP_RESOLVE(name) all = all && LazyLibrary::Resolve(lib, "zip_" #name, api.name);
    MVD_ZIP_FUNCTIONS(MVD_ZIP_RESOLVE)
#undef MVD_ZIP_RESOLVE
    if (all) {
        api.Loaded = true;
        return api;
    }
    TZipApi missing;
    missing.open = &OpenMissing;
    missing.error_init = &ErrorInitMissing;
    missing.error_init_with_code = &ErrorInitWithCodeMissing;
    missing.error_fini = &ErrorFiniMissing;
    missing.error_strerror = &ErrorStrerrorMissing;
    return missing;
}

} // namespace

const TZipApi &Zip()
{
    static const TZipApi api = LoadZip();
    return api;
}

QString ZipArchiveError(zip_t *za)
{
    return QString::fromUtf8(Zip().error_strerror(Zip().get_error(za)));
}

QString ZipOpenError(int code)
{
    zip_error_t err;
    Zip().error_init_with_code(&err, code);
    const QString text = QString::fromUtf8(Zip().error_strerror(&err));
    Zip().error_fini(&err);
    return text;
}
