-- The catalogue shipped with the program, turned into Data/data.db at build time.
--
-- InterfaceFormats: the formats a user picks from. OrderNo is the preference order (best
-- first); it equals Id, so resetting the order (OrderNo := Id) restores this order. Ids
-- start at 1: a move next to a free rank updates the row with Id 0, which must not exist.
-- TypeId 1 is video, 0 audio; it selects which conversion templates fit.
--
-- Formats: the engine's format codes behind each interface format, best first.
-- FileType: 0 audio only, 1 video without audio (joined with audio 140 or 251),
-- 2 video with audio. TempFormat: 0 mp4, 1 webm, 2 m4a, 3 opus, 4 3gp.
-- A code is listed under one interface format only. AV1 streams have entries of their
-- own, so that a plain "MP4" stays H.264 and plays everywhere. Lower audio bitrates have
-- their own entries too: within one interface format a video gets the code that the
-- engine lists first, and the engine lists the smaller streams first.
--
-- EncodingTemplates: FFmpeg arguments of a conversion. The text is split at blanks into
-- arguments before %INPUT% and %OUTPUT% are filled in, so it holds no quotes.
-- OutputExtension includes the dot.

BEGIN TRANSACTION;

CREATE TABLE InterfaceFormats (
    Id       INTEGER PRIMARY KEY,
    Title    TEXT    NOT NULL,
    TypeId   INTEGER NOT NULL,
    IsActive INTEGER NOT NULL DEFAULT 1,
    OrderNo  INTEGER NOT NULL
);

CREATE TABLE Formats (
    Id                INTEGER PRIMARY KEY,
    InterfaceFormatId INTEGER NOT NULL REFERENCES InterfaceFormats (Id),
    FileType          TEXT    NOT NULL,
    TempFormat        TEXT    NOT NULL,
    FormatCode        TEXT    NOT NULL,
    Format            TEXT    NOT NULL DEFAULT '',
    Info              TEXT    NOT NULL DEFAULT '',
    TypeStr           TEXT    NOT NULL DEFAULT ''
);

CREATE TABLE EncodingTemplates (
    Id              INTEGER PRIMARY KEY,
    Title           TEXT    NOT NULL,
    Commandline     TEXT    NOT NULL,
    TypeId          INTEGER NOT NULL,
    OutputExtension TEXT    NOT NULL,
    IsActive        INTEGER NOT NULL DEFAULT 1,
    OrderNo         INTEGER NOT NULL
);

INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES ( 1, '2160p MP4',        1, 1,  1);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES ( 2, '1440p MP4',        1, 1,  2);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES ( 3, '1080p MP4',        1, 1,  3);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES ( 4, '720p MP4',         1, 1,  4);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES ( 5, '480p MP4',         1, 1,  5);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES ( 6, '360p MP4',         1, 1,  6);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES ( 7, '240p MP4',         1, 1,  7);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES ( 8, '144p MP4',         1, 1,  8);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES ( 9, '2160p WebM',       1, 1,  9);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (10, '1440p WebM',       1, 1, 10);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (11, '1080p WebM',       1, 1, 11);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (12, '720p WebM',        1, 1, 12);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (13, '480p WebM',        1, 1, 13);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (14, '360p WebM',        1, 1, 14);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (15, '240p WebM',        1, 1, 15);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (16, '144p WebM',        1, 1, 16);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (17, '2160p MP4 (AV1)',  1, 1, 17);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (18, '1440p MP4 (AV1)',  1, 1, 18);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (19, '1080p MP4 (AV1)',  1, 1, 19);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (20, '720p MP4 (AV1)',   1, 1, 20);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (21, '480p MP4 (AV1)',   1, 1, 21);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (22, '360p MP4 (AV1)',   1, 1, 22);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (23, '240p MP4 (AV1)',   1, 1, 23);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (24, '144p MP4 (AV1)',   1, 1, 24);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (25, 'Best audio M4A',   0, 1, 25);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (26, 'Opus audio',       0, 1, 26);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (27, 'Small audio M4A',  0, 1, 27);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (28, 'Small audio Opus', 0, 1, 28);
INSERT INTO InterfaceFormats (Id, Title, TypeId, IsActive, OrderNo) VALUES (29, '3GP',              1, 1, 29);

INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES ( 1,  1, '1', '0', '266',  'mp4',  '3840x2160 H.264, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES ( 2,  2, '1', '0', '264',  'mp4',  '2560x1440 H.264, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES ( 3,  3, '1', '0', '299',  'mp4',  '1920x1080 H.264 60 fps, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES ( 4,  3, '1', '0', '137',  'mp4',  '1920x1080 H.264, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES ( 5,  3, '2', '0', '37',   'mp4',  '1920x1080 H.264, AAC 192k', 'video with audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES ( 6,  4, '1', '0', '298',  'mp4',  '1280x720 H.264 60 fps, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES ( 7,  4, '1', '0', '136',  'mp4',  '1280x720 H.264, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES ( 8,  4, '2', '0', '22',   'mp4',  '1280x720 H.264, AAC 192k', 'video with audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES ( 9,  5, '1', '0', '135',  'mp4',  '854x480 H.264, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (10,  5, '1', '0', '212',  'mp4',  '854x480 H.264, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (11,  5, '2', '0', '78',   'mp4',  '854x480 H.264, AAC 128k', 'video with audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (12,  5, '2', '0', '59',   'mp4',  '854x480 H.264, AAC 128k', 'video with audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (13,  6, '1', '0', '134',  'mp4',  '640x360 H.264, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (14,  6, '2', '0', '18',   'mp4',  '640x360 H.264, AAC 96k', 'video with audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (15,  7, '1', '0', '133',  'mp4',  '426x240 H.264, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (16,  8, '1', '0', '160',  'mp4',  '256x144 H.264, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (17,  9, '1', '1', '315',  'webm', '3840x2160 VP9 60 fps, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (18,  9, '1', '1', '313',  'webm', '3840x2160 VP9, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (19, 10, '1', '1', '308',  'webm', '2560x1440 VP9 60 fps, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (20, 10, '1', '1', '271',  'webm', '2560x1440 VP9, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (21, 11, '1', '1', '303',  'webm', '1920x1080 VP9 60 fps, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (22, 11, '1', '1', '248',  'webm', '1920x1080 VP9, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (23, 11, '2', '1', '46',   'webm', '1920x1080 VP8, Vorbis 192k', 'video with audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (24, 12, '1', '1', '302',  'webm', '1280x720 VP9 60 fps, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (25, 12, '1', '1', '247',  'webm', '1280x720 VP9, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (26, 12, '2', '1', '45',   'webm', '1280x720 VP8, Vorbis 192k', 'video with audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (27, 13, '1', '1', '244',  'webm', '854x480 VP9, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (28, 13, '1', '1', '246',  'webm', '854x480 VP9, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (29, 13, '1', '1', '245',  'webm', '854x480 VP9, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (30, 13, '2', '1', '44',   'webm', '854x480 VP8, Vorbis 128k', 'video with audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (31, 14, '1', '1', '243',  'webm', '640x360 VP9, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (32, 14, '2', '1', '43',   'webm', '640x360 VP8, Vorbis 128k', 'video with audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (33, 15, '1', '1', '242',  'webm', '426x240 VP9, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (34, 16, '1', '1', '278',  'webm', '256x144 VP9, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (35, 17, '1', '0', '401',  'mp4',  '3840x2160 AV1, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (36, 18, '1', '0', '400',  'mp4',  '2560x1440 AV1, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (37, 19, '1', '0', '399',  'mp4',  '1920x1080 AV1, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (38, 20, '1', '0', '398',  'mp4',  '1280x720 AV1, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (39, 21, '1', '0', '397',  'mp4',  '854x480 AV1, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (40, 22, '1', '0', '396',  'mp4',  '640x360 AV1, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (41, 23, '1', '0', '395',  'mp4',  '426x240 AV1, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (42, 24, '1', '0', '394',  'mp4',  '256x144 AV1, no audio', 'DASH video');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (43, 25, '0', '2', '141',  'm4a',  'AAC 256k', 'DASH audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (44, 25, '0', '2', '140',  'm4a',  'AAC 128k', 'DASH audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (45, 26, '0', '3', '251',  'webm', 'Opus 160k', 'DASH audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (46, 27, '0', '2', '139',  'm4a',  'AAC 48k', 'DASH audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (47, 28, '0', '3', '250',  'webm', 'Opus 70k', 'DASH audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (48, 28, '0', '3', '249',  'webm', 'Opus 50k', 'DASH audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (49, 29, '2', '4', '36',   '3gp',  '320 wide MPEG-4, AAC', 'video with audio');
INSERT INTO Formats (Id, InterfaceFormatId, FileType, TempFormat, FormatCode, Format, Info, TypeStr) VALUES (50, 29, '2', '4', '17',   '3gp',  '176x144 MPEG-4, AAC 24k', 'video with audio');

-- Audio (TypeId 0): input is an .m4a, .opus or .webm audio download.
INSERT INTO EncodingTemplates (Id, Title, Commandline, TypeId, OutputExtension, IsActive, OrderNo) VALUES
    (1, 'MP3',          '-y -hide_banner -i %INPUT% -vn -c:a libmp3lame -q:a 2 %OUTPUT%', 0, '.mp3',  1, 1),
    (2, 'AAC (M4A)',    '-y -hide_banner -i %INPUT% -vn -c:a aac -b:a 192k %OUTPUT%',     0, '.m4a',  1, 2),
    (3, 'FLAC',         '-y -hide_banner -i %INPUT% -vn -c:a flac %OUTPUT%',              0, '.flac', 1, 3),
    (4, 'WAV',          '-y -hide_banner -i %INPUT% -vn -c:a pcm_s16le %OUTPUT%',         0, '.wav',  1, 4),
    (5, 'OGG (Vorbis)', '-y -hide_banner -i %INPUT% -vn -c:a libvorbis -q:a 5 %OUTPUT%',  0, '.ogg',  1, 5);

-- Video (TypeId 1): input is an .mp4, .webm or .3gp file, possibly with a subtitle
-- stream (mov_text in MP4, WebVTT in WebM). Matroska cannot hold mov_text, so the
-- stream copy writes subtitles as SubRip. Matroska would otherwise shift every stream
-- so that none starts below zero: an AAC track's priming (23 ms at 44.1 kHz) would move
-- every cue and frame by that much against the source.
INSERT INTO EncodingTemplates (Id, Title, Commandline, TypeId, OutputExtension, IsActive, OrderNo) VALUES
    (6, 'MP4 (H.264/AAC)',   '-y -hide_banner -i %INPUT% -c:v libx264 -preset fast -crf 23 -pix_fmt yuv420p -c:a aac -b:a 160k -c:s mov_text -movflags +faststart %OUTPUT%', 1, '.mp4', 1, 6),
    (7, 'MKV (stream copy)', '-y -hide_banner -i %INPUT% -c:v copy -c:a copy -c:s srt -avoid_negative_ts disabled %OUTPUT%', 1, '.mkv', 1, 7),
    (8, 'Audio only: MP3',   '-y -hide_banner -i %INPUT% -vn -sn -c:a libmp3lame -q:a 2 %OUTPUT%', 1, '.mp3', 1, 8),
    (9, 'Audio only: M4A',   '-y -hide_banner -i %INPUT% -vn -sn -c:a aac -b:a 192k %OUTPUT%',     1, '.m4a', 1, 9);

COMMIT;
