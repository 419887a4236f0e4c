<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>TAboutForm</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;homepage&quot;&gt;Homepage&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;homepage&quot;&gt;Startseite&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Copyright © </source>
        <translation>Copyright © </translation>
    </message>
    <message>
        <source> Morvane. All rights reserved.</source>
        <translation> Morvane. Alle Rechte vorbehalten.</translation>
    </message>
</context>
<context>
    <name>TAppCore</name>
    <message>
        <source>The download history cannot be opened: </source>
        <translation>Der Download-Verlauf lässt sich nicht öffnen: </translation>
    </message>
    <message>
        <source>The download engine %1 chosen in the settings is not installed; %2 is used instead.</source>
        <translation>Das in den Einstellungen gewählte Download-Programm %1 ist nicht installiert; stattdessen wird %2 verwendet.</translation>
    </message>
    <message>
        <source>The download engine %1 is not installed (nor is %2), so no video can be added or downloaded. Install %1 and start the program again.</source>
        <translation>Das Download-Programm %1 ist nicht installiert (%2 auch nicht), daher kann kein Video hinzugefügt oder heruntergeladen werden. Installieren Sie %1 und starten Sie das Programm erneut.</translation>
    </message>
    <message>
        <source>does not answer &quot;--version&quot;</source>
        <translation>antwortet nicht auf „--version“</translation>
    </message>
    <message>
        <source>is %1, older than %2</source>
        <translation>ist %1, älter als %2</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>er ist ein symbolischer Link</translation>
    </message>
    <message>
        <source>a file of that name is in the way</source>
        <translation>eine Datei dieses Namens steht im Weg</translation>
    </message>
    <message>
        <source>it cannot be created</source>
        <translation>er lässt sich nicht anlegen</translation>
    </message>
    <message>
        <source>Unable to create the working folder </source>
        <translation>Der Arbeitsordner lässt sich nicht anlegen: </translation>
    </message>
    <message>
        <source>Unable to lock the working folder </source>
        <translation>Der Arbeitsordner lässt sich nicht sperren: </translation>
    </message>
    <message>
        <source>Cannot remove </source>
        <translation>Nicht zu entfernen: </translation>
    </message>
    <message>
        <source>temporary folder</source>
        <translation>temporären Ordner</translation>
    </message>
    <message>
        <source>data folder</source>
        <translation>Datenordner</translation>
    </message>
    <message>
        <source>The output folder &quot;%1&quot; is inside the program&apos;s %2 &quot;%3&quot;, whose files the program deletes. Choose another output folder.</source>
        <translation>Der Ausgabeordner „%1“ liegt im %2 „%3“ des Programms, dessen Dateien das Programm löscht. Wählen Sie einen anderen Ausgabeordner.</translation>
    </message>
    <message>
        <source>Unable to use the %1 &quot;%2&quot;: %3.</source>
        <translation>Der %1 „%2“ ist nicht zu verwenden: %3.</translation>
    </message>
    <message>
        <source>application data folder</source>
        <translation>Anwendungsdatenordner</translation>
    </message>
    <message>
        <source>engine output folder</source>
        <translation>Ausgabeordner der Download-Programme</translation>
    </message>
    <message>
        <source>Clearing temp folder...</source>
        <translation>Temporärer Ordner wird geleert …</translation>
    </message>
    <message>
        <source>Cannot delete </source>
        <translation>Nicht zu löschen: </translation>
    </message>
    <message>
        <source>Removed </source>
        <translation>Entfernt: </translation>
    </message>
    <message>
        <source>, failed </source>
        <translation>, fehlgeschlagen: </translation>
    </message>
    <message>
        <source>Removing log files older than a day.</source>
        <translation>Protokolldateien, die älter als einen Tag sind, werden entfernt.</translation>
    </message>
    <message>
        <source>The download engine &quot;%1&quot; named in the settings is not there or cannot be run, so no video can be added or downloaded. Choose another one in the settings (Program page) or leave the field empty for the program&apos;s own.</source>
        <translation>Das in den Einstellungen genannte Download-Programm „%1“ ist nicht da oder lässt sich nicht starten, daher kann kein Video hinzugefügt oder heruntergeladen werden. Wählen Sie in den Einstellungen (Seite „Programm“) ein anderes oder lassen Sie das Feld für das eigene des Programms leer.</translation>
    </message>
</context>
<context>
    <name>TArchiveReader</name>
    <message>
        <source> MB</source>
        <translation> MB</translation>
    </message>
    <message>
        <source> bytes</source>
        <translation> Bytes</translation>
    </message>
    <message>
        <source>Unable to open the project file: </source>
        <translation>Die Projektdatei lässt sich nicht öffnen: </translation>
    </message>
    <message>
        <source>Refused an unsafe entry of the file: </source>
        <translation>Ein unsicherer Eintrag der Datei wurde abgelehnt: </translation>
    </message>
    <message>
        <source>Unable to extract </source>
        <translation>Nicht zu entpacken: </translation>
    </message>
    <message>
        <source>Corrupted file. The entry &quot;%1&quot; is larger than %2.</source>
        <translation>Beschädigte Datei. Der Eintrag „%1“ ist größer als %2.</translation>
    </message>
    <message>
        <source>Corrupted file. Its contents are larger than %1.</source>
        <translation>Beschädigte Datei. Ihr Inhalt ist größer als %1.</translation>
    </message>
    <message>
        <source>Zlib error</source>
        <translation>Zlib-Fehler</translation>
    </message>
    <message>
        <source>Zlib error: </source>
        <translation>Zlib-Fehler: </translation>
    </message>
    <message>
        <source>CRC error</source>
        <translation>CRC-Fehler</translation>
    </message>
</context>
<context>
    <name>TBatchAddForm</name>
    <message>
        <source>Add Video Links in Batch</source>
        <translation>Mehrere Videolinks hinzufügen</translation>
    </message>
    <message>
        <source>Please enter links below, one link per line.</source>
        <translation>Geben Sie die Links unten ein, einen Link pro Zeile.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Please add links first.</source>
        <translation>Bitte fügen Sie zuerst Links hinzu.</translation>
    </message>
</context>
<context>
    <name>TBatchModeLaunchManager</name>
    <message>
        <source>%1 succeeded</source>
        <translation>%1 erfolgreich</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation>%1 übersprungen</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>%1 angehalten</translation>
    </message>
</context>
<context>
    <name>TChoiceForm</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>TCliApp</name>
    <message>
        <source>error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>Warnung: </translation>
    </message>
    <message>
        <source>Unable to create output folder </source>
        <translation>Der Ausgabeordner lässt sich nicht anlegen: </translation>
    </message>
    <message>
        <source>warning: no password of the account &quot;%1&quot; is known; --password-stdin hands one over</source>
        <translation>Warnung: Für das Konto „%1“ ist kein Passwort bekannt; --password-stdin übergibt eines</translation>
    </message>
    <message>
        <source>Password of the account &quot;%1&quot; (kept in memory only): </source>
        <translation>Passwort des Kontos „%1“ (nur im Arbeitsspeicher behalten): </translation>
    </message>
    <message>
        <source>, skipped: </source>
        <translation>, übersprungen: </translation>
    </message>
    <message>
        <source> (--again downloads it again)</source>
        <translation> (--again lädt es erneut herunter)</translation>
    </message>
    <message>
        <source>error: not a link: </source>
        <translation>Fehler: kein Link: </translation>
    </message>
    <message>
        <source>error: %1: %2</source>
        <translation>Fehler: %1: %2</translation>
    </message>
    <message>
        <source>Successful downloads 0.</source>
        <translation>Erfolgreiche Downloads 0.</translation>
    </message>
    <message>
        <source>Failed downloads 0.</source>
        <translation>Fehlgeschlagene Downloads 0.</translation>
    </message>
    <message>
        <source>Skipped downloads %1.</source>
        <translation>Übersprungene Downloads %1.</translation>
    </message>
    <message>
        <source>error: nothing to download</source>
        <translation>Fehler: nichts herunterzuladen</translation>
    </message>
    <message>
        <source>error: the download history cannot be opened</source>
        <translation>Fehler: Der Download-Verlauf lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>Successful downloads %1.</source>
        <translation>Erfolgreiche Downloads %1.</translation>
    </message>
    <message>
        <source>Failed downloads %1.</source>
        <translation>Fehlgeschlagene Downloads %1.</translation>
    </message>
    <message>
        <source>error: no such file: </source>
        <translation>Fehler: Datei nicht vorhanden: </translation>
    </message>
    <message>
        <source>%1 is a list; adding every entry</source>
        <translation>%1 ist eine Liste; jeder Eintrag wird hinzugefügt</translation>
    </message>
    <message>
        <source>error: stopped before every video was added; nothing written</source>
        <translation>Fehler: angehalten, bevor jedes Video hinzugefügt war; nichts geschrieben</translation>
    </message>
    <message>
        <source>error: no video could be added; nothing written</source>
        <translation>Fehler: kein Video ließ sich hinzufügen; nichts geschrieben</translation>
    </message>
    <message>
        <source>see above</source>
        <translation>siehe oben</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> und %1 weitere</translation>
    </message>
    <message>
        <source>error: %1 could not be added: %2; %3 holds the other %4.</source>
        <translation>Fehler: %1 ließ sich nicht hinzufügen: %2; %3 enthält die übrigen %4.</translation>
    </message>
    <message>
        <source>1 video</source>
        <translation>1 Video</translation>
    </message>
    <message>
        <source>%1 videos</source>
        <translation>%1 Videos</translation>
    </message>
    <message>
        <source>error: not in the history: </source>
        <translation>Fehler: nicht im Verlauf: </translation>
    </message>
    <message>
        <source>Forgot %1 download(s) of %2</source>
        <translation>%1 Download(s) von %2 vergessen</translation>
    </message>
    <message>
        <source>Imported %1 download(s) from %2</source>
        <translation>%1 Download(s) aus %2 übernommen</translation>
    </message>
    <message>
        <source>Wrote </source>
        <translation>Geschrieben: </translation>
    </message>
    <message>
        <source>No subtitles</source>
        <translation>Keine Untertitel</translation>
    </message>
    <message>
        <source>Subscribed to </source>
        <translation>Abonniert: </translation>
    </message>
    <message>
        <source> (from now on: today&apos;s entries are passed over)</source>
        <translation> (ab jetzt: die heutigen Einträge werden übergangen)</translation>
    </message>
    <message>
        <source>error: not subscribed: </source>
        <translation>Fehler: nicht abonniert: </translation>
    </message>
    <message>
        <source>Unsubscribed from </source>
        <translation>Abo beendet: </translation>
    </message>
    <message>
        <source>No subscriptions.</source>
        <translation>Keine Abos.</translation>
    </message>
    <message>
        <source>The download history is held by another program; waiting to write %1 record(s) (Ctrl+C leaves them for the next start)</source>
        <translation>Der Download-Verlauf ist von einem anderen Programm belegt; %1 Eintrag/Einträge warten aufs Schreiben (Strg+C lässt sie für den nächsten Start)</translation>
    </message>
    <message>
        <source>error: stopped before the project was written; nothing written</source>
        <translation>Fehler: angehalten, bevor das Projekt geschrieben war; nichts geschrieben</translation>
    </message>
    <message>
        <source>Stopped: imported %1 download(s) from %2 before the stop</source>
        <translation>Angehalten: %1 Download(s) aus %2 vor dem Anhalten übernommen</translation>
    </message>
    <message>
        <source>; all:</source>
        <translation>; alle:</translation>
    </message>
</context>
<context>
    <name>TCliOptions</name>
    <message>
        <source>usage: </source>
        <translation>Aufruf: </translation>
    </message>
    <message>
        <source>usage: morvane COMMAND [ARGS]

commands:
</source>
        <translation>Aufruf: morvane BEFEHL [ARGUMENTE]

Befehle:
</translation>
    </message>
    <message>
        <source>
morvane --version prints the program version; COMMAND --help explains one command.</source>
        <translation>
morvane --version zeigt die Programmversion; BEFEHL --help erklärt einen Befehl.</translation>
    </message>
    <message>
        <source>
--password-stdin (with any command) reads the account password from standard input.</source>
        <translation>
--password-stdin (bei jedem Befehl) liest das Kontopasswort aus der Standardeingabe.</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>unknown command: </source>
        <translation>unbekannter Befehl: </translation>
    </message>
    <message>
        <source>option </source>
        <translation>Option </translation>
    </message>
    <message>
        <source> takes no value</source>
        <translation> nimmt keinen Wert</translation>
    </message>
    <message>
        <source>unknown option for </source>
        <translation>unbekannte Option für </translation>
    </message>
    <message>
        <source> needs a value</source>
        <translation> braucht einen Wert</translation>
    </message>
    <message>
        <source>no entries named</source>
        <translation>keine Einträge genannt</translation>
    </message>
    <message>
        <source>wrong number of arguments for </source>
        <translation>falsche Anzahl von Argumenten für </translation>
    </message>
    <message>
        <source>--audio-language needs a language code such as &quot;de&quot; or &quot;pt-BR&quot;</source>
        <translation>--audio-language braucht einen Sprachcode wie „de“ oder „pt-BR“</translation>
    </message>
    <message>
        <source>--subtitle-file takes &quot;also&quot; (the default) or &quot;only&quot;</source>
        <translation>--subtitle-file nimmt „also“ (die Vorgabe) oder „only“</translation>
    </message>
    <message>
        <source>--name needs a template such as &quot;%(uploader)s - %(title)s&quot;</source>
        <translation>--name braucht ein Muster wie „%(uploader)s - %(title)s“</translation>
    </message>
    <message>
        <source>--parallel needs a whole number of at least 1</source>
        <translation>--parallel braucht eine ganze Zahl von mindestens 1</translation>
    </message>
    <message>
        <source>--items and --playlist-folder go with --playlist</source>
        <translation>--items und --playlist-folder gehören zu --playlist</translation>
    </message>
    <message>
        <source>--install-timer and --remove-timer exclude each other</source>
        <translation>--install-timer und --remove-timer schließen einander aus</translation>
    </message>
    <message>
        <source>--retries needs a whole number from 0 to 3</source>
        <translation>--retries braucht eine ganze Zahl von 0 bis 3</translation>
    </message>
    <message>
        <source> needs a number of seconds from 0 to 3600</source>
        <translation> braucht eine Zahl von Sekunden von 0 bis 3600</translation>
    </message>
