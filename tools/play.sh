#!/usr/bin/env bash
# play.sh BIN_DIR [OPTION...]
# Runs the game with those options. Unless they name a server, it gets one of its own for as long as it runs, on a free
# port and with the same --data, --content and --clock-offset; without a --clock-offset, a script's own declaration
# (`clock-offset 8h`) gives both theirs. Its gift-code service takes a free port too, which the game is handed unless
# --gift-codes names another. Fails if either program does.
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

exec {greeting}< <(exec "$bin/island-server" --port 0 --redemption-port 0 "${shared[@]}")
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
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
"$bin/island" --server "$address" "${gifts[@]}" "${own[@]}" "$@" || status=$?
trap - EXIT
kill "$server" 2>/dev/null || true
wait "$server" || ((status != 0)) || status=1
exit "$status"
