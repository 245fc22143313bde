#!/usr/bin/env bash
# play.sh BIN_DIR [OPTION...]
# Runs the game with those options. Unless they name a server, it gets one of its own for as long as it runs, on a free
# port and with the same --data, --content and --clock-offset; without a --clock-offset, a script's own declaration
# (`clock-offset 8h`) gives both theirs, and its `locale` the game's. Its gift-code service takes a free port too, which
# the game is handed unless --gift-codes names another. A script fails on what the server logs as on what the game
# does (--server-log). Fails if either program does.
set -euo pipefail

bin=$1
shift
shared=()
previous=
script=
offset=
gifts=()
for word; do
  case $word in
    --server | --server=* | --scene | --scene=* | --help | -h | --version) exec "$bin/island" "$@" ;;
    --data=* | --content=*) shared+=("$word") ;;
    --clock-offset=*) shared+=("$word") offset=given ;;
    --script=*) script=${word#--script=} ;;
    --gift-codes | --gift-codes=*) gifts=(given) ;;
  esac
  case $previous in
    --data | --content) shared+=("$previous" "$word") ;;
    --clock-offset) shared+=("$previous" "$word") offset=given ;;
    --script) script=$word ;;
  esac
  previous=$word
done
own=()
if [[ -z $offset && -f $script ]]; then
  offset=$(sed -n 's/^[[:space:]]*clock-offset[[:space:]]\{1,\}\([^[:space:]#]*\).*/\1/p' "$script" | head -n 1)
  [[ -z $offset ]] || own=(--clock-offset "$offset")
fi
shared+=("${own[@]}")
speaks=()
logged=()
if [[ -f $script ]]; then
  locale=$(sed -n 's/^[[:space:]]*locale[[:space:]]\{1,\}\([^[:space:]#]*\).*/\1/p' "$script" | head -n 1)
  [[ -z $locale ]] || speaks=("LC_ALL=$locale")
fi

# The server's log goes to the terminal, and to a file for the game to read.
serverlog=$(mktemp)
[[ -z $script ]] || logged=(--server-log "$serverlog")
exec {errors}> >(tee -a "$serverlog" >&2)
exec {greeting}< <(exec "$bin/island-server" --port 0 --redemption-port 0 "${shared[@]}" 2>&"$errors")
server=$!
exec {errors}>&-
trap 'kill "$server" 2>/dev/null || true; rm -f "$serverlog"' EXIT
# "Redeeming gift codes on HOST:PORT", if it has a service, then "Listening on HOST:PORT".
address=
while [[ -z $address ]]; do
  read -r line <&"$greeting" || exit 1 # it has said why
  case $line in
    "Redeeming gift codes on "*) [[ -n ${gifts[*]} ]] || gifts=(--gift-codes "${line##* }") ;;
    "Listening on "*) address=${line##* } ;;
  esac
done
[[ ${gifts[*]} != given ]] || gifts=()

status=0
env "${speaks[@]}" "$bin/island" --server "$address" "${gifts[@]}" "${own[@]}" "${logged[@]}" "$@" || status=$?
trap - EXIT
kill "$server" 2>/dev/null || true
wait "$server" || ((status != 0)) || status=1
rm -f "$serverlog"
exit "$status"