</context>
<context>
    <name>TCliProgress</name>
    <message>
        <source>%1 of %2 finished, %3 running</source>
        <translation>%1 von %2 fertig, %3 laufen</translation>
    </message>
</context>
<context>
    <name>TClipboardBar</name>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Dismiss</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>Add 1 copied link?</source>
        <translation>1 kopierten Link hinzufügen?</translation>
    </message>
    <message>
        <source>Add %1 copied links?</source>
        <translation>%1 kopierte Links hinzufügen?</translation>
    </message>
</context>
<context>
    <name>TCommandLineGenerator</name>
    <message>
        <source>Downloading [1/</source>
        <translation>Herunterladen [1/</translation>
    </message>
    <message>
        <source>A %1 file cannot hold the subtitle; the video is downloaded without it.</source>
        <translation>Eine %1-Datei kann den Untertitel nicht aufnehmen; das Video wird ohne ihn heruntergeladen.</translation>
    </message>
    <message>
        <source>Downloading audio [1/2]</source>
        <translation>Ton herunterladen [1/2]</translation>
    </message>
    <message>
        <source>Downloading audio [1/</source>
        <translation>Ton herunterladen [1/</translation>
    </message>
    <message>
        <source>Downloading video [2/</source>
        <translation>Video herunterladen [2/</translation>
    </message>
    <message>
        <source>(fetched by the run of step 1)</source>
        <translation>(von Schritt 1 mitgeholt)</translation>
    </message>
    <message>
        <source>Muxing [3/</source>
        <translation>Zusammenführen [3/</translation>
    </message>
    <message>
        <source>Muxing [2/</source>
        <translation>Zusammenführen [2/</translation>
    </message>
    <message>
        <source>A %1 file takes no further subtitle languages; they are left out.</source>
        <translation>Eine %1-Datei nimmt keine weiteren Untertitelsprachen auf; sie werden weggelassen.</translation>
    </message>
    <message>
        <source>Adding subtitles [%1/%1]</source>
        <translation>Untertitel hinzufügen [%1/%1]</translation>
    </message>
    <message>
        <source>Converting [</source>
        <translation>Umwandeln [</translation>
    </message>
    <message>
        <source>Writing metadata [%1/%1]</source>
        <translation>Metadaten schreiben [%1/%1]</translation>
    </message>
    <message>
        <source>Fetching the cover [%1/%2]</source>
        <translation>Titelbild holen [%1/%2]</translation>
    </message>
    <message>
        <source>Writing the cover [%1/%1]</source>
        <translation>Titelbild schreiben [%1/%1]</translation>
    </message>
</context>
<context>
    <name>TCurlTransfer</name>
    <message>
        <source>The HTTP client could not be created.</source>
        <translation>Der HTTP-Client ließ sich nicht anlegen.</translation>
    </message>
    <message>
        <source>The HTTP client library (libcurl) cannot be loaded.</source>
        <translation>Die HTTP-Bibliothek (libcurl) lässt sich nicht laden.</translation>
    </message>
    <message>
        <source>The transfer was aborted.</source>
        <translation>Die Übertragung wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The answer is larger than %1 MB; it was stopped.</source>
        <translation>Die Antwort ist größer als %1 MB; sie wurde angehalten.</translation>
    </message>
</context>
<context>
    <name>TDownloadHistory</name>
    <message>
        <source>Downloaded before </source>
        <translation>Schon heruntergeladen am </translation>
    </message>
    <message>
        <source>The download could not be added to the history: </source>
        <translation>Der Download ließ sich nicht in den Verlauf aufnehmen: </translation>
    </message>
</context>
<context>
    <name>TDownloadProcess</name>
    <message>
        <source>this file type cannot hold it</source>
        <translation>dieser Dateityp kann ihn nicht aufnehmen</translation>
    </message>
    <message>
        <source>Stopped by user</source>
        <translation>Vom Benutzer angehalten</translation>
    </message>
    <message>
        <source>The engine did not tell the video&apos;s title; the file keeps the name &quot;%1&quot;.</source>
        <translation>Das Download-Programm hat den Titel des Videos nicht genannt; die Datei behält den Namen „%1“.</translation>
    </message>
    <message>
        <source>The information saved for this video is gone (%1); learning it again from its link.</source>
        <translation>Die gespeicherten Angaben zu diesem Video fehlen (%1); sie werden erneut über den Link ermittelt.</translation>
    </message>
    <message>
        <source>The saved stream address no longer answers (%1); learning the video again from its link.</source>
        <translation>Die gespeicherte Stream-Adresse antwortet nicht mehr (%1); das Video wird erneut über seinen Link ermittelt.</translation>
    </message>
    <message>
        <source> The video is kept without this subtitle.</source>
        <translation> Das Video bleibt ohne diesen Untertitel erhalten.</translation>
    </message>
    <message>
        <source>Subtitle could not be converted; going on without it</source>
        <translation>Untertitel ließ sich nicht umwandeln; es geht ohne ihn weiter</translation>
    </message>
    <message>
        <source>%1 did not succeed; the download goes on without it.</source>
        <translation>%1 ist nicht gelungen; der Download geht ohne es weiter.</translation>
    </message>
    <message>
        <source>Copying temp file, please wait...</source>
        <translation>Temporäre Datei wird kopiert, bitte warten …</translation>
    </message>
    <message>
        <source>The download left no file to move: </source>
        <translation>Der Download hat keine Datei zum Verschieben hinterlassen: </translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Converting chapter %1 of %2</source>
        <translation>Kapitel %1 von %2 wird umgewandelt</translation>
    </message>
    <message>
        <source>Unable to write &quot;%1&quot;: %2</source>
        <translation>„%1“ lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; appeared during the download and was kept; the download is skipped</source>
        <translation>„%1“ ist während des Downloads erschienen und wurde behalten; der Download wird übersprungen</translation>
    </message>
    <message>
        <source>Unable to move &quot;%1&quot; to &quot;%2&quot;: %3</source>
        <translation>„%1“ lässt sich nicht nach „%2“ verschieben: %3</translation>
    </message>
    <message>
        <source>Unable to save &quot;%1&quot;: %2</source>
        <translation>„%1“ lässt sich nicht speichern: %2</translation>
    </message>
    <message>
        <source>Unable to save the chapters in &quot;%1&quot;: %2</source>
        <translation>Die Kapitel lassen sich nicht in „%1“ speichern: %2</translation>
    </message>
    <message>
        <source>Subtitle &quot;%1&quot; cannot be cut to the range: %2.</source>
        <translation>Der Untertitel „%1“ lässt sich nicht auf den Bereich kürzen: %2.</translation>
    </message>
    <message>
        <source>the subtitle could not be cut to the range</source>
        <translation>der Untertitel ließ sich nicht auf den Bereich kürzen</translation>
    </message>
    <message>
        <source>Subtitle &quot;%1&quot; cannot be cut to the range (%2); it is left out.</source>
        <translation>Der Untertitel „%1“ lässt sich nicht auf den Bereich kürzen (%2); er wird weggelassen.</translation>
    </message>
    <message>
        <source>No subtitle was downloaded: &quot;%1&quot; is missing.</source>
        <translation>Es wurde kein Untertitel heruntergeladen: „%1“ fehlt.</translation>
    </message>
    <message>
        <source>no subtitle was downloaded</source>
        <translation>es wurde kein Untertitel heruntergeladen</translation>
    </message>
    <message>
        <source>Subtitle conversion failed: </source>
        <translation>Umwandlung des Untertitels fehlgeschlagen: </translation>
    </message>
    <message>
        <source>the subtitle could not be converted</source>
        <translation>der Untertitel ließ sich nicht umwandeln</translation>
    </message>
    <message>
        <source>%1 cue(s) of the subtitle were left out, for example: %2</source>
        <translation>%1 Einträge des Untertitels wurden weggelassen, zum Beispiel: %2</translation>
    </message>
    <message>
        <source>Subtitle copy failed: &quot;%1&quot;: %2</source>
        <translation>Kopieren des Untertitels fehlgeschlagen: „%1“: %2</translation>
    </message>
    <message>
        <source>the subtitle file cannot be read</source>
        <translation>die Untertiteldatei lässt sich nicht lesen</translation>
    </message>
    <message>
        <source>the subtitle file is too large</source>
        <translation>die Untertiteldatei ist zu groß</translation>
    </message>
    <message>
        <source>Subtitle &quot;%1&quot; cannot be used: %2.</source>
        <translation>Der Untertitel „%1“ ist nicht zu verwenden: %2.</translation>
    </message>
    <message>
        <source>the subtitle has no cues</source>
        <translation>der Untertitel hat keine Einträge</translation>
    </message>
    <message>
        <source>the subtitle is not WebVTT</source>
        <translation>der Untertitel ist kein WebVTT</translation>
    </message>
    <message>
        <source>the subtitle could not be copied</source>
        <translation>der Untertitel ließ sich nicht kopieren</translation>
    </message>
    <message>
        <source>FFmpeg could not use it</source>
        <translation>FFmpeg konnte ihn nicht verwenden</translation>
    </message>
    <message>
        <source>FFmpeg could not join the subtitle &quot;%1&quot;; joining the streams again without it.</source>
        <translation>FFmpeg konnte den Untertitel „%1“ nicht einfügen; die Streams werden ohne ihn erneut zusammengeführt.</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download fehlgeschlagen</translation>
    </message>
    <message>
        <source>Done without subtitle</source>
        <translation>Fertig ohne Untertitel</translation>
    </message>
    <message>
        <source>Not moving &quot;%1&quot; to &quot;%2&quot;: %3 bytes free, %4 needed</source>
        <translation>„%1“ wird nicht nach „%2“ verschoben: %3 Bytes frei, %4 nötig</translation>
    </message>
</context>
<context>
    <name>TDownloadProcessFiles</name>
    <message>
        <source>Unable to delete &quot;%1&quot;: %2</source>
        <translation>„%1“ lässt sich nicht löschen: %2</translation>
    </message>
</context>
<context>
    <name>TDownloader</name>
    <message>
        <source>The download was aborted.</source>
        <translation>Der Download wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Cannot create the file &quot;%1&quot;: %2</source>
        <translation>Die Datei „%1“ lässt sich nicht anlegen: %2</translation>
    </message>
    <message>
        <source>The download is larger than %1 MB; it was stopped.</source>
        <translation>Der Download ist größer als %1 MB; er wurde angehalten.</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;: %2</source>
        <translation>Die Datei „%1“ lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>The server answered with HTTP status %1.</source>
        <translation>Der Server antwortete mit dem HTTP-Status %1.</translation>
    </message>
    <message>
        <source>The download took longer than %1 s: </source>
        <translation>Der Download dauerte länger als %1 s: </translation>
    </message>
</context>
<context>
    <name>TDownloadsController</name>
    <message>
        <source>Index out of range.</source>
        <translation>Index außerhalb des Bereichs.</translation>
    </message>
    <message>
        <source>Prepare command failed with error </source>
        <translation>Vorbereiten des Befehls fehlgeschlagen mit dem Fehler </translation>
    </message>
    <message>
        <source>The format &quot;%1&quot; cannot be prepared: the program has no way to download it (stream %2); choose another format.</source>
        <translation>Das Format „%1“ lässt sich nicht vorbereiten: Das Programm kann es nicht herunterladen (Stream %2); wählen Sie ein anderes Format.</translation>
    </message>
    <message>
        <source>The download could not be prepared.</source>
        <translation>Der Download ließ sich nicht vorbereiten.</translation>
    </message>
    <message>
        <source>Download failed: </source>
        <translation>Download fehlgeschlagen: </translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Please add some links first.</source>
        <translation>Bitte fügen Sie zuerst Links hinzu.</translation>
    </message>
    <message>
        <source>, skipped: </source>
        <translation>, übersprungen: </translation>
    </message>
    <message>
        <source> (its own Download button takes it again)</source>
        <translation> (seine eigene Download-Schaltfläche lädt es erneut)</translation>
    </message>
    <message>
        <source>, skipped</source>
        <translation>, übersprungen</translation>
    </message>
    <message>
        <source>Nothing to download: every video is already downloaded or downloading. Change a video&apos;s choices to download it again.</source>
        <translation>Nichts herunterzuladen: Jedes Video ist schon heruntergeladen oder wird gerade geladen. Ändern Sie die Auswahl eines Videos, um es erneut herunterzuladen.</translation>
    </message>
    <message>
        <source>Unable to start batch download. Perhaps all items are already active.</source>
        <translation>Die Sammel-Downloads lassen sich nicht starten. Vielleicht laufen schon alle Einträge.</translation>
    </message>
    <message>
        <source>Launching batch mode with </source>
        <translation>Sammel-Downloads starten mit </translation>
    </message>
    <message>
        <source> download threads.</source>
        <translation> gleichzeitigen Downloads.</translation>
    </message>
    <message>
        <source>Stop batch downloads?</source>
        <translation>Sammel-Downloads anhalten?</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Batch download is stopped by user.</source>
        <translation>Die Sammel-Downloads wurden vom Benutzer angehalten.</translation>
    </message>
</context>
<context>
    <name>TEncodingSelectionForm</name>
    <message>
        <source>Encoding Format Selection</source>
        <translation>Umwandlung wählen</translation>
    </message>
    <message>
        <source>Convert to:</source>
        <translation>Umwandeln in:</translation>
    </message>
    <message>
        <source>Do not convert</source>
        <translation>Nicht umwandeln</translation>
    </message>
</context>
<context>
    <name>TEngineCheck</name>
    <message>
        <source>nightly channel</source>
        <translation>nächtlicher Kanal</translation>
    </message>
    <message>
        <source>stable channel</source>
        <translation>stabiler Kanal</translation>
    </message>
    <message>
        <source>, kept at this version</source>
        <translation>, auf dieser Version gehalten</translation>
    </message>
    <message>
        <source>, rolled back</source>
        <translation>, zurückgesetzt</translation>
    </message>
    <message>
        <source>%1 was not found at &quot;%2&quot;. Update it to download the latest release.</source>
        <translation>%1 wurde nicht unter „%2“ gefunden. Aktualisieren Sie es, um die neueste Version herunterzuladen.</translation>
    </message>
    <message>
        <source>%1 does not answer &quot;--version&quot;. Update it%2.</source>
        <translation>%1 antwortet nicht auf „--version“. Aktualisieren Sie es%2.</translation>
    </message>
    <message>
        <source> or roll it back to the previous version</source>
        <translation> oder setzen Sie es auf die vorige Version zurück</translation>
    </message>
    <message>
        <source>Version %1 is older than %2: it cannot use a JavaScript runtime, and YouTube then offers few or no formats. Update it.</source>
        <translation>Version %1 ist älter als %2: Sie kann keine JavaScript-Laufzeit nutzen, und YouTube bietet dann wenige oder keine Formate an. Aktualisieren Sie es.</translation>
    </message>
    <message>
        <source>JavaScript runtime</source>
        <translation>JavaScript-Laufzeit</translation>
    </message>
    <message>
        <source>No JavaScript runtime (deno) was found. yt-dlp needs it to solve YouTube&apos;s challenges; without it formats go missing. Install it: the program downloads the official deno build into its own folder.</source>
        <translation>Es wurde keine JavaScript-Laufzeit (deno) gefunden. yt-dlp braucht sie, um die Aufgaben von YouTube zu lösen; ohne sie fehlen Formate. Installieren Sie sie: Das Programm lädt die offizielle deno-Ausgabe in seinen eigenen Ordner.</translation>
    </message>
    <message>
        <source>deno, the program&apos;s own copy</source>
        <translation>deno, die eigene Kopie des Programms</translation>
    </message>
    <message>
        <source>deno of the system</source>
        <translation>deno des Systems</translation>
    </message>
    <message>
        <source>deno at &quot;%1&quot; does not answer &quot;--version&quot;. Install it again.</source>
        <translation>deno unter „%1“ antwortet nicht auf „--version“. Installieren Sie es erneut.</translation>
    </message>
    <message>
        <source>deno %1 is older than %2, which yt-dlp needs. Install a current one.</source>
        <translation>deno %1 ist älter als %2, das yt-dlp braucht. Installieren Sie ein aktuelles.</translation>
    </message>
    <message>
        <source>%1 was not found. Install FFmpeg with the system&apos;s package manager (Debian: &quot;sudo apt install ffmpeg&quot;).</source>
        <translation>%1 wurde nicht gefunden. Installieren Sie FFmpeg mit der Paketverwaltung des Systems (Debian: „sudo apt install ffmpeg“).</translation>
    </message>
    <message>
        <source>%1 at &quot;%2&quot; does not answer &quot;-version&quot;. Install FFmpeg again with the system&apos;s package manager.</source>
        <translation>%1 unter „%2“ antwortet nicht auf „-version“. Installieren Sie FFmpeg erneut mit der Paketverwaltung des Systems.</translation>
    </message>
    <message>
        <source>works, with a warning</source>
        <translation>funktioniert, mit einer Warnung</translation>
    </message>
    <message>
        <source>does not work</source>
        <translation>funktioniert nicht</translation>
    </message>
    <message>
        <source> (not needed with the engine in use)</source>
        <translation> (mit dem verwendeten Download-Programm nicht nötig)</translation>
    </message>
    <message>
        <source>  version: </source>
        <translation>  Version: </translation>
    </message>
    <message>
        <source>  path: </source>
        <translation>  Pfad: </translation>
    </message>
    <message>
        <source>(not found)</source>
        <translation>(nicht gefunden)</translation>
    </message>
    <message>
        <source>  problem: </source>
        <translation>  Problem: </translation>
    </message>
    <message>
        <source>  fix: run &quot;morvane update-engines&quot;</source>
        <translation>  Abhilfe: „morvane update-engines“ ausführen</translation>
    </message>
    <message>
        <source>Everything needed is in place.</source>
        <translation>Alles Nötige ist vorhanden.</translation>
    </message>
    <message>
        <source>Something needed is missing; see the fixes above.</source>
        <translation>Etwas Nötiges fehlt; siehe die Abhilfen oben.</translation>
    </message>
    <message>
        <source>works</source>
        <translation>funktioniert</translation>
    </message>
    <message>
        <source>Browser impersonation</source>
        <translation>Browser-Nachahmung</translation>
    </message>
    <message>
        <source> Sites that let only browsers in (a &quot;browser check&quot; or an HTTP 403 from Cloudflare and the like) then refuse downloads. The publisher&apos;s own builds for Linux (yt-dlp_linux) bring it; the plain yt-dlp file and Debian&apos;s package do not.</source>
        <translation> Seiten, die nur Browser einlassen (eine „Browserprüfung“ oder ein HTTP 403 von Cloudflare und ähnlichen), verweigern dann Downloads. Die eigenen Ausgaben des Herausgebers für Linux (yt-dlp_linux) bringen sie mit; die einfache yt-dlp-Datei und das Debian-Paket nicht.</translation>
    </message>
    <message>
        <source>Only a working yt-dlp can pass for a browser.</source>
        <translation>Nur ein funktionierendes yt-dlp kann sich als Browser ausgeben.</translation>
    </message>
    <message>
        <source>yt-dlp %1 cannot pass for a browser (impersonation came with 2024.03.10). Update it.</source>
        <translation>yt-dlp %1 kann sich nicht als Browser ausgeben (die Nachahmung kam mit 2024.03.10). Aktualisieren Sie es.</translation>
    </message>
    <message>
        <source>This yt-dlp build cannot pass for a browser: no impersonation target is available.</source>
        <translation>Diese yt-dlp-Ausgabe kann sich nicht als Browser ausgeben: Es ist kein Nachahmungsziel verfügbar.</translation>
    </message>
</context>
<context>
    <name>TEngineCheckForm</name>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installieren</translation>
    </message>
    <message>
        <source>Roll back</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Check engines</source>
        <translation>Download-Programme prüfen</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Wird geprüft …</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>Erneut prüfen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source> (not needed with the engine in use)</source>
        <translation> (mit dem verwendeten Download-Programm nicht nötig)</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message>
        <source>Everything needed for downloads is in place.</source>
        <translation>Alles, was die Downloads brauchen, ist vorhanden.</translation>
    </message>
    <message>
        <source>Something needed for downloads is missing. Use the buttons to fix what the program can fix itself.</source>
        <translation>Etwas, das die Downloads brauchen, fehlt. Mit den Schaltflächen behebt das Programm, was es selbst beheben kann.</translation>
    </message>
    <message>
        <source>Put the previous version back in place?</source>
        <translation>Die vorige Version wiederherstellen?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>TEngineUpdate</name>
    <message>
        <source>%1 has no update address in the settings; it is not checked.</source>
        <translation>%1 hat keine Aktualisierungsadresse in den Einstellungen; es wird nicht geprüft.</translation>
    </message>
    <message>
        <source>%1 is not installed and not the engine in use; it is not updated.</source>
        <translation>%1 ist nicht installiert und nicht das verwendete Download-Programm; es wird nicht aktualisiert.</translation>
    </message>
    <message>
        <source>Checking %1 update</source>
        <translation>Aktualisierung von %1 wird geprüft</translation>
    </message>
    <message>
        <source>Local %1 version: </source>
        <translation>Lokale Version von %1: </translation>
    </message>
    <message>
        <source>%1 is kept at version %2 (&quot;Keep this version&quot; is on in the settings).</source>
        <translation>%1 bleibt auf Version %2 („Diese Version behalten“ ist in den Einstellungen an).</translation>
    </message>
    <message>
        <source>%1 was rolled back to version %2; it stays until you start an update.</source>
        <translation>%1 wurde auf Version %2 zurückgesetzt; sie bleibt, bis Sie eine Aktualisierung starten.</translation>
    </message>
    <message>
        <source>Remote %1 version: </source>
        <translation>Neueste Version von %1: </translation>
    </message>
    <message>
        <source>%1 is up to date</source>
        <translation>%1 ist aktuell</translation>
    </message>
    <message>
        <source>%1 is up to date.</source>
        <translation>%1 ist aktuell.</translation>
    </message>
    <message>
        <source>Downloading latest %1 version</source>
        <translation>Neueste Version von %1 wird heruntergeladen</translation>
    </message>
    <message>
        <source>Download link extracted is invalid.</source>
        <translation>Der ermittelte Download-Link ist ungültig.</translation>
    </message>
    <message>
        <source>Downloading link is </source>
        <translation>Download-Link: </translation>
    </message>
    <message>
        <source>The application data folder is not known; %1 is not updated.</source>
        <translation>Der Anwendungsdatenordner ist unbekannt; %1 wird nicht aktualisiert.</translation>
    </message>
    <message>
        <source>Downloading the update...</source>
        <translation>Aktualisierung wird heruntergeladen …</translation>
    </message>
    <message>
        <source>%1 is updated to latest version.</source>
        <translation>%1 ist auf die neueste Version aktualisiert.</translation>
    </message>
    <message>
        <source>No update address is configured for youtube-dl (YoutubeDlLatestUrl in settings.ini)</source>
        <translation>Für youtube-dl ist keine Aktualisierungsadresse eingerichtet (YoutubeDlLatestUrl in settings.ini)</translation>
    </message>
    <message>
        <source>No update address is configured for yt-dlp (YtDlpLatestUrl in settings.ini)</source>
        <translation>Für yt-dlp ist keine Aktualisierungsadresse eingerichtet (YtDlpLatestUrl in settings.ini)</translation>
    </message>
    <message>
        <source>No update address is configured for deno (JsRuntimeLatestUrl in settings.ini)</source>
        <translation>Für deno ist keine Aktualisierungsadresse eingerichtet (JsRuntimeLatestUrl in settings.ini)</translation>
    </message>
    <message>
        <source>Checking deno update</source>
        <translation>Aktualisierung von deno wird geprüft</translation>
    </message>
    <message>
        <source>The JavaScript runtime of the system is used: deno %1 (%2)</source>
        <translation>Die JavaScript-Laufzeit des Systems wird verwendet: deno %1 (%2)</translation>
    </message>
    <message>
        <source>The system&apos;s deno (%1) does not answer &quot;--version&quot;; the program installs its own.</source>
        <translation>deno des Systems (%1) antwortet nicht auf „--version“; das Programm installiert ein eigenes.</translation>
    </message>
    <message>
        <source>The system&apos;s deno %1 is older than %2; the program installs its own.</source>
        <translation>deno %1 des Systems ist älter als %2; das Programm installiert ein eigenes.</translation>
    </message>
    <message>
        <source>No checksum list is set for %1; the update is not installed.</source>
        <translation>Für %1 ist keine Prüfsummenliste eingerichtet; die Aktualisierung wird nicht installiert.</translation>
    </message>
    <message>
        <source>The checksum list of %1 %2 could not be downloaded; the update is not installed.</source>
        <translation>Die Prüfsummenliste von %1 %2 ließ sich nicht herunterladen; die Aktualisierung wird nicht installiert.</translation>
    </message>
    <message>
        <source>The checksum list of %1 %2 has no entry for &quot;%3&quot;; the update is not installed.</source>
        <translation>Die Prüfsummenliste von %1 %2 hat keinen Eintrag für „%3“; die Aktualisierung wird nicht installiert.</translation>
    </message>
    <message>
        <source>The downloaded %1 does not match its published SHA-256 checksum; the update is not installed.</source>
        <translation>Das heruntergeladene %1 passt nicht zu seiner veröffentlichten SHA-256-Prüfsumme; die Aktualisierung wird nicht installiert.</translation>
    </message>
    <message>
        <source>The downloaded %1 could not be unpacked: %2; the update is not installed.</source>
        <translation>Das heruntergeladene %1 ließ sich nicht entpacken: %2; die Aktualisierung wird nicht installiert.</translation>
    </message>
    <message>
        <source>The downloaded %1 could not be made executable; the update is not installed.</source>
        <translation>Das heruntergeladene %1 ließ sich nicht ausführbar machen; die Aktualisierung wird nicht installiert.</translation>
    </message>
    <message>
        <source>The current %1 could not be backed up; the update is not installed.</source>
        <translation>Vom aktuellen %1 ließ sich keine Sicherung anlegen; die Aktualisierung wird nicht installiert.</translation>
    </message>
    <message>
        <source>%1 could not be replaced (%2); the previous version stays.</source>
        <translation>%1 ließ sich nicht ersetzen (%2); die vorige Version bleibt.</translation>
    </message>
    <message>
        <source>The new %1 does not answer &quot;--version&quot;; the previous version was put back.</source>
        <translation>Das neue %1 antwortet nicht auf „--version“; die vorige Version wurde wiederhergestellt.</translation>
    </message>
    <message>
        <source>The new %1 does not answer &quot;--version&quot; and the previous version could not be put back (%2); it is kept as &quot;%3&quot;.</source>
        <translation>Das neue %1 antwortet nicht auf „--version“, und die vorige Version ließ sich nicht wiederherstellen (%2); sie liegt als „%3“ bereit.</translation>
    </message>
    <message>
        <source>The new %1 does not answer &quot;--version&quot;; it was removed.</source>
        <translation>Das neue %1 antwortet nicht auf „--version“; es wurde entfernt.</translation>
    </message>
    <message>
        <source>No previous version of %1 is kept; there is nothing to roll back.</source>
        <translation>Es ist keine vorige Version von %1 aufbewahrt; es gibt nichts zurückzusetzen.</translation>
    </message>
    <message>
        <source>The kept previous version of %1 does not answer &quot;--version&quot;; nothing was changed.</source>
        <translation>Die aufbewahrte vorige Version von %1 antwortet nicht auf „--version“; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>%1 could not be rolled back (%2); nothing was changed.</source>
        <translation>%1 ließ sich nicht zurücksetzen (%2); nichts wurde geändert.</translation>
    </message>
    <message>
        <source>%1 was rolled back from version %2 to version %3.</source>
        <translation>%1 wurde von Version %2 auf Version %3 zurückgesetzt.</translation>
    </message>
    <message>
        <source>The update server for %1 could not be reached; check the network connection and try again later.</source>
        <translation>Der Aktualisierungsserver für %1 war nicht zu erreichen; prüfen Sie die Netzwerkverbindung und versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The update server&apos;s answer names no %1 version; try again later.</source>
        <translation>Die Antwort des Aktualisierungsservers nennt keine Version von %1; versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The installed %1 does not tell its version; it may be damaged. Check engines shows more.</source>
        <translation>Das installierte %1 nennt seine Version nicht; es ist vielleicht beschädigt. „Download-Programme prüfen“ zeigt mehr.</translation>
    </message>
</context>
<context>
    <name>TEngineUpdateInstall</name>
    <message>
        <source>the archive cannot be opened (%1)</source>
        <translation>das Archiv lässt sich nicht öffnen (%1)</translation>
    </message>
    <message>
        <source>an entry of the archive cannot be read</source>
        <translation>ein Eintrag des Archivs lässt sich nicht lesen</translation>
    </message>
    <message>
        <source>the archive holds an unsafe entry &quot;%1&quot;</source>
        <translation>das Archiv enthält einen unsicheren Eintrag „%1“</translation>
    </message>
    <message>
        <source>the archive holds no &quot;%1&quot;</source>
        <translation>das Archiv enthält kein „%1“</translation>
    </message>
    <message>
        <source>&quot;%1&quot; in the archive is too large</source>
        <translation>„%1“ im Archiv ist zu groß</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be unpacked</source>
        <translation>„%1“ lässt sich nicht entpacken</translation>
    </message>
</context>
<context>
    <name>TEximWorker</name>
    <message>
        <source>File does not contain video data</source>
        <translation>Die Datei enthält keine Videodaten</translation>
    </message>
    <message>
        <source>Unable to detect file version.</source>
        <translation>Die Dateiversion ist nicht zu erkennen.</translation>
    </message>
    <message>
        <source>Unsupported file version.</source>
        <translation>Nicht unterstützte Dateiversion.</translation>
    </message>
    <message>
        <source>Corrupted file. </source>
        <translation>Beschädigte Datei. </translation>
    </message>
    <message>
        <source>Corrupted file. No preview image.</source>
        <translation>Beschädigte Datei. Kein Vorschaubild.</translation>
    </message>
    <message>
        <source>Corrupted file. No encoding params.</source>
        <translation>Beschädigte Datei. Keine Umwandlungsangaben.</translation>
    </message>
    <message>
        <source>Unable to parse encoding params in folder %1, line %2</source>
        <translation>Die Umwandlungsangaben in Ordner %1, Zeile %2 sind nicht lesbar</translation>
    </message>
    <message>
        <source>Corrupted file. No formats.</source>
        <translation>Beschädigte Datei. Keine Formate.</translation>
    </message>
    <message>
        <source>Unable to parse video information</source>
        <translation>Die Videoangaben sind nicht lesbar</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
</context>
<context>
    <name>TFailureReason</name>
    <message>
        <source>No space left on the disk.</source>
        <translation>Kein Platz mehr auf dem Datenträger.</translation>
    </message>
    <message>
        <source>FFmpeg is missing: it is needed to join or convert the streams.</source>
        <translation>FFmpeg fehlt: Es wird gebraucht, um die Streams zusammenzuführen oder umzuwandeln.</translation>
    </message>
    <message>
        <source>The chosen format is no longer offered by the site; choose another format.</source>
        <translation>Die Seite bietet das gewählte Format nicht mehr an; wählen Sie ein anderes Format.</translation>
    </message>
    <message>
        <source>Too many requests (429): the site limits requests; try later or fewer at once.</source>
        <translation>Zu viele Anfragen (429): Die Seite begrenzt die Anfragen; versuchen Sie es später oder mit weniger gleichzeitig.</translation>
    </message>
    <message>
        <source>The site refused the download (403).</source>
        <translation>Die Seite hat den Download verweigert (403).</translation>
    </message>
    <message>
        <source>Not found (404): the video is gone or the link is wrong.</source>
        <translation>Nicht gefunden (404): Das Video ist weg oder der Link ist falsch.</translation>
    </message>
    <message>
        <source>Not found (410): the video was removed.</source>
        <translation>Nicht gefunden (410): Das Video wurde entfernt.</translation>
    </message>
    <message>
        <source>No network, or the site&apos;s host name is unknown.</source>
        <translation>Kein Netzwerk, oder der Rechnername der Seite ist unbekannt.</translation>
    </message>
    <message>
        <source>The site refused the connection: nothing answers at its address (connection refused).</source>
        <translation>Die Seite hat die Verbindung verweigert: An ihrer Adresse antwortet nichts (Verbindung abgelehnt).</translation>
    </message>
    <message>
        <source>The site did not answer in time (timed out); try again later.</source>
        <translation>Die Seite hat nicht rechtzeitig geantwortet (Zeitüberschreitung); versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The engine does not know an option it was given (%1); check the extra engine arguments on the General page of the settings.</source>
        <translation>Das Download-Programm kennt eine übergebene Option nicht (%1); prüfen Sie die zusätzlichen Argumente auf der Seite „Allgemein“ der Einstellungen.</translation>
    </message>
    <message>
        <source>The site wants a sign-in or a check that you are not a bot; choose &quot;Cookies from a browser&quot; or a cookies file on the Account page of the settings.</source>
        <translation>Die Seite verlangt eine Anmeldung oder eine Prüfung, dass Sie kein Bot sind; wählen Sie auf der Seite „Konto“ der Einstellungen „Cookies aus einem Browser“ oder eine Cookie-Datei.</translation>
    </message>
    <message>
        <source>The connection dropped; try again.</source>
        <translation>Die Verbindung ist abgebrochen; versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Not a link: </source>
        <translation>Kein Link: </translation>
    </message>
    <message>
        <source>This site is not supported.</source>
        <translation>Diese Seite wird nicht unterstützt.</translation>
    </message>
    <message>
        <source>The video is not available.</source>
        <translation>Das Video ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>Unable to start ffmpeg: </source>
        <translation>ffmpeg lässt sich nicht starten: </translation>
    </message>
    <message>
        <source>The site lets only browsers in, and this engine cannot pass for one (impersonation); use an engine build that brings it (see &quot;Check engines&quot;) and turn on &quot;Pass for a browser&quot; on the General page of the settings.</source>
        <translation>Die Seite lässt nur Browser ein, und dieses Download-Programm kann sich nicht als einer ausgeben (Nachahmung); verwenden Sie eine Ausgabe, die sie mitbringt (siehe „Download-Programme prüfen“), und schalten Sie „Als Browser ausgeben“ auf der Seite „Allgemein“ der Einstellungen ein.</translation>
    </message>
    <message>
        <source>This video is protected (DRM) and cannot be downloaded</source>
        <translation>Dieses Video ist geschützt (DRM) und lässt sich nicht herunterladen</translation>
    </message>
    <message>
        <source>The download engine is missing or cannot be run; choose it in the settings (Program page) or install it again.</source>
        <translation>Das Download-Programm fehlt oder lässt sich nicht starten; wählen Sie es in den Einstellungen (Seite „Programm“) oder installieren Sie es erneut.</translation>
    </message>
</context>
<context>
    <name>TFeedbackController</name>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten …</translation>
    </message>
    <message>
        <source>Feedback is not configured: no feedback service address is set in the settings.</source>
        <translation>Rückmeldungen sind nicht eingerichtet: In den Einstellungen ist keine Adresse des Rückmeldedienstes gesetzt.</translation>
    </message>
    <message>
        <source>Please enter your email address.</source>
        <translation>Bitte geben Sie Ihre E-Mail-Adresse ein.</translation>
    </message>
    <message>
        <source>Please enter a valid email address.</source>
        <translation>Bitte geben Sie eine gültige E-Mail-Adresse ein.</translation>
    </message>
    <message>
        <source>Please enter your message.</source>
        <translation>Bitte geben Sie Ihre Nachricht ein.</translation>
    </message>
</context>
<context>
    <name>TFeedbackForm</name>
    <message>
        <source>Feedback</source>
        <translation>Rückmeldung</translation>
    </message>
    <message>
        <source>Your email:</source>
        <translation>Ihre E-Mail:</translation>
    </message>
    <message>
        <source>Your message:</source>
        <translation>Ihre Nachricht:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Wird gesendet …</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Thank you for your feedback!</source>
        <translation>Danke für Ihre Rückmeldung!</translation>
    </message>
    <message>
        <source>There was a problem while sending your feedback. Please try again later.</source>
        <translation>Beim Senden Ihrer Rückmeldung gab es ein Problem. Bitte versuchen Sie es später erneut.</translation>
    </message>
</context>
<context>
    <name>TFileDownloadThread</name>
    <message>
        <source>No download address is set.</source>
        <translation>Es ist keine Download-Adresse gesetzt.</translation>
    </message>
</context>
<context>
    <name>TFormatSelectionForm</name>
    <message>
        <source>Format Selection</source>
        <translation>Format wählen</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
</context>
<context>
    <name>THistoryForm</name>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Search titles, links and files</source>
        <translation>Titel, Links und Dateien durchsuchen</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Add to List</source>
        <translation>Zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Vergessen</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Übernehmen …</translation>
    </message>
    <message>
        <source>Read a download archive of the engine (one &quot;extractor id&quot; per line)</source>
        <translation>Ein Download-Archiv des Download-Programms lesen (eine Zeile „Extraktor ID“ je Video)</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Ausgeben …</translation>
    </message>
    <message>
        <source>Write the history as a download archive of the engine</source>
        <translation>Den Verlauf als Download-Archiv des Download-Programms schreiben</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Search:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>The file is no longer there: </source>
        <translation>Die Datei ist nicht mehr da: </translation>
    </message>
    <message>
        <source>The folder is no longer there: </source>
        <translation>Der Ordner ist nicht mehr da: </translation>
    </message>
    <message>
        <source>Forget %1 download(s)? Their files stay where they are.</source>
        <translation>%1 Download(s) vergessen? Ihre Dateien bleiben, wo sie sind.</translation>
    </message>
    <message>
        <source>Import download archive</source>
        <translation>Download-Archiv übernehmen</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>%1 download(s) imported.</source>
        <translation>%1 Download(s) übernommen.</translation>
    </message>
    <message>
        <source>Export download archive</source>
        <translation>Download-Archiv ausgeben</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
</context>
<context>
    <name>THistoryStore</name>
    <message>
        <source>a video without id or link cannot be recorded</source>
        <translation>ein Video ohne ID oder Link lässt sich nicht vermerken</translation>
    </message>
    <message>
        <source>Unable to read </source>
        <translation>Nicht lesbar: </translation>
    </message>
    <message>
        <source>Not an archive file (too large): </source>
        <translation>Keine Archivdatei (zu groß): </translation>
    </message>
    <message>
        <source>Unable to write </source>
        <translation>Nicht zu schreiben: </translation>
    </message>
    <message>
        <source>database disk image is malformed</source>
        <translation>die Datenbankdatei ist beschädigt</translation>
    </message>
    <message>
        <source>The download history is damaged: %1 (a copy is kept as history.db.damaged)</source>
        <translation>Der Download-Verlauf ist beschädigt: %1 (eine Kopie liegt als history.db.damaged bereit)</translation>
    </message>
    <message>
        <source>the history file is not open</source>
        <translation>die Verlaufsdatei ist nicht geöffnet</translation>
    </message>
    <message>
        <source>The download history is busy (%1); the record is written as soon as it is free.</source>
        <translation>Der Download-Verlauf ist belegt (%1); der Eintrag wird geschrieben, sobald er frei ist.</translation>
    </message>
</context>
<context>
    <name>TItemRanges</name>
    <message>
        <source>&quot;%1&quot; is no number or range (as in 1-10, 15, 20-)</source>
        <translation>„%1“ ist keine Zahl und kein Bereich (wie 1-10, 15, 20-)</translation>
    </message>
</context>
<context>
    <name>TKeepAwake</name>
    <message>
        <source>Downloads are running</source>
        <translation>Downloads laufen</translation>
    </message>
</context>
<context>
    <name>TLogForm</name>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Clear all logs?</source>
        <translation>Das ganze Protokoll leeren?</translation>
    </message>
    <message>
        <source>CSV Files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Unable to save the log to </source>
        <translation>Das Protokoll lässt sich nicht speichern unter </translation>
    </message>
</context>
<context>
    <name>TLogPackageThread</name>
    <message>
        <source>Cannot read &quot;%1&quot;: %2</source>
        <translation>„%1“ lässt sich nicht lesen: %2</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Morvane Video Downloader Export Files (*.mrq)</source>
        <translation>Morvane-Video-Downloader-Projektdateien (*.mrq)</translation>
    </message>
    <message>
        <source>0 active downloads, Speed: N/A</source>
        <translation>0 laufende Downloads, Geschwindigkeit: –</translation>
    </message>
    <message>
        <source>Fatal Error</source>
        <translation>Schwerer Fehler</translation>
    </message>
    <message>
        <source>Downloads finished: </source>
        <translation>Downloads beendet: </translation>
    </message>
    <message>
        <source>1 download is running. Stop it and quit?</source>
        <translation>1 Download läuft. Anhalten und beenden?</translation>
    </message>
    <message>
        <source>%1 downloads are running. Stop them and quit?</source>
        <translation>%1 Downloads laufen. Anhalten und beenden?</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>The list of %1 video(s) is not kept after quitting. Quit anyway?</source>
        <translation>Die Liste mit %1 Video(s) wird nach dem Beenden nicht behalten. Trotzdem beenden?</translation>
    </message>
    <message>
        <source> active download(s), Speed: </source>
        <translation> laufende Downloads, Geschwindigkeit: </translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>%1 succeeded</source>
        <translation>%1 erfolgreich</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 skipped</source>
        <translation>%1 übersprungen</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>%1 angehalten</translation>
    </message>
    <message>
        <source>Downloads finished</source>
        <translation>Downloads beendet</translation>
    </message>
    <message>
        <source>Downloading: %1 of %2 done, %3 running</source>
        <translation>Downloads: %1 von %2 fertig, %3 laufen</translation>
    </message>
    <message>
        <source>Stop batch downloads?</source>
        <translation>Sammel-Downloads anhalten?</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Paste Link</source>
        <translation>Link einfügen</translation>
    </message>
    <message>
        <source>Add Link</source>
        <translation>Link hinzufügen</translation>
    </message>
    <message>
        <source>Download Folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>Donate</source>
        <translation>Spenden</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Download All</source>
        <translation>Alle herunterladen</translation>
    </message>
    <message>
        <source>Stop All</source>
        <translation>Alle anhalten</translation>
    </message>
    <message>
        <source>Add Single Link</source>
        <translation>Einzelnen Link hinzufügen</translation>
    </message>
    <message>
        <source>Add Playlist / User</source>
        <translation>Playlist / Kanal hinzufügen</translation>
    </message>
    <message>
        <source>Add Links in Batch</source>
        <translation>Mehrere Links hinzufügen</translation>
    </message>
    <message>
        <source>Paste Playlist</source>
        <translation>Playlist einfügen</translation>
    </message>
    <message>
        <source>&amp;Links</source>
        <translation>&amp;Links</translation>
    </message>
    <message>
        <source>&amp;Paste Link</source>
        <translation>Link &amp;einfügen</translation>
    </message>
    <message>
        <source>Paste Pla&amp;ylist</source>
        <translation>Pla&amp;ylist einfügen</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>Add &amp;Single Link</source>
        <translation>&amp;Einzelnen Link hinzufügen</translation>
    </message>
    <message>
        <source>Add &amp;Playlist / User</source>
        <translation>&amp;Playlist / Kanal hinzufügen</translation>
    </message>
    <message>
        <source>Add Links in &amp;Batch</source>
        <translation>&amp;Mehrere Links hinzufügen</translation>
    </message>
    <message>
        <source>Import from &amp;text</source>
        <translation>Aus &amp;Textdatei übernehmen</translation>
    </message>
    <message>
        <source>Export t&amp;o text</source>
        <translation>In Te&amp;xtdatei ausgeben</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>Projekt ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>Projekt &amp;speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>Liste &amp;leeren</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Logs</source>
        <translation>&amp;Protokoll</translation>
    </message>
    <message>
        <source>&amp;Output Folder</source>
        <translation>&amp;Zielordner</translation>
    </message>
    <message>
        <source>&amp;History</source>
        <translation>&amp;Verlauf</translation>
    </message>
    <message>
        <source>Su&amp;bscriptions</source>
        <translation>&amp;Abos</translation>
    </message>
    <message>
        <source>Check s&amp;ubscriptions</source>
        <translation>Abos &amp;prüfen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Donate</source>
        <translation>&amp;Spenden</translation>
    </message>
    <message>
        <source>&amp;Update download engine</source>
        <translation>Download-Programm &amp;aktualisieren</translation>
    </message>
    <message>
        <source>&amp;Roll back download engine</source>
        <translation>Download-Programm &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Check engines</source>
        <translation>Download-Programme p&amp;rüfen</translation>
    </message>
    <message>
        <source>Send &amp;feedback</source>
        <translation>&amp;Rückmeldung senden</translation>
    </message>
    <message>
        <source>Change &amp;log</source>
        <translation>&amp;Änderungen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Über</translation>
    </message>
    <message>
        <source>Enter video link</source>
        <translation>Videolink eingeben</translation>
    </message>
    <message>
        <source>Enter playlist / user link</source>
        <translation>Link einer Playlist / eines Kanals eingeben</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>Text Files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>No web site address is configured (MakerSiteUrl in settings.ini)</source>
        <translation>Es ist keine Webseitenadresse eingerichtet (MakerSiteUrl in settings.ini)</translation>
    </message>
    <message>
        <source>Update download engine</source>
        <translation>Download-Programm aktualisieren</translation>
    </message>
    <message>
        <source>No engine update address is configured (YtDlpLatestUrl in settings.ini)</source>
        <translation>Es ist keine Aktualisierungsadresse für das Download-Programm eingerichtet (YtDlpLatestUrl in settings.ini)</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Rückmeldung senden</translation>
    </message>
    <message>
        <source>No feedback address is configured (FeedbackUrl in settings.ini)</source>
        <translation>Es ist keine Adresse für Rückmeldungen eingerichtet (FeedbackUrl in settings.ini)</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;homepage&quot;&gt;Homepage&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;homepage&quot;&gt;Startseite&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Homepage</source>
        <translation>Startseite</translation>
    </message>
    <message>
        <source>Put the previous version of %1 back in place?</source>
        <translation>Die vorige Version von %1 wiederherstellen?</translation>
    </message>
    <message>
        <source>Roll back download engine</source>
        <translation>Download-Programm zurücksetzen</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Extracting playlist info</source>
        <translation>Angaben der Playlist werden ermittelt</translation>
    </message>
    <message>
        <source>Unable to subscribe: </source>
        <translation>Abonnieren nicht möglich: </translation>
    </message>
    <message>
        <source>As Single Video</source>
        <translation>Als einzelnes Video</translation>
    </message>
    <message>
        <source>As Playlist</source>
        <translation>Als Playlist</translation>
    </message>
    <message>
        <source>Subscribe to Pasted Playlist</source>
        <translation>Eingefügte Playlist abonnieren</translation>
    </message>
    <message>
        <source>the download history cannot be opened</source>
        <translation>der Download-Verlauf lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>Subscribe</source>
        <translation>Abonnieren</translation>
    </message>
    <message>
        <source>Pause All</source>
        <translation>Alle pausieren</translation>
    </message>
    <message>
        <source>Resume All</source>
        <translation>Alle fortsetzen</translation>
    </message>
    <message>
        <source>&amp;Retry failed</source>
        <translation>Fehlgeschlagene &amp;erneut versuchen</translation>
    </message>
    <message>
        <source>New videos</source>
        <translation>Neue Videos</translation>
    </message>
    <message>
        <source>1 new video of %1</source>
        <translation>1 neues Video von %1</translation>
    </message>
    <message>
        <source>%1 new videos of %2</source>
        <translation>%1 neue Videos von %2</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Download fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 downloads failed</source>
        <translation>%1 Downloads fehlgeschlagen</translation>
    </message>
    <message>
        <source>&amp;Find in List</source>
        <translation>In Liste &amp;suchen</translation>
    </message>
    <message>
        <source>your subscriptions</source>
        <translation>Ihren Abos</translation>
    </message>
    <message>
        <source>Already in the list: </source>
        <translation>Schon in der Liste: </translation>
    </message>
    <message>
        <source>Find in the list (title or link)</source>
        <translation>In der Liste suchen (Titel oder Link)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Show every row again (Esc)</source>
        <translation>Wieder alle Zeilen zeigen (Esc)</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>Put the previous version of the engine back</source>
        <translation>Die vorige Version des Download-Programms zurückholen</translation>
    </message>
    <message>
        <source>No previous version of the engine is kept: there is nothing to roll back</source>
        <translation>Es ist keine vorige Version des Download-Programms aufbewahrt: es gibt nichts zurückzusetzen</translation>
    </message>
</context>
<context>
    <name>TMainFormMenus</name>
    <message>
        <source>Enter link here:</source>
        <translation>Link hier eingeben:</translation>
    </message>
    <message>
        <source>Subscribe</source>
        <translation>Abonnieren</translation>
    </message>
    <message>
        <source>Follow this playlist: &quot;Check subscriptions&quot; downloads its new entries</source>
        <translation>Dieser Playlist folgen: „Abos prüfen“ lädt ihre neuen Einträge herunter</translation>
    </message>
</context>
<context>
    <name>TMediaChoicesForm</name>
    <message>
        <source>Range and Audio</source>
        <translation>Bereich und Ton</translation>
    </message>
    <message>
        <source>whole video, or e.g. 1:00-2:30</source>
        <translation>ganzes Video, oder z. B. 1:00-2:30</translation>
    </message>
    <message>
        <source>Audio:</source>
        <translation>Ton:</translation>
    </message>
    <message>
        <source>Embedded after the row&apos;s subtitle (MP4, MKV and WebM files)</source>
        <translation>Nach dem Untertitel der Zeile eingebettet (MP4-, MKV- und WebM-Dateien)</translation>
    </message>
    <message>
        <source>Also embed:</source>
        <translation>Auch einbetten:</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Bereich:</translation>
    </message>
    <message>
        <source>Default (%1)</source>
        <translation>Standard (%1)</translation>
    </message>
    <message>
        <source>The whole video (%1).</source>
        <translation>Das ganze Video (%1).</translation>
    </message>
    <message>
        <source>The whole video.</source>
        <translation>Das ganze Video.</translation>
    </message>
    <message>
        <source>From %1 to %2.</source>
        <translation>Von %1 bis %2.</translation>
    </message>
    <message>
        <source>the end</source>
        <translation>zum Ende</translation>
    </message>
</context>
<context>
    <name>TMediaSettingsBox</name>
    <message>
        <source>Custom</source>
        <translation>Eigenes Muster</translation>
    </message>
    <message>
        <source>Fields: %(title)s, %(uploader)s, %(channel)s, %(upload_date)s, %(id)s, %(playlist_title)s, %(playlist_index)02d</source>
        <translation>Felder: %(title)s, %(uploader)s, %(channel)s, %(upload_date)s, %(id)s, %(playlist_title)s, %(playlist_index)02d</translation>
    </message>
    <message>
        <source>Exact cuts (slower, re-encodes)</source>
        <translation>Genaue Schnitte (langsamer, kodiert neu)</translation>
    </message>
    <message>
        <source>Write metadata into files</source>
        <translation>Metadaten in die Dateien schreiben</translation>
    </message>
    <message>
        <source>Title, artist, date, description, chapters and cover picture</source>
        <translation>Titel, Künstler, Datum, Beschreibung, Kapitel und Titelbild</translation>
    </message>
    <message>
        <source>Split by chapters</source>
        <translation>Nach Kapiteln teilen</translation>
    </message>
    <message>
        <source>One file per chapter, in a folder named after the video</source>
        <translation>Eine Datei je Kapitel, in einem Ordner mit dem Namen des Videos</translation>
    </message>
    <message>
        <source>In the video</source>
        <translation>Im Video</translation>
    </message>
    <message>
        <source>In the video and as an .srt file</source>
        <translation>Im Video und als .srt-Datei</translation>
    </message>
    <message>
        <source>Only as an .srt file</source>
        <translation>Nur als .srt-Datei</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>Mark as chapters</source>
        <translation>Als Kapitel markieren</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>File name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>Subtitle:</source>
        <translation>Untertitel:</translation>
    </message>
    <message>
        <source>Sponsor segments:</source>
        <translation>Sponsorenabschnitte:</translation>
    </message>
    <message>
        <source>Example: </source>
        <translation>Beispiel: </translation>
    </message>
    <message>
        <source>No sponsor-segment service address is configured</source>
        <translation>Es ist keine Adresse eines Dienstes für Sponsorenabschnitte eingerichtet</translation>
    </message>
</context>
<context>
    <name>TMediaSummary</name>
    <message>
        <source> (original)</source>
        <translation> (Original)</translation>
    </message>
    <message>
        <source> audio</source>
        <translation> Ton</translation>
    </message>
    <message>
        <source> subtitles</source>
        <translation> Untertitel</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Upcoming</source>
        <translation>Demnächst</translation>
    </message>
    <message>
        <source>Starts at </source>
        <translation>Beginnt um </translation>
    </message>
</context>
<context>
    <name>TMessageBoxes</name>
    <message>
        <source>Subscriptions</source>
        <translation>Abos</translation>
    </message>
    <message>
        <source>Download the entries the playlist has today at the next check?
No: only entries that come later are downloaded.</source>
        <translation>Die heutigen Einträge der Playlist bei der nächsten Prüfung herunterladen?
Nein: Nur später hinzukommende Einträge werden heruntergeladen.</translation>
    </message>
    <message>
        <source>Subscribe</source>
        <translation>Abonnieren</translation>
    </message>
    <message>
        <source>The download engine could not be updated: </source>
        <translation>Das Download-Programm ließ sich nicht aktualisieren: </translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>No subscriptions yet: &quot;Subscribe to Pasted Playlist&quot;, &quot;Subscribe&quot; in the playlist dialogs or in the drop menu follows a playlist.</source>
        <translation>Noch keine Abos: „Eingefügte Playlist abonnieren“ oder „Abonnieren“ in den Playlist-Dialogen oder im Menü beim Ablegen folgt einer Playlist.</translation>
    </message>
    <message>
        <source>Subscribed to %1.
&quot;Check now&quot; in the Subscriptions window downloads its new entries.</source>
        <translation>%1 abonniert.
„Jetzt prüfen“ im Fenster „Abos“ lädt ihre neuen Einträge herunter.</translation>
    </message>
</context>
<context>
    <name>TNameTemplate</name>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Uploader - Title</source>
        <translation>Hochgeladen von - Titel</translation>
    </message>
    <message>
        <source>Date - Title</source>
        <translation>Datum - Titel</translation>
    </message>
    <message>
        <source>Playlist index - Title</source>
        <translation>Nummer in der Playlist - Titel</translation>
    </message>
    <message>
        <source>Sunrise over the harbour</source>
        <translation>Sonnenaufgang über dem Hafen</translation>
    </message>
    <message>
        <source>Coast Films</source>
        <translation>Küstenfilme</translation>
    </message>
    <message>
        <source>Harbour days</source>
        <translation>Hafentage</translation>
    </message>
    <message>
        <source>The name template &quot;%1&quot; has a field that is not %(name)s or %(name)d.</source>
        <translation>Das Namensmuster „%1“ hat ein Feld, das weder %(name)s noch %(name)d ist.</translation>
    </message>
</context>
<context>
    <name>TOutputFile</name>
    <message>
        <source>No space left on the output disk</source>
        <translation>Kein Platz mehr auf dem Ziellaufwerk</translation>
    </message>
    <message>
        <source>No permission to write in the output folder</source>
        <translation>Keine Berechtigung, in den Zielordner zu schreiben</translation>
    </message>
    <message>
        <source>The output disk is read-only</source>
        <translation>Das Ziellaufwerk ist schreibgeschützt</translation>
    </message>
    <message>
        <source>The output folder does not exist</source>
        <translation>Der Zielordner existiert nicht</translation>
    </message>
    <message>
        <source>No output folder is set</source>
        <translation>Es ist kein Zielordner gesetzt</translation>
    </message>
    <message>
        <source>Unable to use the output folder &quot;%1&quot;: &quot;%2&quot; is a file, not a folder</source>
        <translation>Der Zielordner „%1“ ist nicht zu verwenden: „%2“ ist eine Datei, kein Ordner</translation>
    </message>
    <message>
        <source>Unable to create the output folder &quot;%1&quot;: %2</source>
        <translation>Der Zielordner „%1“ lässt sich nicht anlegen: %2</translation>
    </message>
    <message>
        <source>it is not a folder</source>
        <translation>er ist kein Ordner</translation>
    </message>
    <message>
        <source>Unable to write in the output folder &quot;%1&quot;: %2</source>
        <translation>In den Zielordner „%1“ lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>Unable to create the output folder &quot;%1&quot;</source>
        <translation>Der Zielordner „%1“ lässt sich nicht anlegen</translation>
    </message>
</context>
<context>
    <name>TPasswordPrompt</name>
    <message>
        <source>Account password</source>
        <translation>Kontopasswort</translation>
    </message>
    <message>
        <source>No keyring answers: the password of the account &quot;%1&quot; is kept in memory only, until the program ends.

Password:</source>
        <translation>Kein Schlüsselbund antwortet: Das Passwort des Kontos „%1“ wird nur im Arbeitsspeicher behalten, bis das Programm endet.

Passwort:</translation>
    </message>
</context>
<context>
    <name>TPlaylistExtractProcess</name>
    <message>
        <source>The engine ended with exit code </source>
        <translation>Das Download-Programm endete mit dem Rückgabewert </translation>
    </message>
</context>
<context>
    <name>TPlaylistPicker</name>
    <message>
        <source>Choose Videos</source>
        <translation>Videos wählen</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keines</translation>
    </message>
    <message>
        <source>Filter by title</source>
        <translation>Nach Titel filtern</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Bereich:</translation>
    </message>
    <message>
        <source>Filter:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>%1 of %2 videos chosen</source>
        <translation>%1 von %2 Videos gewählt</translation>
    </message>
    <message>
        <source>Subscribe</source>
        <translation>Abonnieren</translation>
    </message>
    <message>
        <source>Follow this playlist: each check downloads the entries that come later</source>
        <translation>Dieser Playlist folgen: Jede Prüfung lädt die später hinzukommenden Einträge herunter</translation>
    </message>
</context>
<context>
    <name>TProgramUpdate</name>
    <message>
        <source>There is a new version: </source>
        <translation>Es gibt eine neue Version: </translation>
    </message>
    <message>
        <source>Checking for a new version of the program.</source>
        <translation>Es wird nach einer neuen Version des Programms gesehen.</translation>
    </message>
    <message>
        <source>Checking program update...</source>
        <translation>Programmaktualisierung wird geprüft …</translation>
    </message>
</context>
<context>
    <name>TProgressForm</name>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>TProjectController</name>
    <message>
        <source>Exporting links...</source>
        <translation>Links werden ausgegeben …</translation>
    </message>
    <message>
        <source>Unable to save the list for the next start: </source>
        <translation>Die Liste lässt sich für den nächsten Start nicht speichern: </translation>
    </message>
    <message>
        <source>Restoring the list</source>
        <translation>Die Liste wird wiederhergestellt</translation>
    </message>
    <message>
        <source>The list of the last run could not be restored completely: </source>
        <translation>Die Liste des letzten Laufs ließ sich nicht vollständig wiederherstellen: </translation>
    </message>
    <message>
        <source>Exporting</source>
        <translation>Wird gespeichert</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Exported your video info to file. You can import it later.</source>
        <translation>Ihre Videoangaben sind in der Datei gespeichert. Sie können sie später wieder öffnen.</translation>
    </message>
    <message>
        <source>Importing</source>
        <translation>Wird geöffnet</translation>
    </message>
    <message>
        <source>Importing %1 of %2</source>
        <translation>%1 von %2 wird geöffnet</translation>
    </message>
    <message>
        <source>Clear the list and remove all videos?</source>
        <translation>Die Liste leeren und alle Videos entfernen?</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Frage</translation>
    </message>
    <message>
        <source>Not a link: </source>
        <translation>Kein Link: </translation>
    </message>
    <message>
        <source>1 video without a web link was left out</source>
        <translation>1 Video ohne Weblink wurde weggelassen</translation>
    </message>
    <message>
        <source>%1 videos without a web link were left out</source>
        <translation>%1 Videos ohne Weblink wurden weggelassen</translation>
    </message>
</context>
<context>
    <name>TProjectSchema</name>
    <message>
        <source>an entry of &quot;InterfaceFormats&quot; is not an object</source>
        <translation>ein Eintrag von „InterfaceFormats“ ist kein Objekt</translation>
    </message>
    <message>
        <source>an interface format has no &quot;Formats&quot; list</source>
        <translation>ein Format hat keine Liste „Formats“</translation>
    </message>
    <message>
        <source>an entry of &quot;Formats&quot; is not an object</source>
        <translation>ein Eintrag von „Formats“ ist kein Objekt</translation>
    </message>
    <message>
        <source>no &quot;Subtitles&quot; list</source>
        <translation>keine Liste „Subtitles“</translation>
    </message>
    <message>
        <source>no &quot;InterfaceFormats&quot; list</source>
        <translation>keine Liste „InterfaceFormats“</translation>
    </message>
    <message>
        <source>an entry of &quot;Subtitles&quot; is not an object</source>
        <translation>ein Eintrag von „Subtitles“ ist kein Objekt</translation>
    </message>
</context>
<context>
    <name>TRowChoices</name>
    <message>
        <source>no audio in &quot;%1&quot; (the video has %2)</source>
        <translation>kein Ton in „%1“ (das Video hat %2)</translation>
    </message>
    <message>
        <source>no such row</source>
        <translation>keine solche Zeile</translation>
    </message>
    <message>
        <source>format &quot;%1&quot; is not available</source>
        <translation>Format „%1“ ist nicht verfügbar</translation>
    </message>
    <message>
        <source>no subtitles in &quot;%1&quot;</source>
        <translation>keine Untertitel in „%1“</translation>
    </message>
    <message>
        <source>the chosen format is audio only and cannot carry subtitles</source>
        <translation>das gewählte Format ist nur Ton und kann keine Untertitel tragen</translation>
    </message>
    <message>
        <source>conversion &quot;%1&quot; does not fit the chosen format</source>
        <translation>Umwandlung „%1“ passt nicht zum gewählten Format</translation>
    </message>
</context>
<context>
    <name>TSettingsForm</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Format Preferences</source>
        <translation>Formatvorlieben</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Check program updates at start</source>
        <translation>Beim Start nach Programmaktualisierungen sehen</translation>
    </message>
    <message>
        <source>Check download engine updates at start</source>
        <translation>Beim Start nach Aktualisierungen der Download-Programme sehen</translation>
    </message>
    <message>
        <source>Keep the list between runs</source>
        <translation>Die Liste zwischen den Starts behalten</translation>
    </message>
    <message>
        <source>Save the videos and their choices when the program closes and bring them back at the next start</source>
        <translation>Die Videos und ihre Auswahl beim Schließen speichern und beim nächsten Start zurückholen</translation>
    </message>
    <message>
        <source>Associate Project File Types</source>
        <translation>Projektdateien mit dem Programm verknüpfen</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Stable</source>
        <translation>Stabil</translation>
    </message>
    <message>
        <source>Nightly</source>
        <translation>Nächtlich</translation>
    </message>
    <message>
        <source>Nightly builds follow site changes within a day.</source>
        <translation>Nächtliche Ausgaben folgen Änderungen der Seiten innerhalb eines Tages.</translation>
    </message>
    <message>
        <source>Keep this engine version (no automatic update)</source>
        <translation>Diese Version behalten (keine automatische Aktualisierung)</translation>
    </message>
    <message>
        <source>Added to every run of the download engine, for site workarounds. Double quotes group words.</source>
        <translation>Wird jedem Lauf des Download-Programms mitgegeben, für Umgehungen bei Seiten. Doppelte Anführungszeichen fassen Wörter zusammen.</translation>
    </message>
    <message>
        <source>System language</source>
        <translation>Sprache des Systems</translation>
    </message>
    <message>
        <source>The language of the program&apos;s texts, from its next start</source>
        <translation>Die Sprache der Texte des Programms, ab dem nächsten Start</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <source>Skin:</source>
        <translation>Aussehen:</translation>
    </message>
    <message>
        <source>yt-dlp channel:</source>
        <translation>yt-dlp-Kanal:</translation>
    </message>
    <message>
        <source>Extra engine arguments:</source>
        <translation>Zusätzliche Argumente:</translation>
    </message>
    <message>
        <source>Show preview image</source>
        <translation>Vorschaubild zeigen</translation>
    </message>
    <message>
        <source>Put a playlist&apos;s videos in a folder of its own, numbered</source>
        <translation>Die Videos einer Playlist nummeriert in einen eigenen Ordner legen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Runter</translation>
    </message>
    <message>
        <source>Preferred Subtitle Language:</source>
        <translation>Bevorzugte Untertitelsprache:</translation>
    </message>
    <message>
        <source>Preferred format order:</source>
        <translation>Bevorzugte Reihenfolge der Formate:</translation>
    </message>
    <message>
        <source>Choose a folder</source>
        <translation>Einen Ordner wählen</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Add index to file name</source>
        <translation>Nummer an den Dateinamen anhängen</translation>
    </message>
    <message>
        <source>Skip download</source>
        <translation>Download überspringen</translation>
    </message>
    <message>
        <source>youtube-dl (Default)</source>
        <translation>youtube-dl (Standard)</translation>
    </message>
    <message>
        <source>Use online video info cache</source>
        <translation>Online-Zwischenspeicher für Videoangaben nutzen</translation>
    </message>
    <message>
        <source>(KB per second, 0 = no limit)</source>
        <translation>(KB pro Sekunde, 0 = unbegrenzt)</translation>
    </message>
    <message>
        <source>Parallel Download Count:</source>
        <translation>Gleichzeitige Downloads:</translation>
    </message>
    <message>
        <source>Output Folder:</source>
        <translation>Zielordner:</translation>
    </message>
    <message>
        <source>Download Speed Limit:</source>
        <translation>Höchstgeschwindigkeit:</translation>
    </message>
    <message>
        <source>Overwrite option:</source>
        <translation>Vorhandene Dateien:</translation>
    </message>
    <message>
        <source>Proxy:</source>
        <translation>Proxy:</translation>
    </message>
    <message>
        <source>Download engine:</source>
        <translation>Download-Programm:</translation>
    </message>
    <message>
        <source>Use user name and password</source>
        <translation>Benutzername und Passwort verwenden</translation>
    </message>
    <message>
        <source>Please note that your password is saved and used as plain text.</source>
        <translation>Das Passwort wird im Schlüsselbund der Arbeitsumgebung aufbewahrt.</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>No cookies</source>
        <translation>Keine Cookies</translation>
    </message>
    <message>
        <source>Cookies from a browser</source>
        <translation>Cookies aus einem Browser</translation>
    </message>
    <message>
        <source>Cookies file</source>
        <translation>Cookie-Datei</translation>
    </message>
    <message>
        <source>profile (optional)</source>
        <translation>Profil (freiwillig)</translation>
    </message>
    <message>
        <source>cookies.txt in Netscape format</source>
        <translation>cookies.txt im Netscape-Format</translation>
    </message>
    <message>
        <source>Choose a cookies file</source>
        <translation>Eine Cookie-Datei wählen</translation>
    </message>
    <message>
        <source>For sites that ask you to sign in or to confirm that you are not a bot.</source>
        <translation>Für Seiten, die eine Anmeldung oder die Bestätigung verlangen, dass Sie kein Bot sind.</translation>
    </message>
    <message>
        <source>Cookies:</source>
        <translation>Cookies:</translation>
    </message>
    <message>
        <source>Browser:</source>
        <translation>Browser:</translation>
    </message>
    <message>
        <source>Cookies file:</source>
        <translation>Cookie-Datei:</translation>
    </message>
    <message>
        <source>The password is kept in the desktop&apos;s keyring, not in the settings file.</source>
        <translation>Das Passwort wird im Schlüsselbund der Arbeitsumgebung aufbewahrt, nicht in der Einstellungsdatei.</translation>
    </message>
    <message>
        <source>No keyring answers: the password is kept in memory only, until the program ends, and asked for when it is needed again.</source>
        <translation>Kein Schlüsselbund antwortet: Das Passwort wird nur im Arbeitsspeicher behalten, bis das Programm endet, und erneut erfragt, wenn es wieder gebraucht wird.</translation>
    </message>
    <message>
        <source>No video info cache address is configured</source>
        <translation>Es ist keine Adresse eines Zwischenspeichers für Videoangaben eingerichtet</translation>
    </message>
    <message>
        <source>No web site address is configured to check for updates</source>
        <translation>Es ist keine Webseitenadresse für die Suche nach Aktualisierungen eingerichtet</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Reset all settings to defaults?</source>
        <translation>Alle Einstellungen auf die Vorgaben zurücksetzen?</translation>
    </message>
    <message>
        <source>Cookies files (*.txt);;All files (*)</source>
        <translation>Cookie-Dateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Output Folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>Pass for a browser (impersonation) on sites that let only browsers in</source>
        <translation>Auf Seiten, die nur Browser einlassen, als Browser ausgeben (Nachahmung)</translation>
    </message>
    <message>
        <source>How gently each site is treated, as &quot;site: key=value ...&quot; entries separated by &quot;;&quot;. Keys: runs (downloads at once), requests (seconds between the engine&apos;s requests), interval and max-interval (seconds before each download). &quot;*&quot; is every site.</source>
        <translation>Wie schonend jede Seite behandelt wird, als Einträge „Seite: Schlüssel=Wert …“, getrennt durch „;“. Schlüssel: runs (gleichzeitige Downloads), requests (Sekunden zwischen den Anfragen des Download-Programms), interval und max-interval (Sekunden vor jedem Download). „*“ steht für jede Seite.</translation>
    </message>
    <message>
        <source>How often a download that failed for a passing reason (a dropped connection, a time-out, a server error) is tried again by itself.</source>
        <translation>Wie oft ein Download, der aus einem vorübergehenden Grund fehlschlug (abgebrochene Verbindung, Zeitüberschreitung, Serverfehler), von selbst erneut versucht wird.</translation>
    </message>
    <message>
        <source>Site pacing:</source>
        <translation>Tempo je Seite:</translation>
    </message>
    <message>
        <source>Automatic retries:</source>
        <translation>Automatische Wiederholungen:</translation>
    </message>
    <message>
        <source>Needs an engine build with an impersonation library; Help &gt; &quot;Check engines&quot; says whether yours has one.</source>
        <translation>Braucht eine Ausgabe des Download-Programms mit einer Nachahmungsbibliothek; Hilfe &gt; „Download-Programme prüfen“ sagt, ob Ihre eine hat.</translation>
    </message>
    <message>
        <source>This engine cannot pass for a browser: yt-dlp 2024.03.10 or later is needed, in a build that brings impersonation.</source>
        <translation>Dieses Download-Programm kann sich nicht als Browser ausgeben: yt-dlp 2024.03.10 oder neuer ist nötig, in einer Ausgabe mit Nachahmung.</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>The engine that comes with the program</source>
        <translation>Das mitgelieferte Download-Programm</translation>
    </message>
    <message>
        <source>The yt-dlp or youtube-dl program to run; empty for the program&apos;s own</source>
        <translation>Das zu startende Programm yt-dlp oder youtube-dl; leer für das eigene des Programms</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Choose the engine program</source>
        <translation>Das Download-Programm wählen</translation>
    </message>
    <message>
        <source>Download engine</source>
        <translation>Download-Programm</translation>
    </message>
    <message>
        <source>Watch the clipboard</source>
        <translation>Zwischenablage beobachten</translation>
    </message>
    <message>
        <source>Offer the links you copy in a bar of the main window</source>
        <translation>Kopierte Links in einer Leiste des Hauptfensters anbieten</translation>
    </message>
    <message>
        <source>Notify when a batch of downloads ends</source>
        <translation>Melden, wenn eine Reihe von Downloads endet</translation>
    </message>
    <message>
        <source>Notify when a download fails</source>
        <translation>Melden, wenn ein Download fehlschlägt</translation>
    </message>
    <message>
        <source>Notify about new videos of subscriptions</source>
        <translation>Neue Videos von Abos melden</translation>
    </message>
    <message>
        <source>Engine program:</source>
        <translation>Download-Programm:</translation>
    </message>
</context>
<context>
    <name>TStatusText</name>
    <message>
        <source> left</source>
        <translation> übrig</translation>
    </message>
    <message>
        <source> B/s</source>
        <translation> B/s</translation>
    </message>
</context>
<context>
    <name>TSubscriptionCheck</name>
    <message>
        <source>the listing has no entries</source>
        <translation>die Liste hat keine Einträge</translation>
    </message>
    <message>
        <source>the download history cannot be opened</source>
        <translation>der Download-Verlauf lässt sich nicht öffnen</translation>
    </message>
</context>
<context>
    <name>TSubscriptionEditForm</name>
    <message>
        <source>Edit subscription</source>
        <translation>Abo bearbeiten</translation>
    </message>
    <message>
        <source>The playlist&apos;s own title</source>
        <translation>Der eigene Titel der Playlist</translation>
    </message>
    <message>
        <source>Language code such as &quot;en&quot;; empty: none</source>
        <translation>Sprachcode wie „en“; leer: keiner</translation>
    </message>
    <message>
        <source>The output folder, a sub-folder per playlist</source>
        <translation>Der Zielordner, ein Unterordner je Playlist</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen …</translation>
    </message>
    <message>
        <source>Link:</source>
        <translation>Link:</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Subtitles:</source>
        <translation>Untertitel:</translation>
    </message>
    <message>
        <source>Conversion:</source>
        <translation>Umwandlung:</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>Download only</source>
        <translation>Nur herunterladen</translation>
    </message>
    <message>
        <source>Leave out Shorts</source>
        <translation>Shorts weglassen</translation>
    </message>
    <message>
        <source>Leave out live streams</source>
        <translation>Livestreams weglassen</translation>
    </message>
    <message>
        <source>Uploaded on or after</source>
        <translation>Hochgeladen am oder nach</translation>
    </message>
    <message>
        <source>Words the title has; -word: leave such titles out</source>
        <translation>Wörter im Titel; -Wort: solche Titel weglassen</translation>
    </message>
    <message>
        <source>Length from:</source>
        <translation>Länge von:</translation>
    </message>
    <message>
        <source>Title words:</source>
        <translation>Wörter im Titel:</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>every file</source>
        <translation>jede Datei</translation>
    </message>
    <message>
        <source> newest files</source>
        <translation> neuesten Dateien</translation>
    </message>
    <message>
        <source>any age</source>
        <translation>jedes Alter</translation>
    </message>
    <message>
        <source> days</source>
        <translation> Tage</translation>
    </message>
    <message>
        <source>Only the:</source>
        <translation>Nur die:</translation>
    </message>
    <message>
        <source>Only of the last:</source>
        <translation>Nur aus den letzten:</translation>
    </message>
    <message>
        <source>Older files of this subscription go to the trash after a check.</source>
        <translation>Ältere Dateien dieses Abos kommen nach einer Prüfung in den Papierkorb.</translation>
    </message>
    <message>
        <source>Folder of this subscription</source>
        <translation>Ordner dieses Abos</translation>
    </message>
    <message>
        <source>The shortest length is longer than the longest</source>
        <translation>Die kürzeste Länge ist länger als die längste</translation>
    </message>
    <message>
        <source>The shortest length</source>
        <translation>Die kürzeste Länge</translation>
    </message>
    <message>
        <source>The longest length</source>
        <translation>Die längste Länge</translation>
    </message>
    <message>
        <source>Title words</source>
        <translation>Wörter im Titel</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
</context>
<context>
    <name>TSubscriptionStore</name>
    <message>
        <source>no link</source>
        <translation>kein Link</translation>
    </message>
    <message>
        <source>not subscribed: </source>
        <translation>nicht abonniert: </translation>
    </message>
</context>
<context>
    <name>TSubscriptionsForm</name>
    <message>
        <source>No subtitles</source>
        <translation>Keine Untertitel</translation>
    </message>
    <message>
        <source>Do not convert</source>
        <translation>Nicht umwandeln</translation>
    </message>
    <message>
        <source>(output folder)/playlist</source>
        <translation>(Zielordner)/Playlist</translation>
    </message>
    <message>
        <source>Subscriptions</source>
        <translation>Abos</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Stop following %1?</source>
        <translation>%1 nicht mehr folgen?</translation>
    </message>
    <message>
        <source>Checking subscriptions...</source>
        <translation>Abos werden geprüft …</translation>
    </message>
    <message>
        <source>Check finished.</source>
        <translation>Prüfung beendet.</translation>
    </message>
    <message>
        <source>Check finished with problems (see above).</source>
        <translation>Prüfung mit Problemen beendet (siehe oben).</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Conversion</source>
        <translation>Umwandlung</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>Alles</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Not scheduled</source>
        <translation>Nicht geplant</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Last check</source>
        <translation>Letzte Prüfung</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Next check</source>
        <translation>Nächste Prüfung</translation>
    </message>
    <message>
        <source>&quot;Check now&quot; downloads the new entries of every subscription; they appear in the list of the main window as they come.</source>
        <translation>„Jetzt prüfen“ lädt die neuen Einträge jedes Abos herunter; sie erscheinen nach und nach in der Liste des Hauptfensters.</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Bearbeiten …</translation>
    </message>
    <message>
        <source>Title, choices, folder, filters and the files to keep</source>
        <translation>Titel, Auswahl, Ordner, Filter und die zu behaltenden Dateien</translation>
    </message>
    <message>
        <source>Check now</source>
        <translation>Jetzt prüfen</translation>
    </message>
    <message>
        <source>Check daily</source>
        <translation>Täglich prüfen</translation>
    </message>
    <message>
        <source>A timer of the desktop session checks the subscriptions once a day, also when this program is not running</source>
        <translation>Ein Zeitgeber der Sitzung prüft die Abos einmal am Tag, auch wenn dieses Programm nicht läuft</translation>
    </message>
    <message>
        <source>Stop check</source>
        <translation>Prüfung anhalten</translation>
    </message>
    <message>
        <source>The subscription could not be saved: </source>
        <translation>Das Abo ließ sich nicht speichern: </translation>
    </message>
    <message>
        <source>Problem: </source>
        <translation>Problem: </translation>
    </message>
    <message>
        <source>Downloaded %1, failed %2, skipped %3.</source>
        <translation>Heruntergeladen %1, fehlgeschlagen %2, übersprungen %3.</translation>
    </message>
    <message>
        <source> Left out by filters: %1.</source>
        <translation> Von Filtern weggelassen: %1.</translation>
    </message>
    <message>
        <source> Moved to the trash: %1.</source>
        <translation> In den Papierkorb verschoben: %1.</translation>
    </message>
</context>
<context>
    <name>TSubtitleSelectionForm</name>
    <message>
        <source>Subtitle Selection</source>
        <translation>Untertitel wählen</translation>
    </message>
    <message>
        <source>Subtitle:</source>
        <translation>Untertitel:</translation>
    </message>
    <message>
        <source>No subtitles</source>
        <translation>Keine Untertitel</translation>
    </message>
    <message>
        <source>Translated automatically...</source>
        <translation>Automatisch übersetzt …</translation>
    </message>
</context>
<context>
    <name>TTimeRange</name>
    <message>
        <source>The range &quot;%1&quot; is not START-END (m:ss or h:mm:ss, either end may be empty).</source>
        <translation>Der Bereich „%1“ hat nicht die Form ANFANG-ENDE (m:ss oder h:mm:ss, jedes Ende darf fehlen).</translation>
    </message>
    <message>
        <source>The range &quot;%1&quot; has no time &quot;%2&quot; (m:ss or h:mm:ss).</source>
        <translation>Der Bereich „%1“ hat keine Zeit „%2“ (m:ss oder h:mm:ss).</translation>
    </message>
    <message>
        <source>The range &quot;%1&quot; ends before it starts.</source>
        <translation>Der Bereich „%1“ endet, bevor er beginnt.</translation>
    </message>
    <message>
        <source>The range %1 ends before it starts.</source>
        <translation>Der Bereich %1 endet, bevor er beginnt.</translation>
    </message>
    <message>
        <source>The range %1 starts after the video&apos;s end (%2).</source>
        <translation>Der Bereich %1 beginnt nach dem Ende des Videos (%2).</translation>
    </message>
    <message>
        <source>The range %1 ends after the video&apos;s end (%2).</source>
        <translation>Der Bereich %1 endet nach dem Ende des Videos (%2).</translation>
    </message>
</context>
<context>
    <name>TUpdateForm</name>
    <message>
        <source>New Version</source>
        <translation>Neue Version</translation>
    </message>
    <message>
        <source>Change log:</source>
        <translation>Änderungen:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
</context>
<context>
    <name>TVideoAdder</name>
    <message>
        <source>Not a link: </source>
        <translation>Kein Link: </translation>
    </message>
    <message>
        <source>Already in the list: </source>
        <translation>Schon in der Liste: </translation>
    </message>
    <message>
        <source>Adding video...</source>
        <translation>Video wird hinzugefügt …</translation>
    </message>
    <message>
        <source>Adding video from clipboard...</source>
        <translation>Video aus der Zwischenablage wird hinzugefügt …</translation>
    </message>
    <message>
        <source>Adding playlist / user...</source>
        <translation>Playlist / Kanal wird hinzugefügt …</translation>
    </message>
    <message>
        <source>Adding </source>
        <translation>Hinzufügen: </translation>
    </message>
    <message>
        <source> of </source>
        <translation> von </translation>
    </message>
    <message>
        <source>Adding videos in batch...</source>
        <translation>Mehrere Videos werden hinzugefügt …</translation>
    </message>
    <message>
        <source>Line %1: </source>
        <translation>Zeile %1: </translation>
    </message>
    <message>
        <source>1 link was already in the list and was skipped.</source>
        <translation>1 Link war schon in der Liste und wurde übersprungen.</translation>
    </message>
    <message>
        <source>%1 links were already in the list and were skipped.</source>
        <translation>%1 Links waren schon in der Liste und wurden übersprungen.</translation>
    </message>
    <message>
        <source>Error when getting video title.</source>
        <translation>Fehler beim Ermitteln des Videotitels.</translation>
    </message>
    <message>
        <source>Unable to get video title</source>
        <translation>Der Videotitel lässt sich nicht ermitteln</translation>
    </message>
    <message>
        <source>Extracting playlist info</source>
        <translation>Angaben der Playlist werden ermittelt</translation>
    </message>
    <message>
        <source>Found </source>
        <translation>Gefunden: </translation>
    </message>
    <message>
        <source> videos</source>
        <translation> Videos</translation>
    </message>
    <message>
        <source>Program found some links. Would you like to add them?</source>
        <translation>Das Programm hat Links gefunden. Möchten Sie sie hinzufügen?</translation>
    </message>
    <message>
        <source>Add Links</source>
        <translation>Links hinzufügen</translation>
    </message>
    <message>
        <source>Getting details...</source>
        <translation>Angaben werden ermittelt …</translation>
    </message>
</context>
<context>
    <name>TVideoAdderShared</name>
    <message>
        <source>Unable to extract formats.</source>
        <translation>Die Formate lassen sich nicht ermitteln.</translation>
    </message>
</context>
<context>
    <name>TVideoInfoBatchExtractProcess</name>
    <message>
        <source>The link holds a line break or another control character; it was not handed to the engine.</source>
        <translation>Der Link enthält einen Zeilenumbruch oder ein anderes Steuerzeichen; er wurde dem Download-Programm nicht übergeben.</translation>
    </message>
    <message>
        <source>The link holds a blank before &quot;#&quot;; it was not handed to the engine.</source>
        <translation>Der Link enthält ein Leerzeichen vor „#“; er wurde dem Download-Programm nicht übergeben.</translation>
    </message>
    <message>
        <source>The engine went past this entry without its information.</source>
        <translation>Das Download-Programm ist ohne die Angaben an diesem Eintrag vorbeigegangen.</translation>
    </message>
    <message>
        <source>No entries of the playlist were asked for.</source>
        <translation>Es wurden keine Einträge der Playlist verlangt.</translation>
    </message>
    <message>
        <source> entries:</source>
        <translation> Einträge:</translation>
    </message>
    <message>
        <source>Unable to write the list of links for the engine in &quot;%1&quot;: %2</source>
        <translation>Die Liste der Links für das Download-Programm lässt sich nicht in „%1“ schreiben: %2</translation>
    </message>
    <message>
        <source> links:</source>
        <translation> Links:</translation>
    </message>
    <message>
        <source>The engine&apos;s document is larger than %1 MB.</source>
        <translation>Das Dokument des Download-Programms ist größer als %1 MB.</translation>
    </message>
</context>
<context>
    <name>TVideoInfoExtractProcess</name>
    <message>
        <source>The engine&apos;s video information is larger than %1 MB; it was not read.</source>
        <translation>Die Videoangaben des Download-Programms sind größer als %1 MB; sie wurden nicht gelesen.</translation>
    </message>
    <message>
        <source>Unable to get video title</source>
        <translation>Der Videotitel lässt sich nicht ermitteln</translation>
    </message>
    <message>
        <source>Error when getting video title.</source>
        <translation>Fehler beim Ermitteln des Videotitels.</translation>
    </message>
</context>
<context>
    <name>TVideoItem</name>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
</context>
<context>
    <name>TVideoListModel</name>
    <message>
        <source>No subtitles</source>
        <translation>Keine Untertitel</translation>
    </message>
    <message>
        <source>Do not convert</source>
        <translation>Nicht umwandeln</translation>
    </message>
    <message>
        <source>No usable subtitles</source>
        <translation>Keine brauchbaren Untertitel</translation>
    </message>
</context>
<context>
    <name>TVideoRowController</name>
    <message>
        <source>Are you sure you want to stop this download?</source>
        <translation>Möchten Sie diesen Download wirklich anhalten?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this?</source>
        <translation>Möchten Sie das wirklich entfernen?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete these %1 videos?</source>
        <translation>Möchten Sie diese %1 Videos wirklich entfernen?</translation>
    </message>
    <message>
        <source>&amp;Download Selected</source>
        <translation>Gewählte &amp;herunterladen</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>&amp;Herunterladen</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Anhalten</translation>
    </message>
    <message>
        <source>Range and &amp;Audio...</source>
        <translation>Bereich und &amp;Ton …</translation>
    </message>
    <message>
        <source>Copy &amp;Link</source>
        <translation>&amp;Link kopieren</translation>
    </message>
    <message>
        <source>&amp;Remove Selected</source>
        <translation>Gewählte &amp;entfernen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pausieren</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>&amp;Fortsetzen</translation>
    </message>
    <message>
        <source>Re&amp;try</source>
        <translation>&amp;Erneut versuchen</translation>
    </message>
    <message>
        <source>Stop and &amp;discard</source>
        <translation>Anhalten und &amp;verwerfen</translation>
    </message>
    <message>
        <source>Stop this download and throw away what it fetched so far?</source>
        <translation>Diesen Download anhalten und das bisher Geholte verwerfen?</translation>
    </message>
    <message>
        <source>Stop these %1 downloads and throw away what they fetched so far?</source>
        <translation>Diese %1 Downloads anhalten und das bisher Geholte verwerfen?</translation>
    </message>
    <message>
        <source>&amp;Stop Selected</source>
        <translation>Gewählte &amp;anhalten</translation>
    </message>
    <message>
        <source>&amp;Open file</source>
        <translation>Datei &amp;öffnen</translation>
    </message>
    <message>
        <source>Show in &amp;folder</source>
        <translation>Im &amp;Ordner zeigen</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>Ab&amp;spielen</translation>
    </message>
    <message>
        <source>&amp;Format...</source>
        <translation>Fo&amp;rmat …</translation>
    </message>
    <message>
        <source>S&amp;ubtitle...</source>
        <translation>&amp;Untertitel …</translation>
    </message>
    <message>
        <source>&amp;Conversion...</source>
        <translation>U&amp;mwandlung …</translation>
    </message>
    <message>
        <source>Copy &amp;Links</source>
        <translation>&amp;Links kopieren</translation>
    </message>
    <message>
        <source>Open Fol&amp;der</source>
        <translation>Or&amp;dner öffnen</translation>
    </message>
    <message>
        <source>Are you sure you want to stop these %1 downloads?</source>
        <translation>Möchten Sie diese %1 Downloads wirklich anhalten?</translation>
    </message>
</context>
<context>
    <name>TVideoRowDelegate</name>
    <message>
        <source>Select video or audio format to download</source>
        <translation>Video- oder Tonformat zum Herunterladen wählen</translation>
    </message>
    <message>
        <source>Select subtitle language to download and mux</source>
        <translation>Untertitelsprache zum Herunterladen und Einbetten wählen</translation>
    </message>
    <message>
        <source>Select the format to encode downloaded video or audio</source>
        <translation>Format wählen, in das das heruntergeladene Video oder der Ton umgewandelt wird</translation>
    </message>
    <message>
        <source>Download this video</source>
        <translation>Dieses Video herunterladen</translation>
    </message>
    <message>
        <source>Stop downloading this video</source>
        <translation>Download dieses Videos anhalten</translation>
    </message>
    <message>
        <source>Remove this video from list</source>
        <translation>Dieses Video aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Pause this download; Download goes on from where it stopped</source>
        <translation>Diesen Download pausieren; „Herunterladen“ macht dort weiter, wo er stand</translation>
    </message>
</context>
<context>
    <name>TVideoRowState</name>
    <message>
        <source>Idle</source>
        <translation>Bereit</translation>
    </message>
</context>
<context>
    <name>TWarmEngines</name>
    <message>
        <source>warm starts are turned off</source>
        <translation>warme Starts sind abgeschaltet</translation>
    </message>
    <message>
        <source>a run outside the program&apos;s main thread</source>
        <translation>ein Lauf außerhalb des Hauptstrangs des Programms</translation>
    </message>
    <message>
        <source>the engine file is not there</source>
        <translation>die Datei des Download-Programms ist nicht da</translation>
    </message>
    <message>
        <source>a frozen build (its interpreter is inside it)</source>
        <translation>eine eingefrorene Ausgabe (ihr Interpreter steckt darin)</translation>
    </message>
    <message>
        <source>not a Python program</source>
        <translation>kein Python-Programm</translation>
    </message>
    <message>
        <source>a script that does not import the engine&apos;s package</source>
        <translation>ein Skript, das das Paket des Download-Programms nicht lädt</translation>
    </message>
    <message>
        <source>the warm engine server is missing (%1)</source>
        <translation>der Server für warme Starts fehlt (%1)</translation>
    </message>
    <message>
        <source>its interpreter %1 is not there</source>
        <translation>sein Interpreter %1 ist nicht da</translation>
    </message>
    <message>
        <source>The engine %1 does not run warm and starts as a program of its own: %2</source>
        <translation>Das Download-Programm %1 läuft nicht warm und startet als eigenes Programm: %2</translation>
    </message>
    <message>
        <source>it did not load in the warm engine server (%1)</source>
        <translation>es ließ sich nicht in den Server für warme Starts laden (%1)</translation>
    </message>
    <message>
        <source>does not run warm: </source>
        <translation>läuft nicht warm: </translation>
    </message>
    <message>
        <source>not a download engine</source>
        <translation>kein Download-Programm</translation>
    </message>
    <message>
        <source>does not run warm: it did not load in the warm engine server (%1)</source>
        <translation>läuft nicht warm: es ließ sich nicht in den Server für warme Starts laden (%1)</translation>
    </message>
    <message>
        <source>runs warm: Python %1</source>
        <translation>läuft warm: Python %1</translation>
    </message>
    <message>
        <source>runs warm: its server is starting</source>
        <translation>läuft warm: sein Server startet gerade</translation>
    </message>
    <message>
        <source>runs warm from its first run</source>
        <translation>läuft warm ab seinem ersten Lauf</translation>
    </message>
</context>
</TS>
