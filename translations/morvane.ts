<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en_US">
<context>
    <name>TAboutForm</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;homepage&quot;&gt;Homepage&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright © </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Morvane. All rights reserved.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TAppCore</name>
    <message>
        <source>The download history cannot be opened: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download engine %1 chosen in the settings is not installed; %2 is used instead.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download engine %1 is not installed (nor is %2), so no video can be added or downloaded. Install %1 and start the program again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>does not answer &quot;--version&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is %1, older than %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a file of that name is in the way</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to create the working folder </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to lock the working folder </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot remove </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>temporary folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>data folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output folder &quot;%1&quot; is inside the program&apos;s %2 &quot;%3&quot;, whose files the program deletes. Choose another output folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to use the %1 &quot;%2&quot;: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>application data folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>engine output folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clearing temp folder...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot delete </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removed </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, failed </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removing log files older than a day.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download engine &quot;%1&quot; named in the settings is not there or cannot be run, so no video can be added or downloaded. Choose another one in the settings (Program page) or leave the field empty for the program&apos;s own.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TArchiveReader</name>
    <message>
        <source> MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to open the project file: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refused an unsafe entry of the file: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to extract </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corrupted file. The entry &quot;%1&quot; is larger than %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corrupted file. Its contents are larger than %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zlib error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zlib error: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CRC error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TBatchAddForm</name>
    <message>
        <source>Add Video Links in Batch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter links below, one link per line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please add links first.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TBatchModeLaunchManager</name>
    <message>
        <source>%1 succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TChoiceForm</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCliApp</name>
    <message>
        <source>error: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to create output folder </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: no password of the account &quot;%1&quot; is known; --password-stdin hands one over</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password of the account &quot;%1&quot; (kept in memory only): </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, skipped: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (--again downloads it again)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: not a link: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Successful downloads 0.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed downloads 0.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped downloads %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: nothing to download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: the download history cannot be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Successful downloads %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed downloads %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: no such file: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a list; adding every entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: stopped before every video was added; nothing written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: no video could be added; nothing written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>see above</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: %1 could not be added: %2; %3 holds the other %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: not in the history: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forgot %1 download(s) of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Imported %1 download(s) from %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrote </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscribed to </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (from now on: today&apos;s entries are passed over)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: not subscribed: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsubscribed from </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No subscriptions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download history is held by another program; waiting to write %1 record(s) (Ctrl+C leaves them for the next start)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error: stopped before the project was written; nothing written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped: imported %1 download(s) from %2 before the stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; all:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCliOptions</name>
    <message>
        <source>usage: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>usage: morvane COMMAND [ARGS]

