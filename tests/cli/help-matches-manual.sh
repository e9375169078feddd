#!/usr/bin/env bash
# Fails when a command or option of pellory-cli is in one of its help texts
# and not in another: the program's --help (and each COMMAND --help), the
# manual page (its synopsis and its COMMANDS and OPTIONS sections), and the
# usage text in src/cli/USAGE.txt.
#
#   help-matches-manual.sh PELLORY_CLI MANUAL_PAGE USAGE_TXT
set -euo pipefail
cli=$1 manual=$2 usage=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The options in a text, one per line: --name or -x, without any value.
options_in() { { grep -oE -- '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' || true; } | sed -E 's/^[^-]*//'; }

# 1. The program: "command option" pairs, and "- option" for the options
#    that stand without a command.
commands=$("$cli" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p')
[ -n "$commands" ] || { echo "no commands in '$(basename "$cli") --help'"; exit 1; }
{
  for c in $commands; do
    echo "$c"
    "$cli" "$c" --help | sed -n '/^Options:/,/^$/p' | grep -E '^  -' | cut -c3- | options_in |
      grep -vxF -- --help | sed "s/^/$c /" || true
  done
  "$cli" --help | sed -n '/^Options:/,/^$/p' | grep -E '^  -' | cut -c3- | options_in | sed 's/^/- /'
} | sort -u > "$work/help"

# 2. The manual page. Its troff writes a minus as \-.
plain_manual() { sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\c$//' "$manual"; }
# The synopsis: ".B pellory-cli COMMAND" starts a command's lines, ".br" ends them.
plain_manual | sed -n '/^\.SH SYNOPSIS/,/^\.SH/p' | awk '
  /^\.B pellory-cli [a-z]/ { command = $3; print command; next }
  /^\.B pellory-cli$/ || /^\.br/ { command = "" ; next }
  command != "" { print "@" command " " $0 }' > "$work/synopsis-lines"
{
  grep -v '^@' "$work/synopsis-lines" || true
  grep '^@' "$work/synopsis-lines" | while read -r tag rest; do
    printf '%s\n' "$rest" | options_in | sed "s/^/${tag#@} /"
  done
} | sort -u > "$work/manual-synopsis"
# The sections: ".SS COMMAND ..." then ".TP" items; items under OPTIONS are
# the options that stand without a command.
plain_manual | awk '
  /^\.SH COMMANDS/ { section = "commands"; next }
  /^\.SH OPTIONS/ { section = "options"; command = "-"; next }
  /^\.SH/ { section = ""; next }
  section == "commands" && /^\.SS / { command = $2; print command; next }
  section != "" && /^\.TP/ { getline; if ($1 ~ /^\.B/) $1 = ""; sub(/^ /, ""); split($0, w, /[ =]/); print command " " w[1] }' |
  sort -u > "$work/manual-sections"

# 3. USAGE.txt: its "    pellory-cli COMMAND [OPTIONS] ..." lines.
grep -E '^    pellory-cli [a-z]' "$usage" | grep -vE '^    pellory-cli [a-z-]+ [^[A-Z]' |
  while read -r _ command rest; do
    echo "$command"
    printf '%s\n' "$rest" | options_in | sed "s/^/$command /"
  done | sort -u > "$work/usage"
grep -E '^    pellory-cli --' "$usage" | options_in | grep -vxF -- --help | sed 's/^/- /' | sort -u >> "$work/usage"
grep -E '^    pellory-cli --' "$usage" | grep -q -- '--help' && echo "- --help" >> "$work/usage"
sort -u -o "$work/usage" "$work/usage"
# The synopsis of the manual page has no "- option" lines: they are checked
# against its OPTIONS section.
grep -v '^- ' "$work/help" > "$work/help-commands"
grep -v '^- ' "$work/usage" > "$work/usage-commands"

status=0
compare() {  # NAME_A FILE_A NAME_B FILE_B
  local only_a only_b
  only_a=$(comm -23 "$2" "$4")
  only_b=$(comm -13 "$2" "$4")
  if [ -n "$only_a$only_b" ]; then
    status=1
    echo "$1 and $3 differ:"
    [ -z "$only_a" ] || printf '  only in %s: %s\n' "$1" "$(printf '%s\n' "$only_a" | tr ' ' ':' | paste -sd ' ')"
    [ -z "$only_b" ] || printf '  only in %s: %s\n' "$3" "$(printf '%s\n' "$only_b" | tr ' ' ':' | paste -sd ' ')"
  fi
}
compare "--help" "$work/help" "the manual's sections" "$work/manual-sections"
compare "--help" "$work/help-commands" "the manual's synopsis" "$work/manual-synopsis"
compare "--help" "$work/help" "USAGE.txt" "$work/usage"
[ "$status" -ne 0 ] || echo "pellory-cli's help, manual page and USAGE.txt name the same $(wc -l < "$work/help") commands and options"
exit "$status"
