# fish completion for morvane
set -l commands info formats download export batch list update-engines doctor history subscribe subscriptions unsubscribe sync

complete -c morvane -f
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -l help -d 'Show the usage'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -l version -d 'Print the version'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a info -d 'Print the information of a video as JSON'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a formats -d 'List the formats and conversions'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a download -d 'Download videos, playlists, channels or feeds'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a export -d 'Write a project file for later'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a batch -d 'Download a project file or a link list'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a list -d 'Show what a project file holds'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a update-engines -d 'Bring the download engines up to date'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a doctor -d 'Show what the downloads need'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a history -d 'What was downloaded'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a subscribe -d 'Follow a playlist, channel or feed'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a subscriptions -d 'List the subscriptions'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a unsubscribe -d 'Stop following one'
complete -c morvane -n "not __fish_seen_subcommand_from $commands" -a sync -d 'Download the new entries of every subscription'

# Choices of a download
for cmd in download batch export subscribe
    complete -c morvane -n "__fish_seen_subcommand_from $cmd" -l format -x -d 'Format'
    complete -c morvane -n "__fish_seen_subcommand_from $cmd" -l subtitle -x -d 'Subtitle languages'
    complete -c morvane -n "__fish_seen_subcommand_from $cmd" -l convert -x -d 'Conversion'
end
for cmd in download batch subscribe
    complete -c morvane -n "__fish_seen_subcommand_from $cmd" -l output -x -a '(__fish_complete_directories)' -d 'Output folder'
end
for cmd in download batch sync
    complete -c morvane -n "__fish_seen_subcommand_from $cmd" -l parallel -x -d 'Downloads at the same time'
end
for cmd in download batch export info sync
    complete -c morvane -n "__fish_seen_subcommand_from $cmd" -l password-stdin -d 'Read the account password from standard input'
end
for cmd in download batch
    complete -c morvane -n "__fish_seen_subcommand_from $cmd" -l again -d 'Take videos of the history again'
end
for cmd in download export
    complete -c morvane -n "__fish_seen_subcommand_from $cmd" -l playlist -x -d 'Playlist, channel or feed link'
    complete -c morvane -n "__fish_seen_subcommand_from $cmd" -l items -x -d 'Entries to take (2,5-6)'
    complete -c morvane -n "__fish_seen_subcommand_from $cmd" -l range -x -d 'Part of the video (START-END)'
    complete -c morvane -n "__fish_seen_subcommand_from $cmd" -l audio-language -x -d 'Audio language'
end
complete -c morvane -n "__fish_seen_subcommand_from download" -l playlist-folder -d 'A numbered folder per playlist'
complete -c morvane -n "__fish_seen_subcommand_from download" -l subtitle-file -d 'An .srt file beside the video (=only: only that)'
complete -c morvane -n "__fish_seen_subcommand_from download" -l name -x -d 'File-name template'
complete -c morvane -n "__fish_seen_subcommand_from history" -l forget -x -d 'Forget one download'
complete -c morvane -n "__fish_seen_subcommand_from history" -l import -r -F -d 'Read a download archive'
complete -c morvane -n "__fish_seen_subcommand_from history" -l export -r -F -d 'Write a download archive'
complete -c morvane -n "__fish_seen_subcommand_from subscribe" -l from-now -d "Pass over today's entries"
complete -c morvane -n "__fish_seen_subcommand_from sync" -l install-timer -d 'Run sync daily with a systemd user timer'
complete -c morvane -n "__fish_seen_subcommand_from sync" -l remove-timer -d 'Take the timer away'
complete -c morvane -n "__fish_seen_subcommand_from batch list export" -F
