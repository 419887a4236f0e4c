#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Stateless helpers shared across the program. All are re-entrant; only
// RegisterFileAssociation changes anything outside the process (the user's file-type
// registration).

// "1024 Byte", "1.50 KB", ... "2.00 EB"; two decimals with the locale's decimal separator.
QString FormatByteSize(qint64 bytes);

// "HH:MM:SS", hours unlimited ("100:00:00"); zero or negative gives "00:00:00".
QString FormatDuration(qint64 seconds);
// The duration shown in a row's title line: FormatDuration, or "--:--" when the length
// is unknown (0).
QString DurationText(qint64 seconds);

// Current local time as "yyyy_MM_dd_HH_mm_ss".
QString TimestampName();

// True when the text starts with "https://", "http://" or "www" (case-sensitive, no trim).
bool IsValidLink(const QString &text);

// The part before the first "?".
QString StripUrlQuery(const QString &text);

// Builds one file name from outside text (a title, an uploader, a subtitle code). The
// result is a single path component that is never "", "." or "..", never starts with "."
// or "-", holds no NUL or other control character (U+0000..U+001F, U+007F) and none of
//  " * / : < > ? \ |  (each becomes "_"), and no bidirectional control (dropped). The
// text is cut at a character boundary so that name, Suffix and Ext together stay within
// MaxFileNameBytes of UTF-8. Ext (".mp4") and Suffix ("_2") are the program's own and
// are kept whole.
constexpr int MaxFileNameBytes = 255;
QString BuildFileName(const QString &text, const QString &ext = QString(), const QString &suffix = QString());

// Outside text (a title, an engine's line, a release tag, a line of a link list) made
// safe to show on a terminal or in a row: control characters (C0, DEL, C1) become
// visible escapes ("\x1b"), so no escape sequence acts; bidirectional controls are
// dropped, so no text is shown reordered. KeepLines keeps line feeds and tabs.
QString DisplayText(const QString &text, bool keepLines = false);

// BuildFileName without extension or suffix.
QString SanitizeFileName(const QString &text);

// Standard Base64 of the UTF-8 bytes, no line breaks.
QString Base64Encode(const QString &text);

// MD5 of the file's bytes as 32 upper-case hex digits. Throws std::runtime_error when the
// file cannot be read.
QString FileMd5Hex(const QString &path);

// Length of the file in bytes. Throws std::runtime_error when the file cannot be opened.
qint64 GetFileSize(const QString &path);

// The build number (fourth part of the version, e.g. "241" of 1.1.3.241).
// Executables here carry no version resource; the number is compiled into this program
// (MVD_BUILD_NUMBER). So the running program's own executable (or a path resolving to
// the same file) yields that number; any other file, or a path that does not exist,
// has no version to read and yields an empty text.
QString GetFileBuildNumber(const QString &path);

// A new random GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString NewGuidString();

// Registers the file type Ext (without dot) for the current user so that opening such a
// file starts ExePath with the file as its parameter. Steps that fail are skipped
// silently; returns true.
bool RegisterFileAssociation(const QString &ext, const QString &progId, const QString &exePath,
                             const QString &description);

// A command text cut into words the way conversion templates and extra engine arguments
// are read: blanks separate, double quotes group (and are dropped). Cut before any path is
// put in, so a path always stays one argument whatever it contains.
QStringList SplitCommandWords(const QString &pattern);

// The text without leading and trailing characters up to U+0020 (blanks and controls).
QString TrimBlanks(const QString &text);
