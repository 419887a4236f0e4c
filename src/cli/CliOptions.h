#pragma once
#include <QString>
#include <QStringList>

// The parsed command line of the headless program.
struct TCliOptions
{
    enum Command {
        None, Info, Formats, Download, Batch, Export, List, UpdateEngines, Doctor, Help, Version,
        History, Subscribe, Subscriptions, Unsubscribe, Sync
    };

    Command command = None;
    QStringList positional;   // links or file names, in order
    QString format;           // --format: interface-format id or text
    QString subtitle;         // --subtitle: language code
    QString convert;          // --convert: conversion template title
    QString output;           // --output: output folder
    QStringList playlists;    // --playlist: playlist, channel or feed links, in order
    QString items;            // --items: the playlist entries to take ("2,5-6"); empty: all
    bool playlistFolder = false; // --playlist-folder: a folder per playlist, numbered names
    int parallel = 0;         // --parallel: 0 = the setting
    bool help = false;        // --help after a command
    bool again = false;       // --again: download videos of the history too
    bool fromNow = false;     // --from-now: a subscription passes over today's entries
    QStringList filters;      // subscribe's filters and retention, name and value in turn
    bool installTimer = false; // --install-timer
    bool removeTimer = false;  // --remove-timer
    QString forget;           // history --forget LINK
    QString importArchive;    // history --import FILE
    QString exportArchive;    // history --export FILE
    QString range;            // --range: START-END of every video ("1:00-2:30")
    QString audioLanguage;    // --audio-language: language code of the audio
    QString subtitleFile;     // --subtitle-file[=only]: "also" or "only" an .srt beside the video
    QString name;             // --name: file-name template ("%(uploader)s - %(title)s")
    bool passwordStdin = false; // --password-stdin: the account password is the first line of stdin
    int retries = -1;         // --retries: automatic tries after a passing failure; -1 = the setting
    QString pacing;           // --sleep-requests/--sleep-interval/--max-sleep-interval as pacing keys
};

// Parses argv without the program name. On a usage error returns false and sets
// errorMsg; the caller prints it with the usage text and exits with 2.
bool ParseCliOptions(const QStringList &args, TCliOptions &options, QString &errorMsg);

// Usage text of one command, or of the whole program for TCliOptions::None.
QString CliUsage(TCliOptions::Command command = TCliOptions::None);
