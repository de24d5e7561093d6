# Bash completion for zelmor: its words as the first argument, then file names. The plain form
# reads one file alone; --fix and --check take many, "-" for standard input, and -- once.
_zelmor()
{
    local current=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [[ $COMP_CWORD -eq 1 && $current == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--fix --check --help --version' -- "$current")
        return
    fi
    if [[ $COMP_CWORD -gt 1 ]]; then
        case ${COMP_WORDS[1]} in
        --fix | --check) ;;
        *) return ;;
        esac
        if [[ $COMP_CWORD -eq 2 && $current == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '-- -' -- "$current")
            return
        fi
    fi
    compopt -o filenames 2>/dev/null || :
    mapfile -t COMPREPLY < <(compgen -f -- "$current")
}
complete -F _zelmor zelmor
