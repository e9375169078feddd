# bash completion for pellory-cli
#
# Commands and options are read from the program's own help, so they follow
# it. Archives are completed by the game's extensions, and the PATH operands
# of `cat` and `extract` by the entries of the archive named on the line
# (through `pellory-cli list --json`), one folder level at a time.

# The word as the shell will pass it: quotes and backslashes removed, a
# leading ~/ expanded. Sets REPLY. Never evaluates the word.
_pellory_cli_dequote() {
    local word=$1 out="" quote="" c i
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=""; else out+=$c; fi
        elif [[ $c == '\' ]]; then
            ((i++))
            out+=${word:i:1}
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then quote=""; else out+=$c; fi
        elif [[ $c == "'" || $c == '"' ]]; then
            quote=$c
        else
            out+=$c
        fi
    done
    [[ $out == "~/"* ]] && out=$HOME/${out#"~/"}
    REPLY=$out
}

# The commands, from "pellory-cli --help".
_pellory_cli_commands() {
    "$1" --help 2>/dev/null | sed -n 's/^  \([a-z][a-z-]*\).*/\1/p'
}

# The options of a command, from "pellory-cli COMMAND --help": one per
# line, with a trailing "=" when the option takes a value.
_pellory_cli_options() {
    "$1" "$2" --help 2>/dev/null |
        sed -n '/^Options:/,/^$/s/^  \(-[A-Za-z0-9-]*\)\(=\{0,1\}\).*/\1\2/p'
}

# The values an option takes, where there is a fixed set.
_pellory_cli_values() {
    case $1 in
        --overwrite) echo "ask all none older" ;;
        --textures) echo "png" ;;
    esac
}

# Entry paths of the archive $2 one level below the typed prefix $3; folders
# end in "/". $4 is "files-only" when folders are no operand (cat).
_pellory_cli_entries() {
    local program=$1 archive=$2 typed=$3 mode=$4 base="" line path type rest
    [[ $typed == */* ]] && base=${typed%/*}/
    [[ -f $archive ]] || return
    while IFS= read -r line; do
        [[ $line == *'"path":"'* ]] || continue
        path=${line#*'"path":"'}
        path=${path%%'","name":'*}
        # Names with JSON escapes other than \\ and \" are left out.
        [[ $path == *'\u'* ]] && continue
        path=${path//'\"'/'"'}
        path=${path//'\\'/'\'}
        [[ $path == "$typed"* ]] || continue
        rest=${path#"$base"}
        [[ $rest == */* ]] && continue
        type=${line#*'"type":"'}
        type=${type%%'"'*}
        if [[ $type == dir ]]; then
            COMPREPLY+=("$path/")
            [[ $mode != files-only ]] && COMPREPLY+=("$path")
        else
            COMPREPLY+=("$path")
        fi
    done < <("$program" list --json -- "$archive" 2>/dev/null)
}

_pellory_cli() {
    local cur prev words cword split
    # -s: "--name=VALUE" gives prev=--name and cur=VALUE.
    _init_completion -s || return
    local program=${words[0]} command="" i word
    local -a operands=()
    local -a options=()

    # The command, the operands before the cursor, and whether "--" was given.
    local ended=""
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ -z $ended && $word == -* ]]; then
            [[ $word == -- ]] && ended=1
            # "--name VALUE": the next word is the value.
            if [[ -n $command && $word != *=* ]] &&
                _pellory_cli_options "$program" "$command" | grep -qxF -- "$word="; then
                ((i++))
            fi
            continue
        fi
        if [[ -z $command ]]; then command=$word; else operands+=("$word"); fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$(_pellory_cli_commands "$program")" -- "$cur")
        fi
        return
    fi
    mapfile -t options < <(_pellory_cli_options "$program" "$command")

    # The value of an option: "--name=VALUE" or "--name VALUE".
    if [[ -z $ended && $prev == -* && " ${options[*]} " == *" $prev= "* ]]; then
        local values
        values=$(_pellory_cli_values "$prev")
        [[ -n $values ]] && mapfile -t COMPREPLY < <(compgen -W "$values" -- "$cur")
        return
    fi

    if [[ -z $ended && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${options[*]}" -- "$cur")
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
        return
    fi

    # Operands: ARCHIVE (or a game folder) first, then per command.
    local n=${#operands[@]}
    if ((n == 0)); then
        _filedir '@(kvres|kvmap|kvsave|kvasave|kvqsave|kvparty)'
        return
    fi
    local archive
    _pellory_cli_dequote "${operands[0]}"
    archive=$REPLY
    _pellory_cli_dequote "$cur"
    local typed=$REPLY
    case $command in
        cat)
            ((n == 1)) && _pellory_cli_entries "$program" "$archive" "$typed" files-only
            ;;
        extract)
            if ((n == 1)); then
                _filedir -d
                return
            fi
            _pellory_cli_entries "$program" "$archive" "$typed" any
            ;;
        mount)
            ((n == 1)) && _filedir -d
            return
            ;;
        diff)
            ((n == 1)) && _filedir '@(kvres|kvmap|kvsave|kvasave|kvqsave|kvparty)'
            return
            ;;
        *)
            return
            ;;
    esac
    # Entry paths: quoted by the shell like file names; a folder goes on to
    # its entries without a space.
    compopt -o filenames
    if [[ ${#COMPREPLY[@]} -ne 1 || ${COMPREPLY[0]} == */ ]]; then
        compopt -o nospace
    fi
}
complete -F _pellory_cli pellory-cli
