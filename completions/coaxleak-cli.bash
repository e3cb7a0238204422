# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for coaxleak-cli                          -*- shell-script -*-
# Subcommands, the options of each, file names after --plot, -o/--output and --choke-table,
# band names after --bands (also after a comma), regions after --region,
# routes after --route, the coax types after --coax-type, m or ft after
# --units.
# The option lists follow `coaxleak-cli SUBCOMMAND --help`;
# tests/package/test_completion.py checks that they still do.

_coaxleak_cli_options() {
    local case_f="--length-m --wire-mm --coax-m --braid-mm --coax-type --ground-ohm --freq-mhz"
    local case_h="--length-m --wire-mm --braid-mm --coax-type --ground-ohm"
    local route="--height-m --route --run-height-m --junction"
    case $1 in
        calc)   echo "-h --help $case_f --json --z0 $route --units --choke-at-m --choke-r --choke-x" ;;
        sweep)  echo "-h --help $case_h --freq-mhz --coax-m --jsonl --plot --u3-max --z0 --region --threads --quiet --max-seconds $route --units" ;;
        bands)  echo "-h --help $case_h --coax-m --bands --region --json --wide --threads --quiet --max-seconds $route --units" ;;
        advise) echo "-h --help $case_h --coax-m --bands --region --top --json --wide --fold-m --by --avoid --threads --quiet --max-seconds $route --units" ;;
        choke)  echo "-h --help $case_f --choke-r --choke-x --target-u3 --target-i3 --target-ishack --power-w --choke-table --choke-table-extrapolate --z0 --json --csv --choke-at-m --threads --quiet --max-seconds $route --units" ;;
        profile) echo "-h --help $case_f $route --units --choke-at-m --choke-r --choke-x --points --json --plot" ;;
        nec)    echo "-h --help $case_f -o --output --run --csv --z0 $route --units --choke-at-m --choke-r --choke-x" ;;
        types)  echo "-h --help --json --csv" ;;
    esac
}

_coaxleak_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev= i
    local subcommands="calc sweep bands advise choke profile nec types"
    local bands="160 80 60 40 30 20 17 15 12 10 6"
    COMPREPLY=()
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # --opt=value: bash splits the word at '='.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    local sub=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            calc | sweep | bands | advise | choke | profile | nec | types) sub=${COMP_WORDS[i]}; break ;;
        esac
    done

    case $prev in
        --plot | -o | --output | --choke-table)
            compopt -o filenames 2>/dev/null
            if declare -F _filedir >/dev/null; then
                _filedir
            else
                local IFS=$'\n'
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            return 0 ;;
        --bands)
            # A comma-separated list: complete its last item, each band once.
            local head= item= b
            [[ $cur == *,* ]] && head=${cur%,*},
            item=${cur##*,}
            local words=
            for b in $bands; do
                [[ ,$head == *,$b,* ]] || words+=" $b"
            done
            [[ -z $head ]] && words+=" all"
            COMPREPLY=($(compgen -P "$head" -W "$words" -- "$item"))
            return 0 ;;
        --by)
            COMPREPLY=($(compgen -W "u3 i3" -- "$cur"))
            return 0 ;;
        --region)
            COMPREPLY=($(compgen -W "1 2 3" -- "$cur"))
            return 0 ;;
        --route)
            COMPREPLY=($(compgen -W "down ground slope" -- "$cur"))
            return 0 ;;
        --units)
            COMPREPLY=($(compgen -W "m ft" -- "$cur"))
            return 0 ;;
        --coax-type)
            # The names of coaxleak-cli types.
            COMPREPLY=($(compgen -W "RG-174 RG-316 RG-58 LMR-195 RG-142 H-155 LMR-240 RG-59 RG-8X RG-6 Aircell-7 RG-11 LMR-400 H-2000 RG-8 RG-213 Ecoflex-10 RG-214 Ecoflex-15 LMR-600" -- "$cur"))
            return 0 ;;
        --junction)
            COMPREPLY=($(compgen -W "line field" -- "$cur"))
            return 0 ;;
        --length-m | --wire-mm | --coax-m | --braid-mm | --ground-ohm | --freq-mhz | \
        --threads | --top | --choke-r | --choke-x | --target-u3 | --target-i3 | --target-ishack | --power-w | --height-m | --run-height-m | --choke-at-m | --points | \
        --u3-max | --z0 | --max-seconds | --avoid | --fold-m)
            return 0 ;;  # a number or a range: nothing to offer
    esac

    if [[ -z $sub ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "-h --help --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$subcommands" -- "$cur"))
        fi
        return 0
    fi

    # The subcommand's options, less those already on the line.
    local opt words= used
    for opt in $(_coaxleak_cli_options "$sub"); do
        used=
        for ((i = 1; i < COMP_CWORD; i++)); do
            [[ ${COMP_WORDS[i]} == "$opt" ]] && used=1 && break
        done
        [[ -z $used ]] && words+=" $opt"
    done
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
    return 0
}

complete -F _coaxleak_cli coaxleak-cli
