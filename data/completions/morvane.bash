# bash completion for morvane
_morvane()
{
    local cur prev words cword
    _init_completion || return

    local commands="info formats download export batch list update-engines doctor history
        subscribe subscriptions unsubscribe sync help"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    case $prev in
        --output)
            _filedir -d
            return
            ;;
        --import|--export)
            _filedir
            return
            ;;
        --format|--subtitle|--convert|--parallel|--items|--range|--audio-language|--name|--forget|--playlist)
            return
            ;;
    esac

    local opts=""
    case ${words[1]} in
        download)
            opts="--playlist --items --playlist-folder --format --subtitle --subtitle-file
                --subtitle-file=only --convert --output --parallel --again --range --audio-language
                --name --password-stdin" ;;
        batch) opts="--parallel --output --format --subtitle --convert --again --password-stdin" ;;
        export) opts="--playlist --items --format --subtitle --convert --range --audio-language --password-stdin" ;;
        info) opts="--password-stdin" ;;
        history) opts="--forget --import --export" ;;
        subscribe) opts="--format --subtitle --convert --output --from-now" ;;
        sync) opts="--parallel --install-timer --remove-timer --password-stdin" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$opts --help" -- "$cur"))
        return
    fi
    case ${words[1]} in
        batch) _filedir '@(mrq|txt)' ;;
        list) _filedir mrq ;;
        export) [[ $cword -eq 2 ]] && _filedir mrq ;;
    esac
} &&
    complete -F _morvane morvane
