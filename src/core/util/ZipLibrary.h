#pragma once
// libzip, loaded at its first use rather than at start-up: with the crypto library it
// brings along it cost the headless program about a third of its start-up time, and most
// runs never open a project, a log package or an engine archive.
#include <zip.h>

#include <QString>

struct TZipApi
{
#define MVD_ZIP_FUNCTIONS(X)                                                                                           \
    X(open) X(close) X(discard) X(get_error) X(strerror) X(get_num_entries) X(stat_init) X(stat_index)                 \
    X(fopen_index) X(fread) X(fclose) X(file_get_error) X(file_add) X(set_file_compression) X(source_buffer)           \
    X(source_function) X(source_free) X(source_make_command_bitmap) X(error_init) X(error_init_with_code)              \
    X(error_fini) X(error_strerror) X(error_set) X(error_to_data) X(error_code_zip) X(source_filep_create) X(open_from_source)
#define MVD_ZIP_POINTER(name) decltype(&zip_##name) name = nullptr;
    MVD_ZIP_FUNCTIONS(MVD_ZIP_POINTER)
#undef MVD_ZIP_POINTER
    bool Loaded = false;
};

// The library's functions. When libzip cannot be loaded, open fails with ZIP_ER_INTERNAL
// and the error functions say that the library is missing, so every caller reports it as
// it reports any archive it cannot open; nothing else is reached without an open archive.
const TZipApi &Zip();

// The archive's last error in words.
QString ZipArchiveError(zip_t *za);
// The words for an error code of zip_open.
QString ZipOpenError(int code);