commands:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
morvane --version prints the program version; COMMAND --help explains one command.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
--password-stdin (with any command) reads the account password from standard input.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no command given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown command: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> takes no value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown option for </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> needs a value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no entries named</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wrong number of arguments for </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--audio-language needs a language code such as &quot;de&quot; or &quot;pt-BR&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--subtitle-file takes &quot;also&quot; (the default) or &quot;only&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--name needs a template such as &quot;%(uploader)s - %(title)s&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--parallel needs a whole number of at least 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--items and --playlist-folder go with --playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--install-timer and --remove-timer exclude each other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--retries needs a whole number from 0 to 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> needs a number of seconds from 0 to 3600</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCliProgress</name>
    <message>
        <source>%1 of %2 finished, %3 running</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TClipboardBar</name>
    <message>
        <source>&amp;Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Dismiss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add 1 copied link?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add %1 copied links?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCommandLineGenerator</name>
    <message>
        <source>Downloading [1/</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A %1 file cannot hold the subtitle; the video is downloaded without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading audio [1/2]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading audio [1/</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading video [2/</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(fetched by the run of step 1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muxing [3/</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Muxing [2/</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A %1 file takes no further subtitle languages; they are left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding subtitles [%1/%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converting [</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing metadata [%1/%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fetching the cover [%1/%2]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing the cover [%1/%1]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCurlTransfer</name>
    <message>
        <source>The HTTP client could not be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The HTTP client library (libcurl) cannot be loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The transfer was aborted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The answer is larger than %1 MB; it was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDownloadHistory</name>
    <message>
        <source>Downloaded before </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download could not be added to the history: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDownloadProcess</name>
    <message>
        <source>this file type cannot hold it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped by user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The engine did not tell the video&apos;s title; the file keeps the name &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The information saved for this video is gone (%1); learning it again from its link.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The saved stream address no longer answers (%1); learning the video again from its link.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> The video is kept without this subtitle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle could not be converted; going on without it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 did not succeed; the download goes on without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copying temp file, please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download left no file to move: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converting chapter %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to write &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; appeared during the download and was kept; the download is skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to move &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to save &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to save the chapters in &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle &quot;%1&quot; cannot be cut to the range: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the subtitle could not be cut to the range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle &quot;%1&quot; cannot be cut to the range (%2); it is left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No subtitle was downloaded: &quot;%1&quot; is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no subtitle was downloaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle conversion failed: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the subtitle could not be converted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cue(s) of the subtitle were left out, for example: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle copy failed: &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the subtitle file cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the subtitle file is too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle &quot;%1&quot; cannot be used: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the subtitle has no cues</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the subtitle is not WebVTT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the subtitle could not be copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FFmpeg could not use it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FFmpeg could not join the subtitle &quot;%1&quot;; joining the streams again without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done without subtitle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not moving &quot;%1&quot; to &quot;%2&quot;: %3 bytes free, %4 needed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDownloadProcessFiles</name>
    <message>
        <source>Unable to delete &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDownloader</name>
    <message>
        <source>The download was aborted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create the file &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download is larger than %1 MB; it was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server answered with HTTP status %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download took longer than %1 s: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDownloadsController</name>
    <message>
        <source>Index out of range.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prepare command failed with error </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The format &quot;%1&quot; cannot be prepared: the program has no way to download it (stream %2); choose another format.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download could not be prepared.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download failed: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please add some links first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, skipped: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (its own Download button takes it again)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing to download: every video is already downloaded or downloading. Change a video&apos;s choices to download it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to start batch download. Perhaps all items are already active.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Launching batch mode with </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> download threads.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop batch downloads?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch download is stopped by user.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEncodingSelectionForm</name>
    <message>
        <source>Encoding Format Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not convert</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEngineCheck</name>
    <message>
        <source>nightly channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stable channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, kept at this version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, rolled back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not found at &quot;%2&quot;. Update it to download the latest release.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not answer &quot;--version&quot;. Update it%2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> or roll it back to the previous version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1 is older than %2: it cannot use a JavaScript runtime, and YouTube then offers few or no formats. Update it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JavaScript runtime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No JavaScript runtime (deno) was found. yt-dlp needs it to solve YouTube&apos;s challenges; without it formats go missing. Install it: the program downloads the official deno build into its own folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>deno, the program&apos;s own copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>deno of the system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>deno at &quot;%1&quot; does not answer &quot;--version&quot;. Install it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>deno %1 is older than %2, which yt-dlp needs. Install a current one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not found. Install FFmpeg with the system&apos;s package manager (Debian: &quot;sudo apt install ffmpeg&quot;).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 at &quot;%2&quot; does not answer &quot;-version&quot;. Install FFmpeg again with the system&apos;s package manager.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>works, with a warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>does not work</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (not needed with the engine in use)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  version: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  path: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(not found)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  problem: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  fix: run &quot;morvane update-engines&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything needed is in place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something needed is missing; see the fixes above.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>works</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browser impersonation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Sites that let only browsers in (a &quot;browser check&quot; or an HTTP 403 from Cloudflare and the like) then refuse downloads. The publisher&apos;s own builds for Linux (yt-dlp_linux) bring it; the plain yt-dlp file and Debian&apos;s package do not.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only a working yt-dlp can pass for a browser.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp %1 cannot pass for a browser (impersonation came with 2024.03.10). Update it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This yt-dlp build cannot pass for a browser: no impersonation target is available.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEngineCheckForm</name>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Roll back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check engines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (not needed with the engine in use)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything needed for downloads is in place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Something needed for downloads is missing. Use the buttons to fix what the program can fix itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put the previous version back in place?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEngineUpdate</name>
    <message>
        <source>%1 has no update address in the settings; it is not checked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not installed and not the engine in use; it is not updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking %1 update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local %1 version: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is kept at version %2 (&quot;Keep this version&quot; is on in the settings).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was rolled back to version %2; it stays until you start an update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote %1 version: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is up to date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is up to date.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading latest %1 version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download link extracted is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading link is </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The application data folder is not known; %1 is not updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading the update...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is updated to latest version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No update address is configured for youtube-dl (YoutubeDlLatestUrl in settings.ini)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No update address is configured for yt-dlp (YtDlpLatestUrl in settings.ini)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No update address is configured for deno (JsRuntimeLatestUrl in settings.ini)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking deno update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The JavaScript runtime of the system is used: deno %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system&apos;s deno (%1) does not answer &quot;--version&quot;; the program installs its own.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system&apos;s deno %1 is older than %2; the program installs its own.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No checksum list is set for %1; the update is not installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The checksum list of %1 %2 could not be downloaded; the update is not installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The checksum list of %1 %2 has no entry for &quot;%3&quot;; the update is not installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The downloaded %1 does not match its published SHA-256 checksum; the update is not installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The downloaded %1 could not be unpacked: %2; the update is not installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The downloaded %1 could not be made executable; the update is not installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The current %1 could not be backed up; the update is not installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be replaced (%2); the previous version stays.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new %1 does not answer &quot;--version&quot;; the previous version was put back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new %1 does not answer &quot;--version&quot; and the previous version could not be put back (%2); it is kept as &quot;%3&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new %1 does not answer &quot;--version&quot;; it was removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No previous version of %1 is kept; there is nothing to roll back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The kept previous version of %1 does not answer &quot;--version&quot;; nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be rolled back (%2); nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was rolled back from version %2 to version %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update server for %1 could not be reached; check the network connection and try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update server&apos;s answer names no %1 version; try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The installed %1 does not tell its version; it may be damaged. Check engines shows more.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEngineUpdateInstall</name>
    <message>
        <source>the archive cannot be opened (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an entry of the archive cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the archive holds an unsafe entry &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the archive holds no &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; in the archive is too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be unpacked</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEximWorker</name>
    <message>
        <source>File does not contain video data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to detect file version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported file version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corrupted file. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corrupted file. No preview image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corrupted file. No encoding params.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to parse encoding params in folder %1, line %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corrupted file. No formats.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to parse video information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFailureReason</name>
    <message>
        <source>No space left on the disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FFmpeg is missing: it is needed to join or convert the streams.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The chosen format is no longer offered by the site; choose another format.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many requests (429): the site limits requests; try later or fewer at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The site refused the download (403).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not found (404): the video is gone or the link is wrong.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not found (410): the video was removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No network, or the site&apos;s host name is unknown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The site refused the connection: nothing answers at its address (connection refused).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The site did not answer in time (timed out); try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The engine does not know an option it was given (%1); check the extra engine arguments on the General page of the settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The site wants a sign-in or a check that you are not a bot; choose &quot;Cookies from a browser&quot; or a cookies file on the Account page of the settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection dropped; try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not a link: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This site is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The video is not available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to start ffmpeg: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The site lets only browsers in, and this engine cannot pass for one (impersonation); use an engine build that brings it (see &quot;Check engines&quot;) and turn on &quot;Pass for a browser&quot; on the General page of the settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This video is protected (DRM) and cannot be downloaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download engine is missing or cannot be run; choose it in the settings (Program page) or install it again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFeedbackController</name>
    <message>
        <source>Please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feedback is not configured: no feedback service address is set in the settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter your email address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a valid email address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter your message.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFeedbackForm</name>
    <message>
        <source>Feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your email:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your message:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thank you for your feedback!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was a problem while sending your feedback. Please try again later.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFileDownloadThread</name>
    <message>
        <source>No download address is set.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFormatSelectionForm</name>
    <message>
        <source>Format Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>THistoryForm</name>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search titles, links and files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read a download archive of the engine (one &quot;extractor id&quot; per line)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the history as a download archive of the engine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is no longer there: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder is no longer there: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget %1 download(s)? Their files stay where they are.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import download archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 download(s) imported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export download archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>THistoryStore</name>
    <message>
        <source>a video without id or link cannot be recorded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to read </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not an archive file (too large): </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to write </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>database disk image is malformed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download history is damaged: %1 (a copy is kept as history.db.damaged)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the history file is not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download history is busy (%1); the record is written as soon as it is free.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TItemRanges</name>
    <message>
        <source>&quot;%1&quot; is no number or range (as in 1-10, 15, 20-)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TKeepAwake</name>
    <message>
        <source>Downloads are running</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TLogForm</name>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear all logs?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV Files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to save the log to </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TLogPackageThread</name>
    <message>
        <source>Cannot read &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Morvane Video Downloader Export Files (*.mrq)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 active downloads, Speed: N/A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloads finished: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 download is running. Stop it and quit?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 downloads are running. Stop them and quit?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list of %1 video(s) is not kept after quitting. Quit anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> active download(s), Speed: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloads finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading: %1 of %2 done, %3 running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop batch downloads?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Donate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Single Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Playlist / User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Links in Batch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste Playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste Pla&amp;ylist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add &amp;Single Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add &amp;Playlist / User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Links in &amp;Batch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import from &amp;text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export t&amp;o text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Output Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Su&amp;bscriptions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check s&amp;ubscriptions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Donate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Update download engine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Roll back download engine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Check engines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send &amp;feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change &amp;log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter video link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter playlist / user link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text Files (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No web site address is configured (MakerSiteUrl in settings.ini)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update download engine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No engine update address is configured (YtDlpLatestUrl in settings.ini)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No feedback address is configured (FeedbackUrl in settings.ini)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;homepage&quot;&gt;Homepage&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homepage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put the previous version of %1 back in place?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Roll back download engine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extracting playlist info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to subscribe: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As Single Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As Playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscribe to Pasted Playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the download history cannot be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscribe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Retry failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 new video of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 new videos of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 downloads failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Find in List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>your subscriptions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already in the list: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find in the list (title or link)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show every row again (Esc)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put the previous version of the engine back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No previous version of the engine is kept: there is nothing to roll back</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMainFormMenus</name>
    <message>
        <source>Enter link here:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscribe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow this playlist: &quot;Check subscriptions&quot; downloads its new entries</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMediaChoicesForm</name>
    <message>
        <source>Range and Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>whole video, or e.g. 1:00-2:30</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Embedded after the row&apos;s subtitle (MP4, MKV and WebM files)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also embed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The whole video (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The whole video.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From %1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the end</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMediaSettingsBox</name>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields: %(title)s, %(uploader)s, %(channel)s, %(upload_date)s, %(id)s, %(playlist_title)s, %(playlist_index)02d</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exact cuts (slower, re-encodes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write metadata into files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title, artist, date, description, chapters and cover picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split by chapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One file per chapter, in a folder named after the video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the video and as an .srt file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only as an .srt file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark as chapters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sponsor segments:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Example: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No sponsor-segment service address is configured</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMediaSummary</name>
    <message>
        <source> (original)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upcoming</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts at </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMessageBoxes</name>
    <message>
        <source>Subscriptions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download the entries the playlist has today at the next check?
No: only entries that come later are downloaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscribe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download engine could not be updated: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No subscriptions yet: &quot;Subscribe to Pasted Playlist&quot;, &quot;Subscribe&quot; in the playlist dialogs or in the drop menu follows a playlist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscribed to %1.
&quot;Check now&quot; in the Subscriptions window downloads its new entries.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TNameTemplate</name>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploader - Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date - Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playlist index - Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunrise over the harbour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Coast Films</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Harbour days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name template &quot;%1&quot; has a field that is not %(name)s or %(name)d.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TOutputFile</name>
    <message>
        <source>No space left on the output disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No permission to write in the output folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output disk is read-only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output folder does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No output folder is set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to use the output folder &quot;%1&quot;: &quot;%2&quot; is a file, not a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to create the output folder &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to write in the output folder &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to create the output folder &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TPasswordPrompt</name>
    <message>
        <source>Account password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No keyring answers: the password of the account &quot;%1&quot; is kept in memory only, until the program ends.

Password:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TPlaylistExtractProcess</name>
    <message>
        <source>The engine ended with exit code </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TPlaylistPicker</name>
    <message>
        <source>Choose Videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter by title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 videos chosen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscribe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow this playlist: each check downloads the entries that come later</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TProgramUpdate</name>
    <message>
        <source>There is a new version: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for a new version of the program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking program update...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TProgressForm</name>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abort</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TProjectController</name>
    <message>
        <source>Exporting links...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to save the list for the next start: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restoring the list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The list of the last run could not be restored completely: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exporting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exported your video info to file. You can import it later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear the list and remove all videos?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not a link: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 video without a web link was left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 videos without a web link were left out</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TProjectSchema</name>
    <message>
        <source>an entry of &quot;InterfaceFormats&quot; is not an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an interface format has no &quot;Formats&quot; list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an entry of &quot;Formats&quot; is not an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no &quot;Subtitles&quot; list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no &quot;InterfaceFormats&quot; list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an entry of &quot;Subtitles&quot; is not an object</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TRowChoices</name>
    <message>
        <source>no audio in &quot;%1&quot; (the video has %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no such row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>format &quot;%1&quot; is not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no subtitles in &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the chosen format is audio only and cannot carry subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>conversion &quot;%1&quot; does not fit the chosen format</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSettingsForm</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check program updates at start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check download engine updates at start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the list between runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the videos and their choices when the program closes and bring them back at the next start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Associate Project File Types</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nightly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nightly builds follow site changes within a day.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep this engine version (no automatic update)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added to every run of the download engine, for site workarounds. Double quotes group words.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The language of the program&apos;s texts, from its next start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skin:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yt-dlp channel:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra engine arguments:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show preview image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put a playlist&apos;s videos in a folder of its own, numbered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferred Subtitle Language:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferred format order:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add index to file name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>youtube-dl (Default)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use online video info cache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(KB per second, 0 = no limit)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parallel Download Count:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output Folder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Speed Limit:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overwrite option:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download engine:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use user name and password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please note that your password is saved and used as plain text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No cookies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cookies from a browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cookies file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>profile (optional)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cookies.txt in Netscape format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a cookies file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For sites that ask you to sign in or to confirm that you are not a bot.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cookies:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browser:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cookies file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password is kept in the desktop&apos;s keyring, not in the settings file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No keyring answers: the password is kept in memory only, until the program ends, and asked for when it is needed again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No video info cache address is configured</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No web site address is configured to check for updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all settings to defaults?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cookies files (*.txt);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pass for a browser (impersonation) on sites that let only browsers in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How gently each site is treated, as &quot;site: key=value ...&quot; entries separated by &quot;;&quot;. Keys: runs (downloads at once), requests (seconds between the engine&apos;s requests), interval and max-interval (seconds before each download). &quot;*&quot; is every site.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How often a download that failed for a passing reason (a dropped connection, a time-out, a server error) is tried again by itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site pacing:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic retries:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Needs an engine build with an impersonation library; Help &gt; &quot;Check engines&quot; says whether yours has one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This engine cannot pass for a browser: yt-dlp 2024.03.10 or later is needed, in a build that brings impersonation.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The engine that comes with the program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The yt-dlp or youtube-dl program to run; empty for the program&apos;s own</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the engine program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download engine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watch the clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offer the links you copy in a bar of the main window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notify when a batch of downloads ends</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notify when a download fails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notify about new videos of subscriptions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Engine program:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TStatusText</name>
    <message>
        <source> left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> B/s</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSubscriptionCheck</name>
    <message>
        <source>the listing has no entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the download history cannot be opened</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSubscriptionEditForm</name>
    <message>
        <source>Edit subscription</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The playlist&apos;s own title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language code such as &quot;en&quot;; empty: none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output folder, a sub-folder per playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conversion:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave out Shorts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave out live streams</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploaded on or after</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Words the title has; -word: leave such titles out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length from:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title words:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>every file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> newest files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>any age</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only the:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only of the last:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Older files of this subscription go to the trash after a check.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder of this subscription</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The shortest length is longer than the longest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The shortest length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The longest length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title words</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>to</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSubscriptionStore</name>
    <message>
        <source>no link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not subscribed: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSubscriptionsForm</name>
    <message>
        <source>No subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not convert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(output folder)/playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subscriptions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop following %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking subscriptions...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check finished.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check finished with problems (see above).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not scheduled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;Check now&quot; downloads the new entries of every subscription; they appear in the list of the main window as they come.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title, choices, folder, filters and the files to keep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check daily</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A timer of the desktop session checks the subscriptions once a day, also when this program is not running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The subscription could not be saved: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Problem: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloaded %1, failed %2, skipped %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Left out by filters: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Moved to the trash: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSubtitleSelectionForm</name>
    <message>
        <source>Subtitle Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtitle:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Translated automatically...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTimeRange</name>
    <message>
        <source>The range &quot;%1&quot; is not START-END (m:ss or h:mm:ss, either end may be empty).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The range &quot;%1&quot; has no time &quot;%2&quot; (m:ss or h:mm:ss).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The range &quot;%1&quot; ends before it starts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The range %1 ends before it starts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The range %1 starts after the video&apos;s end (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The range %1 ends after the video&apos;s end (%2).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TUpdateForm</name>
    <message>
        <source>New Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change log:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVideoAdder</name>
    <message>
        <source>Not a link: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already in the list: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding video...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding video from clipboard...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding playlist / user...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> of </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding videos in batch...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line %1: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 link was already in the list and was skipped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 links were already in the list and were skipped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error when getting video title.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to get video title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extracting playlist info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Found </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program found some links. Would you like to add them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Getting details...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVideoAdderShared</name>
    <message>
        <source>Unable to extract formats.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVideoInfoBatchExtractProcess</name>
    <message>
        <source>The link holds a line break or another control character; it was not handed to the engine.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The link holds a blank before &quot;#&quot;; it was not handed to the engine.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The engine went past this entry without its information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No entries of the playlist were asked for.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> entries:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to write the list of links for the engine in &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> links:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The engine&apos;s document is larger than %1 MB.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVideoInfoExtractProcess</name>
    <message>
        <source>The engine&apos;s video information is larger than %1 MB; it was not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to get video title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error when getting video title.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVideoItem</name>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVideoListModel</name>
    <message>
        <source>No subtitles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not convert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No usable subtitles</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVideoRowController</name>
    <message>
        <source>Are you sure you want to stop this download?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete this?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete these %1 videos?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Download Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range and &amp;Audio...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy &amp;Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Remove Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;try</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop and &amp;discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop this download and throw away what it fetched so far?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop these %1 downloads and throw away what they fetched so far?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Stop Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in &amp;folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Format...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;ubtitle...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Conversion...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy &amp;Links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Fol&amp;der</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to stop these %1 downloads?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVideoRowDelegate</name>
    <message>
        <source>Select video or audio format to download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select subtitle language to download and mux</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the format to encode downloaded video or audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download this video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop downloading this video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove this video from list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause this download; Download goes on from where it stopped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVideoRowState</name>
    <message>
        <source>Idle</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TWarmEngines</name>
    <message>
        <source>warm starts are turned off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a run outside the program&apos;s main thread</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the engine file is not there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a frozen build (its interpreter is inside it)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a Python program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a script that does not import the engine&apos;s package</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the warm engine server is missing (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its interpreter %1 is not there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The engine %1 does not run warm and starts as a program of its own: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it did not load in the warm engine server (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>does not run warm: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a download engine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>does not run warm: it did not load in the warm engine server (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>runs warm: Python %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>runs warm: its server is starting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>runs warm from its first run</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
